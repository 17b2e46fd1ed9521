// The panel in every language whose table is in web/panel/lang/, found
// there rather than listed here, so that a language added is tested at
// once: every English key in every table; no text cut off, no word broken
// and no control over another, on a laptop and on a phone, with every
// lesson's texts, its answer among them, opened in turn beside the
// glossary; the language's decimal mark and grouping
// in the figures, negative ones too; and a pseudo-language, each text 40 %
// longer in accented letters, which finds what a translation would break
// before a translator does. Then the picker and the link, a German field's
// decimal
// comma, and the German CSV, which is the trace tool's byte for byte.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { launchBrowser, openPage, repoRoot } from './browser.mjs';
import { controls, phone } from './devices.mjs';
import { brokenWords, clippedText, overlaps } from './layout_checks.mjs';
import { download, panel, traceOutput } from './panel_fixture.mjs';
import { impactStep, takeOffStep } from './reference_run.mjs';

// The tables as the page holds them, each file read on its own, each the
// table of its file's name.
const langDir = path.join(repoRoot, 'web', 'panel', 'lang');
const require = createRequire(import.meta.url);
function readTables() {
  const languages = {};
  for (const file of fs.readdirSync(langDir).filter((f) => f.endsWith('.js')).sort()) {
    const table = require(path.join(langDir, file)).default;
    assert.equal(typeof table?.['language.name'], 'string', `${file} holds a table`);
    languages[path.basename(file, '.js')] = table;
  }
  return languages;
}
const tables = readTables();
const tags = Object.keys(tables);
const english = tables.en;
const placeholders = (text) => [...text.matchAll(/\{(\w+)\}/g)].map((m) => m[1]).sort();

// Each text 40 % longer, every word lengthened in accented letters (so that
// it may still break between words), its placeholders and the links it
// quotes (the same in every language) left alone.
const accents = { a: 'á', e: 'é', i: 'î', o: 'ö', u: 'ü', c: 'ç', n: 'ñ', s: 'š', y: 'ý', z: 'ž',
                  A: 'Å', E: 'É', I: 'Î', O: 'Ö', U: 'Ü', C: 'Ç', N: 'Ñ', S: 'Š', Y: 'Ý', Z: 'Ž' };
function pseudo(text) {
  return text.split(/(\{\w+\}|#steps=[\w&=@:*.]*\w)/).map((part, i) => (i % 2 === 1 ? part
    : part.replace(/[A-Za-z]+/g, (word) => {
      const accented = word.replace(/[A-Za-z]/g, (c) => accents[c] ?? c);
      return accented + 'ẍ'.repeat(Math.ceil(word.length * 0.4));
    }))).join('');
}
const pseudoTag = 'en-XA';
const pseudoTable = Object.fromEntries(Object.entries(english).map(([k, v]) => [k, pseudo(v)]));

describe('the tables', () => {
  test('every table has every English key, with the same placeholders, and no other', () => {
    assert.ok(tags.length >= 4, `tables: ${tags}`);
    for (const tag of tags) {
      const table = tables[tag];
      const missing = Object.keys(english).filter((k) => typeof table[k] !== 'string' ||
                                                         table[k].trim() === '');
      assert.deepEqual(missing, [], `${tag}: keys missing`);
      assert.deepEqual(Object.keys(table).filter((k) => !(k in english)), [], `${tag}: keys unknown`);
      for (const key of Object.keys(english)) {
        assert.deepEqual(placeholders(table[key]), placeholders(english[key]),
                         `${tag}: the placeholders of "${key}"`);
      }
    }
  });

  test('the pseudo-language keeps the placeholders and the links, and is 40 % longer', () => {
    assert.equal(pseudo('Run {n} steps'), 'Rüñẍẍ {n} šté\u0070šẍẍ');
    assert.equal(pseudo('(#steps=2331&events=@1:vthetao*0.30).'),
                 '(#steps=2331&events=@1:vthetao*0.30).');
    for (const [key, text] of Object.entries(english)) {
      assert.deepEqual(placeholders(pseudoTable[key]), placeholders(text), key);
    }
  });
});

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser?.close());

// The panel switched to `tag`: by the picker for a shipped language, by
// its table handed in for the pseudo-language.
async function speak(page, tag) {
  if (tag === pseudoTag) {
    await page.tab.evaluate((t, table) => {
      quindarvexText.languages[t] = table;
      quindarvexText.setLanguage(t);
    }, tag, pseudoTable);
  } else {
    await page.tab.select('#panel-language', tag);
  }
  await page.tab.evaluate(() => window.quindarvexPanel.refresh());
}

