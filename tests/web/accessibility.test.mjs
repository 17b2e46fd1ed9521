// The page for a screen reader: axe-core finds no violation (the default
// page, the menu open, a link's notice, a phone, a lesson with its answer
// and the glossary open); the accessibility tree reads each live value as
// its label, value and unit, each chart with its text alternative, each
// control by its name alone with its shortcut beside it; the canvas's
// lines are text beside it; and the bounces are announced when the class
// asks for it. axe-core is put into the page by the tests alone; the page
// never holds it.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import { after, before, describe, test } from 'node:test';

import { launchBrowser, openPage, pageFile } from './browser.mjs';
import { phone, sceneText } from './devices.mjs';

const axeSource = fs.readFileSync(
    createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser?.close());

async function violations(page) {
  await page.tab.evaluate(axeSource);
  const result = await page.tab.evaluate(() => window.axe.run(document));
  return result.violations.map((v) =>
    `${v.id}: ${v.help} at ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
}

describe('axe-core finds no violation', () => {
  const cases = [
    ['the default page', (b) => openPage(b)],
    ['the menu open, a submenu too', async (b) => {
      const page = await openPage(b);
      await page.press('ContextMenu');
      await page.waitForMenus((m) => m.length === 1, 'no menu');
      await page.press('End');
      await page.press('ArrowRight');
      await page.waitForMenus((m) => m.length === 2, 'no submenu');
      return page;
    }],
    ['a bad link\'s notice', async (b) => {
      const page = await openPage(b, { suffix: '#steps=abc' });
      assert.match(await page.tab.evaluate(
          () => document.getElementById('panel-notice').textContent), /not opened/);
      return page;
    }],
    ['a phone', (b) => openPage(b, { device: phone })],
    ['a skip link shown, a toolbar\'s stop moved', async (b) => {
      const page = await openPage(b);
      await page.tab.focus('#panel-run');
      await page.press('ArrowRight');
      await page.tab.focus('.skip-links a');
      return page;
    }],
    ['a lesson with its answer and the glossary open', async (b) => {
      const page = await openPage(b);
      await page.tab.click('[data-lesson="walker"]');
      await page.tab.click('#panel-answer-toggle');
      await page.tab.click('#panel-lesson-glossary');
      return page;
    }],
    ['the measuring tools open, marked, the tape shown', async (b) => {
      const page = await openPage(b, { suffix: '#steps=2331' });
      await page.tab.click('#panel-measures-toggle');
      await page.tab.click('#panel-mark-a');
      await page.tab.click('#panel-tape');
      return page;
    }],
    ['the real ball beside the ideal one, its figures open', async (b) => {
      const page = await openPage(b);
      await page.tab.click('[data-lesson="real"]');
      return page;
    }],
  ];
  for (const [name, open] of cases) {
    test(name, async () => {
      const page = await open(browser);
      try {
        assert.deepEqual(await violations(page), []);
      } finally {
        await page.close();
      }
    });
  }

  test('the page holds no axe-core of its own', () => {
    assert.ok(!fs.readFileSync(pageFile, 'utf8').includes('axe.run'));
  });
});

// The accessibility tree as Chromium gives it to a screen reader: each
// node's role, name, description and text, with its children.
async function tree(page) {
  const cdp = await page.tab.createCDPSession();
  const { nodes } = await cdp.send('Accessibility.getFullAXTree');
  await cdp.detach();
  const byId = new Map(nodes.map((n) => [n.nodeId, n]));
  const build = (n) => ({
    role: n.role?.value, name: n.name?.value ?? '',
    description: n.description?.value ?? '',
    properties: Object.fromEntries((n.properties ?? []).map((p) => [p.name, p.value?.value])),
    children: (n.childIds ?? []).map((id) => byId.get(id)).filter(Boolean)
                                  .filter((c) => !c.ignored || c.childIds?.length)
                                  .map(build),
  });
  return build(nodes.find((n) => !n.parentId));
}

// The text of a node as read: its name, or its children's texts.
const spoken = (n) => ((n.role === 'StaticText' || n.role === 'InlineTextBox')
  ? n.name : (n.children.length > 0 ? n.children.map(spoken).join(' ') : n.name))
  .replace(/\s+/g, ' ');

function* all(n) {
  yield n;
  for (const c of n.children) yield* all(c);
}

describe('the accessibility tree', () => {
  test('each live value is read with its label and its unit', async () => {
    const page = await openPage(browser);
    try {
      const root = await tree(page);
      const pairs = [];
      for (const n of all(root)) {
        const kids = n.children;
        for (let i = 0; i + 1 < kids.length; ++i) {
          if (kids[i].role === 'term' && kids[i + 1].role === 'definition') {
            pairs.push([spoken(kids[i]).trim(), spoken(kids[i + 1]).trim()]);
          }
        }
      }
      const read = Object.fromEntries(pairs);
      const expected = {
        vx: /^1\.000 m\/s$/, vy: /^\d+\.\d{3} m\/s$/, '\u03c9': /^\d+\.\d{2} rad\/s$/,
        'R\u00b7\u03c9': /^2\.500 m\/s$/, horizontal: /^0\.500 J\/kg$/,
        sum: /^\d+\.\d{2} J\/kg$/, clock: /^0\.0070 s$/, bounces: /^0$/,
      };
      for (const [label, pattern] of Object.entries(expected)) {
        assert.match(read[label] ?? '(none)', pattern, `the value of ${label}`);
      }
    } finally {
      await page.close();
    }
  });

  test('each measure is read with its label and its unit; the tape\'s ends by name', async () => {
    const page = await openPage(browser, { suffix: '#steps=2331' });
    try {
      await page.tab.click('#panel-measures-toggle');
      await page.tab.click('#panel-tape');
      const root = await tree(page);
      const read = {};
      for (const n of all(root)) {
        const kids = n.children;
        for (let i = 0; i + 1 < kids.length; ++i) {
          if (kids[i].role === 'term' && kids[i + 1].role === 'definition') {
            read[spoken(kids[i]).trim()] = spoken(kids[i + 1]).trim();
          }
        }
      }
      const expected = {
        'height of the lowest point': /^-0\.001 m$/, 'apex of the last flight': /^81\.55 m$/,
        'range of the last flight': /^8\.15 m$/, 'from A to B': /^not marked$/,
        '\u0394x along the floor': /^4\.00 m$/, '\u0394h, height': /^0\.00 m$/,
      };
      for (const [label, pattern] of Object.entries(expected)) {
        assert.match(read[label] ?? '(none)', pattern, `the value of ${label}`);
      }
      const ends = [...all(root)].filter((n) => n.role === 'button' && /^tape end/.test(n.name));
      assert.deepEqual(ends.map((n) => n.name), [
        'tape end A: 0.00 m along the floor, 0.00 m high',
        'tape end B: 4.00 m along the floor, 0.00 m high']);
      assert.ok(ends.every((n) => /arrows/.test(n.description)), 'the keys unsaid');
    } finally {
      await page.close();
    }
  });

  test('each chart has its text alternative; each control its name and shortcut', async () => {
    const page = await openPage(browser);
    try {
      await page.press('Enter');
      await page.press('Enter');
      await page.waitForState((s) => s.frames > 30, 'the run');
      await page.press('Enter');
      await page.waitForState((s) => !s.running, 'stopped');
      await page.tab.evaluate(() => window.quindarvex.debug.frame());
      const root = await tree(page);
      const figures = [...all(root)].filter((n) => n.role === 'figure');
      assert.equal(figures.length, 4);
      const said = figures.map((f) => [f.name, f.description]);
      const expected = [
        [/^Path of the ball/, new RegExp('height against x, over \\d\\.\\d{4} s since the launch: ' +
                                         'x from .* m, height from .* m, highest .* m; ' +
                                         'no take-off since the launch; ' +
                                         'now x -?\\d\\.\\d{3} m, height \\d\\.\\d{3} m\\.$')],
        [/^x \(m\) against time/,
         /x against time over .*; no take-off since the launch; now x \d\.\d{3} m at \d\.\d{4} s\.$/],
        [/at each take-off/, new RegExp('1 so far: .*; bounce 0 at 0\\.0000 s \\(vx 1\\.000, R·ω 2\\.500 m/s\\); ' +
                                        'the last \\(bounce 0\\): vx 1\\.000 m/s, R·ω 2\\.500 m/s\\.$')],
        [/^Energies/, /at \d\.\d{4} s: horizontal 0\.500, spin 1\.250, .* sum \d+\.\d{2} J\/kg\.$/],
      ];
      for (const [i, [name, description]] of expected.entries()) {
        assert.match(said[i][0], name, `chart ${i + 1}'s name`);
        assert.match(said[i][1], description, `chart ${i + 1}'s text`);
      }
      // The chart's text follows the run: the clock in it is the panel's.
      const clock = await page.tab.evaluate(
          () => document.querySelector('[data-readout=sim_clock]').textContent);
      assert.ok(said[1][1].includes(`at ${clock} s`), `${said[1][1]} at ${clock}`);

      const buttons = Object.fromEntries([...all(root)]
          .filter((n) => n.role === 'button').map((n) => [n.name, n.properties.keyshortcuts]));
      for (const [name, key] of [['Pause', undefined], ['Run', 'P'], ['Step', 'S'],
                                 ['Relaunch', 'R'], ['Full screen', 'F'],
                                 ['Read values', 'F2'], ['Download CSV', 'D'], ['Copy link', 'L'],
                                 ['Menu', 'Shift+F10']]) {
        if (key === undefined) {
          assert.ok(!(name in buttons), `a button named "${name}" while stopped`);
        } else {
          assert.equal(buttons[name], key, `the button "${name}" and its shortcut ` +
                                           JSON.stringify(buttons));
        }
      }
    } finally {
      await page.close();
    }
  });

  test('the parameters in force are text beside the canvas, read once', async () => {
    const page = await openPage(browser);
    try {
      assert.equal((await sceneText(page))[1], 'HIT Return key TWO times to Activate');
      await page.choose(['Change_mass', 'increase  25%']);
      await page.frames(2);
      const lines = await sceneText(page);
      assert.equal(lines.length, 8);
      assert.equal(lines[5], '   mass = 125% of quindarvex condition');
      assert.equal(lines[0], '    vxo = 100% of quindarvex condition');
      // Once as the list's text, in no name or description besides.
      const line = 'mass = 125% of quindarvex condition';
      const read = [...all(await tree(page))].flatMap((n) => [
        ...(n.role === 'StaticText' && n.name.includes(line) ? [`text of ${n.role}`] : []),
        ...(n.role !== 'StaticText' && n.role !== 'InlineTextBox' && n.name.includes(line)
          ? [`name of ${n.role}`] : []),
        ...(n.description.includes(line) ? [`description of ${n.role}`] : [])]);
      assert.deepEqual(read, ['text of StaticText']);
    } finally {
      await page.close();
    }
  });

  for (const on of [false, true]) {
    test(`each bounce announced ${on ? 'when asked for' : 'never unasked'}`, async () => {
      const page = await openPage(browser);
      try {
        const region = () => page.tab.evaluate(() => {
          const p = document.getElementById('panel-said');
          return { live: p.getAttribute('aria-live'), text: p.textContent };
        });
        assert.deepEqual(await region(), { live: 'polite', text: '' });
        if (on) await page.tab.click('#panel-announce');
        // Straight to just before the first bounce, then on to it.
        await page.tab.evaluate(() => {
          window.quindarvex.setStepsPerFrame(2200);
          window.quindarvex.debug.frame();
          window.quindarvex.setStepsPerFrame(2);
        });
        assert.equal(await page.tab.evaluate(() => window.quindarvexPanel.readouts().bounces), 0);
        await page.focusCanvas();
        await page.press('Enter');
        await page.press('Enter');
        // The ball off the floor again after its first bounce: the launch's
        // take-off and the bounce's. (The printed phase may lag behind
        // while the ball runs: the figures are written a few times a second.)
        const deadline = Date.now() + 30_000;
        while (!(await page.tab.evaluate(() =>
          window.quindarvexPanel.readouts().bounces >= 1 &&
          window.quindarvex.module._web_take_off_count(window.quindarvex.engine) >= 2))) {
          assert.ok(Date.now() < deadline, 'no bounce');
          await page.animationFrames(1);
        }
        await page.animationFrames(2);
        const said = (await region()).text;
        if (on) {
          assert.match(said, /^bounce 1: vx \u2212?\d\.\d{3} m\/s, R·ω \u2212?\d\.\d{3} m\/s$/);
        } else {
          assert.equal(said, '');
        }
      } finally {
        await page.close();
      }
    });
  }
});

