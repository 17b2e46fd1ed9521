// The browser's language is outside input, and no value of it takes a part
// of the page down. Under node: the one function that reads it, with each
// hostile language, with a navigator that throws, without Intl; and no
// other script of the page that reads the language or formats by it. In
// Chromium: each hostile language as navigator.language, and a charting
// library that still fails, which leaves the canvas and the rest of the
// panel at work, with one line that says what is missing.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';
import { after, before, describe, test } from 'node:test';

import esbuild from 'esbuild';

import { launchBrowser, openPage, repoRoot } from './browser.mjs';
import { hostileLanguages, lessonLink } from './hostile_languages.mjs';
import { english, panel } from './panel_fixture.mjs';

// The module as a script of its own, which names its exports quindarvexLocale.
const localeSource = esbuild.transformSync(
    fs.readFileSync(path.join(repoRoot, 'web', 'locale.js'), 'utf8'),
    { format: 'iife', globalName: 'quindarvexLocale' }).code;

// web/locale.js in a context of its own, with `navigator` and, unless
// asked otherwise, node's Intl.
function loadLocale({ navigator = { language: 'en-US', languages: ['en-US'] },
                      intl = Intl } = {}) {
  // A context has an Intl of its own, which `intl: null` takes away.
  const context = vm.createContext({ navigator });
  vm.runInContext(intl ? '' : 'delete globalThis.Intl;', context);
  vm.runInContext(`${localeSource}\nthis.locale = quindarvexLocale;`, context);
  return context.locale;
}