// The texts left in another language once the page is in `tag`: each
// element's own text, title and label that reads as a text of another
// table (one with words besides its placeholders) whose text in `tag`
// differs and reads otherwise. A text marked as in a language of its own
// (a language's name in the picker, the menu's labels) is left alone.
function textsNotInLanguage(page, tag) {
  const own = tag === pseudoTag ? pseudoTable : tables[tag];
  const others = Object.entries(tables).filter(([other]) => other !== tag).map(([, t]) => t);
  return page.tab.evaluate((ownTable, otherTables) => {
    const pattern = (text) => new RegExp('^' + text.split(/\{\w+\}/)
      .map((part) => part.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')).join('.+?') + '$', 's');
    const worded = (text) => /\p{L}/u.test(text.replace(/\{\w+\}/g, ''));
    const foreign = otherTables.flatMap((table) => Object.keys(ownTable)
      .filter((k) => table[k] !== ownTable[k] && worded(table[k]))
      .map((k) => [k, pattern(table[k]), pattern(ownTable[k])]));
    const out = [];
    for (const e of document.querySelectorAll('body *:not(script)')) {
      if (e.closest('[lang]') !== document.documentElement) continue;
      const text = [...e.childNodes].filter((n) => n.nodeType === Node.TEXT_NODE)
                                    .map((n) => n.textContent).join('').trim();
      const said = ['title', 'aria-label', 'aria-description'].map((name) => e.getAttribute(name));
      for (const shown of [text, ...said].filter((x) => x)) {
        const left = foreign.find(([, theirs, mine]) => theirs.test(shown) && !mine.test(shown));
        if (left) out.push(`${left[0]}: ${JSON.stringify(shown)}`);
      }
    }
    return out;
  }, own, others);
}

const laptop = { name: 'laptop 1366x768', width: 1366, height: 768, touch: false, ratio: 1 };

describe('every language, on a laptop and on a phone', () => {
  for (const tag of [...tags, pseudoTag]) {
    for (const profile of [laptop, phone]) {
      test(`${tag} on the ${profile.name}`, async () => {
        const page = await openPage(browser, { device: profile, suffix: `#steps=${impactStep}` });
        try {
          await speak(page, tag);
          assert.equal(await page.tab.evaluate(() => document.documentElement.lang), tag);
          assert.deepEqual(await textsNotInLanguage(page, tag), [], 'texts not in the language');
          const width = await page.tab.evaluate(() => document.documentElement.clientWidth);
          const boxes = await controls(page);
          for (const b of boxes) {
            assert.ok(b.left >= -0.5 && b.left + b.width <= width + 0.5,
                      `${b.name} lies outside the page: ${JSON.stringify(b)}`);
          }
          assert.deepEqual(overlaps(boxes), [], 'controls that overlap');
          assert.deepEqual(await clippedText(page), [], 'text cut off');
          assert.deepEqual(await brokenWords(page), [], 'words broken across lines');

          // The figures in the language's way: at the first impact vx is
          // 1 m/s and x 8.151 m.
          const mark = await page.tab.evaluate((t) => new Intl.NumberFormat(t)
              .formatToParts(1.5).find((p) => p.type === 'decimal').value, tag);
          const known = { en: '.', [pseudoTag]: '.', de: ',', fr: ',', es: ',' };
          if (tag in known) assert.equal(mark, known[tag], `${tag}'s decimal mark`);
          const printed = await panel.printed(page);
          assert.equal(printed.vx, `1${mark}000`);
          assert.equal(printed.x, `8${mark}151`);
          assert.equal(printed.sim_clock, `8${mark}1549`);

          // Every lesson's title, what to watch, question, hint and answer,
          // each opened from the picker, beside the glossary.
          await page.tab.click('#panel-glossary-toggle');
          for (const id of await page.tab.evaluate(
              () => window.quindarvexPanel.lessons.map((l) => l.id))) {
            await page.tab.click(`[data-lesson="${id}"]`);
            await page.tab.click('#panel-answer-toggle');
            assert.deepEqual(await textsNotInLanguage(page, tag), [], `lesson ${id}: texts not in the language`);
            assert.deepEqual(await clippedText(page), [], `lesson ${id}: text cut off`);
            assert.deepEqual(await brokenWords(page), [], `lesson ${id}: words broken across lines`);
          }
        } finally {
          await page.close();
        }
      });
    }
  }
});

// Negative figures and grouped ones, in each shipped language: three steps
// after the first take-off the reference ball goes back at 1 m/s, spinning
// at -333.33 rad/s, and the run has taken 2350 steps. The sign is the
// hyphen-minus in all four; French groups with a narrow no-break space,
// Spanish not below five digits.
test('negative figures in every language keep its decimal mark, and steps its grouping',
     async () => {
  const expected = {
    en: { vx: '-1.000', omega: '-333.33', r_omega: '-2.500', steps: '2,350' },
    de: { vx: '-1,000', omega: '-333,33', r_omega: '-2,500', steps: '2.350' },
    fr: { vx: '-1,000', omega: '-333,33', r_omega: '-2,500', steps: '2\u202f350' },
    es: { vx: '-1,000', omega: '-333,33', r_omega: '-2,500', steps: '2350' },
  };
  const page = await openPage(browser, { device: laptop, suffix: `#steps=${takeOffStep + 3}` });
  try {
    for (const [tag, figures] of Object.entries(expected)) {
      assert.ok(tags.includes(tag), `no table for ${tag}`);
      await speak(page, tag);
      const printed = await panel.printed(page);
      const shown = Object.fromEntries(Object.keys(figures).map((k) => [k, printed[k]]));
      assert.deepEqual(shown, figures, `${tag}'s figures`);
    }
  } finally {
    await page.close();
  }
});

// The speed and the keep mode by their names in each language, in the
// figures and on the speed buttons, each of which names its entry of the
// menu, whose labels stay English; in English the names are the menu's.
test('the speed and the keep mode are named in every language', async () => {
  const page = await openPage(browser, { device: laptop,
                                         suffix: '#steps=100&events=@3:keep-modified,@3:speed=5' });
  try {
    for (const tag of tags) {
      await speak(page, tag);
      const table = tables[tag];
      const printed = await panel.printed(page);
      assert.ok(printed.speed.startsWith(`${table['speed.5']} (`), `${tag}: ${printed.speed}`);
      assert.equal(printed.keep, table['readouts.keep.modified'], tag);
      const button = await page.tab.evaluate(() => {
        const b = document.querySelector('#panel-params button[data-event="speed=5"]');
        return { text: b.textContent, title: b.title };
      });
      assert.equal(button.text, table['speed.5'], tag);
      assert.ok(button.title.includes('faster'), `${tag}: ${button.title}`);
      if (tag !== 'en') {
        assert.ok(!['faster', 'demo keep modified data from now'].includes(button.text) &&
                  !printed.keep.startsWith('demo keep'), `${tag}: the names are translated`);
      }
    }
    assert.deepEqual([tables.en['speed.5'], tables.en['readouts.keep.modified']],
                     ['faster', 'demo keep modified data from now']);
  } finally {
    await page.close();
  }
});

// A tab whose browser prefers `languages`, at the laptop's size.
function openPreferring(languages, suffix) {
  return openPage(browser, {
    device: laptop, suffix, args: [languages], beforeLoad: (list) => {
      Object.defineProperty(navigator, 'language', { get: () => list[0] });
      Object.defineProperty(navigator, 'languages', { get: () => list });
    },
  });
}

// What the page says, as a reader meets it: each element's own text and
// its titles and labels, with the language of the page and the picker.
function whatItSays(page) {
  return page.tab.evaluate(() => {
    const out = [`lang ${document.documentElement.lang}`,
                 `picker ${document.getElementById('panel-language').value}`];
    for (const e of document.getElementById('program').querySelectorAll('*')) {
      const own = [...e.childNodes].filter((n) => n.nodeType === Node.TEXT_NODE)
                                   .map((n) => n.textContent).join('').trim();
      const where = `<${e.tagName.toLowerCase()} ${e.id}>`;
      if (own !== '') out.push(`${where} ${own}`);
      for (const name of ['title', 'aria-label', 'aria-description']) {
        if (e.hasAttribute(name)) out.push(`${where} ${name}=${e.getAttribute(name)}`);
      }
    }
    return out;
  });
}

const copiedLink = async (page) => {
  await panel.click(page, 'panel-copy');
  return page.tab.evaluate(() => document.getElementById('panel-link').value);
};
const language = (page) => page.tab.evaluate(() => ({
  html: document.documentElement.lang, picker: document.getElementById('panel-language').value,
  run: document.querySelector('#panel-run span').textContent,
}));

describe('the language: the browser\'s, the picker\'s, the link\'s', () => {
  test('the browser\'s language, unless the picker overrides it; only then in the link', async () => {
    const page = await openPreferring(['de-AT', 'en'], `#steps=${impactStep}`);
    try {
      assert.deepEqual(await language(page), { html: 'de', picker: 'de', run: tables.de['controls.run'] });
      assert.match(await copiedLink(page), new RegExp(`#steps=${impactStep}$`));
      await page.tab.select('#panel-language', 'fr');
      assert.deepEqual(await language(page), { html: 'fr', picker: 'fr', run: tables.fr['controls.run'] });
      assert.match(await copiedLink(page), new RegExp(`#steps=${impactStep}&lang=fr$`));
      // Back to the browser's: the link names none again.
      await page.tab.select('#panel-language', 'de');
      assert.match(await copiedLink(page), new RegExp(`#steps=${impactStep}$`));
      assert.deepEqual(await textsNotInLanguage(page, 'de'), []);
    } finally {
      await page.close();
    }
  });

  test('switched, the page says what it says when opened in that language', async () => {
    for (const [hash, from, to] of [[`#steps=${impactStep}`, 'en', 'de'],
                                    [`#steps=${impactStep}&lang=pt-BR`, 'en', 'fr'],
                                    [`#steps=${impactStep}&events=@1:vthetao=1`, 'de', 'es']]) {
      const switched = await openPreferring([from], hash);
      const fresh = await openPreferring([to], hash);
      try {
        await switched.tab.select('#panel-language', to);
        assert.deepEqual(await whatItSays(switched), await whatItSays(fresh),
                         `${hash} switched from ${from} to ${to}`);
      } finally {
        await Promise.all([switched.close(), fresh.close()]);
      }
    }
  });

  test('a link\'s language opens the panel in it; one without a table leaves it as it is', async () => {
    // A region the page has no table for: the language's own table.
    const german = await openPreferring(['en-US'], `#steps=${impactStep}&events=@1:vthetao=1&lang=de-AT`);
    try {
      assert.deepEqual(await language(german), { html: 'de', picker: 'de', run: tables.de['controls.run'] });
      assert.equal((await german.state()).steps, impactStep);
      assert.equal((await panel.printed(german)).r_omega, '1,250');
      assert.equal(await panel.notice(german), '');
      // Copied again, the link keeps the language, which is not the browser's.
      assert.match(await copiedLink(german),
                   new RegExp(`#steps=${impactStep}&events=@1:vthetao=1&lang=de$`));
    } finally {
      await german.close();
    }
    const unknown = await openPreferring(['en-US'], `#steps=${impactStep}&lang=pt-BR`);
    try {
      assert.equal((await unknown.state()).steps, impactStep);
      assert.deepEqual(await language(unknown), { html: 'en', picker: 'en', run: 'Run' });
      assert.equal(await panel.notice(unknown),
                   'This link asks for the language \u201cpt-BR\u201d, which this page does not ' +
                   'have; the panel stays in English.');
    } finally {
      await unknown.close();
    }
    const bad = await openPreferring(['en-US'], `#steps=${impactStep}&lang=de%3Cb%3E`);
    try {
      assert.ok((await bad.state()).steps < impactStep, 'the run starts from the beginning');
      assert.match(await panel.notice(bad), /bad language .* in 'lang=de%3Cb%3E'/);
    } finally {
      await bad.close();
    }
  });

  test('a German field takes a decimal comma, and a point; the event and the CSV stay the tool\'s', async () => {
    const page = await openPreferring(['de-DE'], '#steps=2400');
    try {
      const typeFactor = async (name, text) => {
        await page.tab.evaluate((n, t) => {
          const field = document.querySelector(`[data-param-field="${n}"]`);
          field.focus();
          field.value = t;
        }, name, text);
        await page.tab.keyboard.press('Enter');
        return page.tab.evaluate(() => window.quindarvexPanel.events().at(-1) ?? '');
      };
      assert.equal(await typeFactor('vthetao', '0,3'), '@2401:vthetao*0.30');
      // Shown in the German way once taken.
      assert.equal(await page.tab.evaluate(
          () => document.querySelector('[data-param-field="vthetao"]').value), '0,30');
      // Typed as a user types it, and set with the mouse.
      await page.tab.click('[data-param-field="nu"]', { clickCount: 3 });
      await page.tab.keyboard.type('1,5');
      await page.tab.click('[data-param-set="nu"]');
      assert.equal(await page.tab.evaluate(() => window.quindarvexPanel.events().at(-1)),
                   '@2401:nu*1.50');
      assert.equal(await typeFactor('mass', '1.5'), '@2401:mass*1.50');
      assert.equal(await typeFactor('radius', ' 2,25 '), '@2401:radius*2.25');
      // Not a number in either way: refused, in German beside the field.
      assert.equal(await typeFactor('radius', '1,2,3'), '@2401:radius*2.25');
      assert.equal(await page.tab.evaluate(
          () => document.querySelector('[data-param-refusal="radius"]').textContent),
                   '\u201e1,2,3\u201c ist keine Zahl: Ein Faktor wird als 1,50 geschrieben.');

      // Three steps under the choices, then the CSV.
      for (let i = 0; i < 3; ++i) await panel.click(page, 'panel-step');
      await page.waitForState((s) => s.steps === 2403, 'three steps');
      await page.tab.evaluate(() => window.quindarvexPanel.refresh());
      const command = await panel.command(page);
      assert.equal(command, 'quindarvex-trace --steps 2403 ' +
                            "'@2401:vthetao*0.30' '@2401:nu*1.50' '@2401:mass*1.50' '@2401:radius*2.25'");
      const csv = await download(page);
      const tool = traceOutput(command);
      assert.ok(csv.equals(tool), 'the German CSV is the trace tool\'s byte for byte');
    } finally {
      await page.close();
    }
  });
});