// The names that the accessibility tree gives the controls, by a selector
// of each, as a screen reader says them.
async function namesOf(page, selectors) {
  const cdp = await page.tab.createCDPSession();
  try {
    const { root } = await cdp.send('DOM.getDocument', { depth: 0 });
    const out = {};
    for (const selector of selectors) {
      const { nodeIds } = await cdp.send('DOM.querySelectorAll',
                                         { nodeId: root.nodeId, selector });
      out[selector] = [];
      for (const nodeId of nodeIds) {
        const { nodes } = await cdp.send('Accessibility.getPartialAXTree',
                                         { nodeId, fetchRelatives: false });
        out[selector].push(nodes[0]?.name?.value ?? '');
      }
    }
    return out;
  } finally {
    await cdp.detach();
  }
}

describe('every control is named by what it acts on', () => {
  const symbols = { vxo: 'vx', vyo: 'vy', vthetao: '\u03c9', Y: 'Y', radius: 'R', mass: 'm',
                    nu: '\u03bd', gravity: 'g' };
  const factors = ['\u221250%', '\u221225%', '\u22125%', '+5%', '+25%', '+100%', '+200%'];
  // By language: a factor's field and slider, its Set, its group of factors.
  const languages = {
    en: { free: (s) => `${s} factor`, set: (s) => `Set the ${s} factor`,
          factors: (s) => `factors of ${s}` },
    de: { free: (s) => `${s}-Faktor`, set: (s) => `${s}-Faktor setzen`,
          factors: (s) => `Faktoren f\u00fcr ${s}` },
    fr: { free: (s) => `facteur de ${s}`, set: (s) => `Appliquer le facteur de ${s}`,
          factors: (s) => `facteurs de ${s}` },
    es: { free: (s) => `factor de ${s}`, set: (s) => `Aplicar el factor de ${s}`,
          factors: (s) => `factores de ${s}` },
  };
  for (const [tag, names] of Object.entries(languages)) {
    test(`the parameters' controls, in ${tag}`, async () => {
      const page = await openPage(browser);
      try {
        await page.tab.evaluate((t) => window.quindarvexText.setLanguage(t), tag);
        await page.tab.evaluate(() => window.quindarvexPanel.refresh());
        const rows = Object.keys(symbols).map((p) => [`[data-param="${p}"]`, p]);
        const said = await namesOf(page, rows.flatMap(([row]) => [
          `${row} .param-factors button`, `${row} [data-param-slider]`,
          `${row} [data-param-field]`, `${row} [data-param-set]`,
          `${row} [role="toolbar"]`]));
        for (const [row, p] of rows) {
          const s = symbols[p];
          assert.deepEqual(said[`${row} .param-factors button`], factors.map((f) => `${s} ${f}`));
          assert.deepEqual(said[`${row} [data-param-slider]`], [names.free(s)]);
          assert.deepEqual(said[`${row} [data-param-field]`], [names.free(s)]);
          assert.deepEqual(said[`${row} [data-param-set]`], [names.set(s)]);
          assert.deepEqual(said[`${row} [role="toolbar"]`], [names.factors(s)]);
        }
      } finally {
        await page.close();
      }
    });
  }

  test('each group and skip link says what it holds or where it goes', async () => {
    const page = await openPage(browser);
    try {
      const expected = {
        '#panel-controls [role="toolbar"]': ['Controls', 'Run options'],
        '.views [role="toolbar"]': ['Drawn over the ball'],
        '.lessons [role="toolbar"]': ['Lessons'],
        '.share [role="toolbar"]': ['Save and share'],
        '.params > .param-row [role="toolbar"]': ['speed', 'keep mode'],
        '#panel-reset': ['Reset to the reference values'],
        '#panel-tell': ['Read values'],
        '.skip-links a': ['Skip to the picture', 'Skip to the controls',
                          'Skip to the parameters', 'Skip to the charts'],
      };
      assert.deepEqual(await namesOf(page, Object.keys(expected)), expected);
    } finally {
      await page.close();
    }
  });

  test('no control of the page is without a name', async () => {
    const page = await openPage(browser);
    try {
      const nameless = [...all(await tree(page))]
        .filter((n) => ['button', 'checkbox', 'slider', 'textbox', 'combobox', 'link',
                        'toolbar'].includes(n.role) && n.name.trim() === '')
        .map((n) => n.role);
      assert.deepEqual(nameless, []);
    } finally {
      await page.close();
    }
  });
});