describe('the one function that reads the browser\'s language', () => {
  const locale = loadLocale();

  test('every hostile language gives a tag that Intl takes as it is', () => {
    for (const [name, raw] of hostileLanguages) {
      const tag = locale.safeTag(raw);
      assert.deepEqual(Intl.getCanonicalLocales(tag), [tag], name);
      assert.doesNotThrow(() => new Intl.NumberFormat(tag).format(1.5), name);
    }
  });

  test('a language that can be read is read; what cannot falls back to English', () => {
    const cases = [
      ['C', 'en'], ['C.UTF-8', 'en'], ['POSIX', 'en'], ['', 'en'], ['   ', 'en'],
      ['zz-ZZ', 'en'], ['x'.repeat(300), 'en'], ['de-', 'en'], ['-', 'en'],
      ['und', 'en'], ['ab_CD_EF_GH', 'en'], ['en_US.UTF-8', 'en-US'],
      ['de_AT.UTF-8@euro', 'de-AT'], ['fr_CA', 'fr-CA'], ['es-419', 'es-419'],
      ['EN-gb', 'en-GB'], ['de', 'de'], ['zh-Hant-TW', 'zh-Hant-TW'],
      // Extensions and private parts are dropped: the class's language and
      // region, not the browser's other wishes.
      ['de-DE-u-nu-arab', 'de-DE'], [hostileLanguages[6][1], 'de-DE'],
      ['en-US-x-' + 'a'.repeat(9), 'en'],
      // Not text at all.
      [undefined, 'en'], [null, 'en'], [42, 'en'], [{ toString: () => 'de' }, 'en'],
    ];
    for (const [raw, expected] of cases) {
      assert.equal(locale.safeTag(raw), expected, JSON.stringify(raw)?.slice(0, 40));
    }
  });

  test('the browser\'s first readable preference is its language', () => {
    const cases = [
      [{ language: 'C', languages: ['C', 'fr-CA', 'de'] }, 'fr-CA'],
      [{ language: 'de-CH', languages: [] }, 'de-CH'],
      [{ language: 'C', languages: ['POSIX', ''] }, 'en'],
      [{ language: 'es', languages: 'es' }, 'es'],
      [{}, 'en'],
      [{ get language() { throw new Error('no'); },
         get languages() { throw new Error('no'); } }, 'en'],
      [{ get language() { throw new Error('no'); }, languages: ['fr'] }, 'fr'],
    ];
    for (const [i, [navigator, expected]] of cases.entries()) {
      assert.equal(loadLocale({ navigator }).browserTag(), expected, `case ${i + 1}`);
    }
  });

  test('a table of languages is picked by whole tag, then by language', () => {
    const tables = ['en', 'de', 'fr', 'es', 'pt-BR'];
    const cases = [
      [['de-AT'], 'de'], [['C', 'fr-CA'], 'fr'], [['pt-BR'], 'pt-BR'],
      [['pt-PT'], 'pt-BR'], [['it', 'es-MX'], 'es'], [['C', 'zz-ZZ', ''], null],
      [[], null], [['de_AT.UTF-8@euro'], 'de'], [['PT_br'], 'pt-BR'], [['DE'], 'de'],
      [['C.UTF-8', 'POSIX', 'x'.repeat(300), 'en_US.UTF-8'], 'en'],
      [['de-DE-x-' + 'abcdefgh-'.repeat(50)], null],
      // Three letters for two, and tags that are not well formed.
      [['deu'], 'de'], [['fra'], 'fr'], [['spa'], 'es'],
      [['de-'], null], [['de-!!'], null], [['de--DE'], null], [['de-DE-DE'], null],
      [['de-1'], null], [['de-a-b'], null], [['en-US-x'], null],
      [['de-DE-1996', 'fr'], 'de'], [['en-US-u-ca-gregory'], 'en'], [['es-419'], 'es'],
    ];
    for (const [preferences, expected] of cases) {
      assert.equal(locale.pick(tables, preferences), expected, preferences.join(','));
    }
  });

  test('number formats never throw, whatever the tag', () => {
    for (const [name, raw] of hostileLanguages) {
      const options = { minimumFractionDigits: 1 };
      assert.equal(locale.numberFormat(raw, options).format(2),
                   new Intl.NumberFormat(locale.safeTag(raw), options).format(2), name);
    }
    assert.equal(locale.numberFormat('de-DE', { minimumFractionDigits: 3 }).format(1),
                 '1,000');
  });

  test('without Intl, English and plain numbers', () => {
    const bare = loadLocale({ navigator: { language: 'de-DE' }, intl: null });
    assert.equal(bare.safeTag('de-DE'), 'en');
    assert.equal(bare.browserTag(), 'en');
    assert.equal(bare.numberFormat('de-DE').format(1.5), '1.5');
  });

  test('a library sees the safe tag as the language, the rest as it is', () => {
    const navigator = { language: 'C', languages: ['C'], userAgent: 'test agent',
                        vibrate() { return this === navigator; } };
    const seen = loadLocale({ navigator }).libraryNavigator();
    assert.equal(seen.language, 'en');
    assert.deepEqual([...seen.languages], ['en']);
    assert.equal(seen.userAgent, 'test agent');
    assert.equal(seen.vibrate(), true);
  });

  // Every other script of the page takes the language from web/locale.js.
  test('no other script of the page reads the language or formats by it', () => {
    const uses = /navigator\s*\.\s*languages?\b|\bIntl\s*\.|\.toLocale\w*String\s*\(/;
    const found = [];
    const walk = (dir) => {
      for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
        const file = path.join(dir, entry.name);
        if (entry.isDirectory()) walk(file);
        else if (entry.name.endsWith('.js') && file !== path.join(repoRoot, 'web', 'locale.js')) {
          fs.readFileSync(file, 'utf8').split('\n').forEach((line, i) => {
            if (uses.test(line)) found.push(`${path.relative(repoRoot, file)}:${i + 1}: ${line.trim()}`);
          });
        }
      }
    };
    walk(path.join(repoRoot, 'web'));
    assert.deepEqual(found, [], 'the browser\'s language used past web/locale.js');
  });
});

// ---- In Chromium ------------------------------------------------------------

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser?.close());

const missingLines = (page) => page.tab.evaluate(
    () => [...document.querySelectorAll('#panel-missing')].map((p) => p.textContent));

