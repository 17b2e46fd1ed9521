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
    ['a lesson with its answer and the glossary open', async (b) => {
      const page = await openPage(b);
      await page.tab.click('[data-lesson="walker"]');
      await page.tab.click('#panel-answer-toggle');
      await page.tab.click('#panel-lesson-glossary');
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
        [/^Path of the ball/, /height against x; now x -?\d\.\d{3} m, height \d\.\d{3} m\.$/],
        [/^x \(m\) against time/, /x against time; now x \d\.\d{3} m at \d\.\d{4} s\.$/],
        [/at each take-off/, /1 so far, the last \(bounce 0\): vx 1\.000 m\/s, R·ω 2\.500 m\/s\.$/],
        [/^Energies/, /at \d\.\d{4} s: horizontal 0\.500, spin 1\.250, .* sum \d+\.\d{3} J\/kg\.$/],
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
                                 ['Download CSV', 'D'], ['Copy link', 'L'], ['Menu', 'Shift+F10']]) {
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

  test('the parameters in force are text beside the canvas', async () => {
    const page = await openPage(browser);
    try {
      assert.equal((await sceneText(page))[1], 'HIT Return key TWO times to Activate');
      await page.choose(['Change_mass', 'increase  25%']);
      await page.frames(2);
      const lines = await sceneText(page);
      assert.equal(lines.length, 8);
      assert.equal(lines[5], '   mass = 125% of quindarvex condition');
      assert.equal(lines[0], '    vxo = 100% of quindarvex condition');
      const canvas = [...all(await tree(page))].find((n) => n.role === 'canvas' ||
                                                         n.name.startsWith('The bouncing ball'));
      assert.ok(canvas.description.includes('mass = 125% of quindarvex condition'),
                `the canvas's description: ${canvas.description}`);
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