describe('the live values said aloud', () => {
  // What the live region says: its text, and whether the tree reads it as
  // a polite live region.
  const told = async (page) => {
    const text = await page.tab.evaluate(() => document.getElementById('panel-told').textContent);
    const region = [...all(await tree(page))].find((n) => n.properties.live === 'polite' &&
                                                         spoken(n).trim() === text.trim());
    return { text: text.trim(), live: text.trim() === '' || region !== undefined };
  };
  // Each figure with its label and unit, as the live values' rows read.
  const figures = new RegExp('^x -?\\d\\.\\d{3} m; vx -?\\d\\.\\d{3} m/s; vy -?\\d+\\.\\d{3} m/s; ' +
                             '\u03c9 -?\\d+\\.\\d{2} rad/s; R\u00b7\u03c9 -?\\d\\.\\d{3} m/s; ' +
                             'sum \\d+\\.\\d{2} J/kg; bounces \\d+; phase (flight|contact); ' +
                             'clock \\d+\\.\\d{4} s; step \\d+\\.$');

  test('F2 and Read values say them on request, once a press, wherever the focus is', async () => {
    const page = await openPage(browser);
    try {
      assert.deepEqual(await told(page), { text: '', live: true });
      await page.focusCanvas();
      await page.press('Enter');
      await page.press('Enter');
      await page.waitForState((s) => s.running && s.frames > 10, 'the run');
      // On the canvas, its key reaches the page, not the animation.
      await page.press('F2');
      const first = await told(page);
      assert.match(first.text, figures);
      assert.ok(first.live, 'not read as a polite live region');
      const s = await page.state();
      assert.equal(s.running, true, 'F2 stopped the ball');
      // Said once: the region holds still while the ball runs on.
      await page.waitForState((x) => x.frames > s.frames + 20, 'the run on');
      assert.equal((await told(page)).text, first.text);
      // The button, and its key again: said afresh.
      const raw = () => page.tab.evaluate(() => document.getElementById('panel-told').textContent);
      const before = await raw();
      await page.tab.click('#panel-tell');
      const after = await raw();
      assert.notEqual(after, before, 'Read values said nothing new');
      assert.match(after.trim(), figures);
      await page.tab.focus('[data-param-field="mass"]');
      await page.press('F2');
      assert.notEqual(await raw(), after, 'F2 in a field said nothing new');
      assert.equal(await page.tab.evaluate(
          () => document.querySelector('[data-param-field="mass"]').value), '1.00');
    } finally {
      await page.close();
    }
  });

  for (const [name, pause] of [
    ['Pause', (page) => page.tab.click('#panel-run')],
    ['a key on the canvas', async (page) => {
      await page.focusCanvas();
      await page.press('Enter');
    }],
  ]) {
    test(`a pause by ${name} says them once`, async () => {
      const page = await openPage(browser);
      try {
        await page.tab.click('#panel-run');
        await page.waitForState((s) => s.running && s.frames > 10, 'the run');
        assert.equal((await told(page)).text, '', 'said while running');
        await pause(page);
        const s = await page.waitForState((x) => !x.running, 'the pause');
        const deadline = Date.now() + 10_000;
        while ((await told(page)).text === '') {
          assert.ok(Date.now() < deadline, 'the pause said nothing');
          await page.animationFrames(1);
        }
        const said = await told(page);
        assert.match(said.text, figures);
        assert.ok(said.live);
        const readouts = await page.tab.evaluate(() => window.quindarvexPanel.readouts());
        assert.ok(said.text.includes(`step ${readouts.steps}.`), `${said.text} at ${s.steps}`);
        await page.frames(3);
        assert.equal((await told(page)).text, said.text, 'said again without a pause');
      } finally {
        await page.close();
      }
    });
  }
});