async function expectLessonReplayed(page) {
  assert.equal(await panel.notice(page), '');
  const s = await page.state();
  assert.deepEqual([s.steps, s.ball_phase, s.running], [lessonLink.steps, 2, false]);
  // The figures in the language that the panel took from the browser (a
  // long tag may well name German): its decimal mark, its word for the
  // phase.
  const { mark, contact } = await page.tab.evaluate(() => ({
    mark: new Intl.NumberFormat(document.documentElement.lang).formatToParts(1.5)
              .find((p) => p.type === 'decimal').value,
    contact: quindarvexText.t('phase.contact'),
  }));
  const printed = await panel.printed(page);
  for (const [name, text] of Object.entries(lessonLink.printed)) {
    assert.equal(printed[name], text === 'contact' ? contact : text.replace('.', mark), name);
  }
  assert.equal(await panel.command(page), lessonLink.command);
}

describe('Chromium, with a hostile navigator.language', () => {
  for (const [name, language] of hostileLanguages) {
    test(name, async () => {
      const page = await openPage(browser, {
        suffix: lessonLink.fragment, args: [language], beforeLoad: (value) => {
          Object.defineProperty(Navigator.prototype, 'language', { get: () => value });
          Object.defineProperty(Navigator.prototype, 'languages', { get: () => [value] });
        },
      });
      assert.equal(await page.tab.evaluate(() => navigator.language), language,
                   'the language was not the one planted');
      await expectLessonReplayed(page);
      assert.deepEqual(await missingLines(page), []);
      await page.tab.evaluate(() => window.quindarvexPanel.drawCharts());
      assert.ok((await page.tab.evaluate(() => window.quindarvexPanel.charts())).samples >= 1,
                'the charts hold no sample');
      await page.close();  // fails on any error that the page logged
    });
  }
});

// The charting library broken on purpose, in two ways: it throws as its
// script runs, or as a chart is made.
describe('a charting library that fails leaves the rest of the page at work', () => {
  const faults = [
    ['the library throws as it starts',
     () => { Intl.DateTimeFormat = function planted() { throw new RangeError('planted'); }; },
     'Missing: the charts (uPlot did not start: RangeError: planted).'],
    ['a chart throws as it is made',
     () => {
       const own = HTMLCanvasElement.prototype.getContext;
       HTMLCanvasElement.prototype.getContext = function getContext(kind, ...rest) {
         if (kind === '2d') throw new TypeError('planted');
         return own.call(this, kind, ...rest);
       };
     },
     'Missing: the charts (TypeError: planted).'],
  ];
  for (const [name, plant, line] of faults) {
    test(name, async () => {
      const page = await openPage(browser, { suffix: lessonLink.fragment, beforeLoad: plant });
      assert.deepEqual(await missingLines(page), [line]);
      // The panel's link was replayed, and its figures are shown.
      await expectLessonReplayed(page);
      // Its controls work: one step from the panel.
      await panel.click(page, 'panel-step');
      await page.waitForState((s) => s.steps === lessonLink.steps + 1, 'the step');
      assert.equal((await panel.printed(page)).steps, english(lessonLink.steps + 1));
      // The canvas's keys work: two keys run the ball.
      await page.focusCanvas();
      await page.press('Enter');
      await page.press('Enter');
      const s = await page.waitForState((x) => x.running && x.steps > lessonLink.steps + 20,
                                        'the ball does not run');
      assert.equal(s.ended, false);
      await page.tab.waitForFunction(
          (steps) => Number(document.querySelector('[data-readout="steps"]').textContent
                                .replaceAll(',', '')) > steps,
          { timeout: 10_000 }, lessonLink.steps + 20);
      assert.equal(await page.tab.evaluate(() => window.quindarvexPanel.charts()), undefined,
                   'the charts were not dropped');
      assert.deepEqual(await missingLines(page), [line], 'the line changed');
      await page.close();  // and nothing was left uncaught or logged as an error
    });
  }
});
