// The page from the keyboard alone: Tab leaves the canvas and comes back
// without touching the animation, the canvas shows its focus, the menu
// opens and is worked with the arrows, Enter, Space and Escape, none of
// which reaches the canvas, and every control of the panel is reached by
// Tab and worked by its keys.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { launchBrowser, withPage } from './browser.mjs';
import { phone } from './devices.mjs';
import { download } from './panel_fixture.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser?.close());

const focused = (page) => page.tab.evaluate(() => {
  const e = document.activeElement;
  return { id: e.id, role: e.getAttribute('role'), text: e.textContent };
});

// The canvas's focus ring: the outline of its box.
const ring = (page) => page.tab.evaluate(() => {
  const s = getComputedStyle(document.getElementById('viewport'));
  return s.outlineStyle !== 'none' && parseFloat(s.outlineWidth) >= 2;
});

async function startRunning(page) {
  await page.press('Enter');
  await page.press('Enter');
  await page.waitForState((s) => s.running, 'two presses of Return');
}

// Moves the focus with Down until the entry `label` has it.
async function downTo(page, label) {
  for (let i = 0; i < 14; ++i) {
    const f = await focused(page);
    if (f.role === 'menuitem' && f.text === label) return;
    await page.press('ArrowDown');
  }
  assert.fail(`Down never reached "${label}"; the focus is on ${JSON.stringify(await focused(page))}`);
}

const radius = 4;  // Change_radius's place in param_ratio

describe('the keyboard alone', () => {
  test('Tab and Shift+Tab leave the canvas and come back; they never toggle', async () => {
    await withPage(browser, {}, async (page) => {
      assert.equal((await focused(page)).id, 'scene', 'the focus on load');
      for (const running of [false, true]) {
        if (running) await startRunning(page);
        await page.press('Tab');
        assert.notEqual((await focused(page)).id, 'scene', 'Tab left the focus on the canvas');
        assert.equal(await ring(page), false, 'a ring round the canvas without its focus');
        await page.tab.keyboard.down('Shift');
        await page.press('Tab');
        await page.tab.keyboard.up('Shift');
        assert.equal((await focused(page)).id, 'scene', 'Shift+Tab came back elsewhere');
        assert.equal(await ring(page), true, 'no focus ring on the canvas');
        if (running) {
          const s = await page.state();
          await page.waitForState((x) => x.frames > s.frames + 10 && x.running,
                                  'Tab stopped the ball');
        } else {
          await page.expectStill(10, 'Tab while stopped');
        }
      }
      // Had Tab counted, the toggle would be off by now: one press stops.
      await page.press('Enter');
      await page.waitForState((s) => !s.running, 'the toggle after the Tabs');
    });
  });

  const ways = [
    { name: 'Shift+F10, Right and Enter', open: async (page) => {
      await page.tab.keyboard.down('Shift');
      await page.press('F10');
      await page.tab.keyboard.up('Shift');
    }, into: 'ArrowRight', choose: 'Enter' },
    { name: 'the menu key, Enter and Space', open: (page) => page.press('ContextMenu'),
      into: 'Enter', choose: 'Space' },
  ];
  for (const way of ways) {
    test(`a choice with ${way.name}`, async () => {
      await withPage(browser, {}, async (page) => {
        await startRunning(page);
        await way.open(page);
        await page.waitForMenus((m) => m.length === 1, 'the menu did not open');
        assert.deepEqual(await focused(page), { id: (await focused(page)).id,
                                                role: 'menuitem', text: 'Quit' },
                         'the first entry has the focus');
        await downTo(page, 'Change_radius');
        await page.press(way.into);
        await page.waitForMenus((m) => m.length === 2, 'no submenu');
        assert.equal((await focused(page)).text, 'decrease  50%');
        await downTo(page, 'increase  100%');
        await page.press(way.choose);
        await page.waitForMenus((m) => m.length === 0, 'the menu stayed open');
        assert.equal((await focused(page)).id, 'scene', 'the focus after the choice');
        const s = await page.waitForState((x) => x.param_ratio[radius] === 2,
                                          'Change_radius / increase  100%');
        assert.equal(s.running, true, 'the keys of the menu reached the canvas');
        assert.equal(s.ended, false);
        await page.press('Enter');
        await page.waitForState((x) => !x.running, 'the toggle after the menu');
      });
    });
  }

  test('Left closes a submenu; Escape closes them all and reaches nothing', async () => {
    await withPage(browser, {}, async (page) => {
      await startRunning(page);
      await page.press('ContextMenu');
      await page.waitForMenus((m) => m.length === 1, 'the menu did not open');
      await downTo(page, 'Change_speed');
      await page.press('ArrowRight');
      await page.waitForMenus((m) => m.length === 2, 'no submenu');
      await page.press('ArrowLeft');
      await page.waitForMenus((m) => m.length === 1, 'Left left the submenu open');
      assert.equal((await focused(page)).text, 'Change_speed');
      await page.press('ArrowUp');
      assert.equal((await focused(page)).text, 'demo keep modified data from now');
      await downTo(page, 'Change_Vyo');
      await page.press('Enter');
      await page.waitForMenus((m) => m.length === 2, 'no submenu');
      await page.press('Escape');
      await page.waitForMenus((m) => m.length === 0, 'Escape left a menu');
      assert.equal((await focused(page)).id, 'scene');
      const s = await page.state();
      assert.equal(s.ended, false, 'Escape in the menu ended the program');
      await page.waitForState((x) => x.running && x.frames > s.frames + 10,
                              'the program after Escape');
      assert.deepEqual(s.param_ratio, [1, 1, 1, 1, 1, 1, 1, 1], 'a choice was made');
    });
  });

  test('every control of the panel is reached by Tab and worked by its keys', async () => {
    await withPage(browser, {}, async (page) => {
      const value = (expression) => page.tab.evaluate(expression);
      // Tab from the canvas until `id` has the focus, or its toolbar does,
      // then Right along the toolbar: at most once round every control of
      // the page.
      const tabTo = async (id) => {
        await page.focusCanvas();
        const controls = await value(() => document.querySelectorAll(
            'button, input, select, a[href], [tabindex="0"]').length);
        const inToolbar = () => page.tab.evaluate((target) => {
          const bar = document.getElementById(target).closest('[role="toolbar"]');
          return bar !== null && bar.contains(document.activeElement);
        }, id);
        for (let i = 0; i <= controls; ++i) {
          await page.press(i > 0 && await inToolbar() ? 'ArrowRight' : 'Tab');
          if ((await focused(page)).id === id) return;
        }
        assert.fail(`Tab never reaches #${id}`);
      };
      const until = async (what, f) => {
        const deadline = Date.now() + 10_000;
        while (!(await f())) {
          assert.ok(Date.now() < deadline, what);
          await page.animationFrames(1);
        }
      };
      await tabTo('scene-menu');
      await page.press('Enter');
      await page.waitForMenus((m) => m.length === 1, 'the menu button');
      assert.equal((await focused(page)).text, 'Quit');
      await page.press('Escape');
      await page.waitForMenus((m) => m.length === 0, 'Escape');

      await tabTo('panel-run');
      await page.press('Space');
      await page.waitForState((s) => s.running, 'Run by Space');
      await page.press('Enter');
      const held = await page.waitForState((s) => !s.running, 'Pause by Enter');
      await tabTo('panel-step');
      await page.press('Enter');
      await page.waitForState((s) => s.steps === held.steps + 1, 'Step by Enter');
      const events = (await value(() => window.quindarvexPanel.events())).length;
      await tabTo('panel-relaunch');
      await page.press('Enter');
      await until('Relaunch by Enter', async () =>
        (await value(() => window.quindarvexPanel.events())).length === events + 1);
      await tabTo('panel-fullscreen');
      await page.press('Enter');
      await until('Full screen by Enter', () => value(() => document.fullscreenElement !== null));
      await page.press('Enter');
      await until('Leave full screen by Enter', () => value(() => document.fullscreenElement === null));
      await tabTo('panel-pace');
      await page.press('ArrowDown');
      await until('the pace by Down', () =>
        value(() => document.getElementById('panel-pace').value === '1/1'));
      for (const id of ['panel-bounce', 'panel-follow', 'panel-announce']) {
        await tabTo(id);
        await page.press('Space');
        assert.equal(await value(`document.getElementById('${id}').checked`), true, id);
      }
      await tabTo('panel-csv');
      await download(page, { start: () => page.press('Enter') });
      await tabTo('panel-copy');
      await page.press('Enter');
      await until('Copy link by Enter', () => value(
        () => document.getElementById('panel-link').value.includes('#steps=')));
      await tabTo('panel-link');
      // Each shortcut is announced, and the key cap is no part of a name.
      const named = await value(() => [...document.querySelectorAll('#panel [data-key]')]
        .map((e) => [e.id, e.getAttribute('aria-keyshortcuts'), e.dataset.key]));
      for (const [id, shortcut, key] of named) {
        assert.equal(shortcut, key.toUpperCase(), `#${id}'s aria-keyshortcuts`);
      }
    });
  });
});

// The element with the focus, as a key that names it once for the whole
// page (its id, else its place among the page's elements), with what a
// test looks at: its toolbar's, its parameter row's and whether a skip
// link's target holds it.
const where = (page) => page.tab.evaluate(() => {
  const e = document.activeElement;
  if (e === null || e === document.body) return null;
  const all = [...document.querySelectorAll('*')];
  const bar = e.closest('[role="toolbar"]');
  const row = e.closest('[data-param]');
  const targets = [...document.querySelectorAll('.skip-links a')]
    .map((a) => document.getElementById(a.getAttribute('href').slice(1)));
  return {
    key: e.id || `${e.tagName.toLowerCase()}@${all.indexOf(e)}`,
    name: e.getAttribute('aria-label') || e.textContent.trim().slice(0, 40) || e.id,
    toolbar: bar ? bar.getAttribute('aria-label') ?? bar.getAttribute('aria-labelledby') : null,
    row: row ? row.dataset.param : null,
    factor: row !== null && bar !== null,
    target: targets.findIndex((t) => t === e || t.contains(e)),
  };
});

// The Tab stops from the canvas round to it again (or, once it has left
// the round, to the first stop again), each as `where` gives it, the
// browser's own stop beyond the page's last left out.
async function tabRound(page) {
  await page.focusCanvas();
  const stops = [];
  for (let i = 0; i < 200; ++i) {
    await page.press('Tab');
    const at = await where(page);
    if (at === null) continue;
    if (at.key === 'scene' || at.key === stops[0]?.key) return stops;
    stops.push(at);
  }
  assert.fail(`Tab never came back to the canvas: ${JSON.stringify(stops.map((s) => s.key))}`);
}

const laptop = { width: 1366, height: 768 };

describe('the Tab round', () => {
  test('at 1366x768: at most 40 stops, the skip links last, their targets in order', async () => {
    await withPage(browser, { size: laptop }, async (page) => {
      const stops = await tabRound(page);
      const round = [...stops, { key: 'scene', target: 0 }];
      assert.ok(round.length <= 40, `${round.length} stops: ` +
                                    round.map((s) => s.name ?? s.key).join(' | '));
      // Before the canvas, at the end of the round: the four skip links.
      const links = stops.slice(-4);
      assert.deepEqual(links.map((s) => s.toolbar), [null, null, null, null]);
      assert.equal(await page.tab.evaluate(() =>
        document.querySelectorAll('.skip-links a').length), 4);
      // The picture first, then each target's first stop after the last's.
      const firsts = [1, 2, 3].map((t) => stops.findIndex((s) => s.target === t));
      assert.ok(firsts.every((i, k) => i >= 0 && (k === 0 || i > firsts[k - 1])),
                `the targets' first stops at ${firsts}`);
      // One stop for each toolbar, and one parameter row in the round.
      const bars = stops.filter((s) => s.toolbar !== null).map((s) => s.toolbar);
      assert.equal(new Set(bars).size, bars.length, `toolbars: ${bars}`);
      assert.deepEqual([...new Set(stops.filter((s) => s.row).map((s) => s.row))], ['vxo']);
    });
  });

  test('each skip link is shown when focused and takes the focus to its target', async () => {
    for (const options of [{ size: laptop }, { device: { ...phone, ratio: 1 } }]) {
      await withPage(browser, options, async (page) => {
        const links = await page.tab.evaluate(() => [...document.querySelectorAll('.skip-links a')]
          .map((a) => a.getAttribute('href').slice(1)));
        assert.deepEqual(links, ['scene', 'panel-controls', 'panel-params', 'panel-charts']);
        for (const [i, target] of links.entries()) {
          const box = await page.tab.evaluate((k) => {
            const a = document.querySelectorAll('.skip-links a')[k];
            a.focus();
            const r = a.getBoundingClientRect();
            return { width: r.width, height: r.height, top: r.top, left: r.left };
          }, i);
          assert.ok(box.width > 40 && box.top >= 0 && box.left >= 0, JSON.stringify(box));
          assert.ok(box.height >= (options.device ? 44 : 20), `${target}: ${box.height} px high`);
          await page.press('Enter');
          const at = await where(page);
          assert.equal(at.target, i, `the link to #${target} left the focus at ${at.key}`);
          assert.equal(await page.tab.evaluate(() => location.hash), '', 'the address changed');
        }
        // From the parameters' section, Tab goes on inside it.
        await page.tab.evaluate(() => document.querySelectorAll('.skip-links a')[2].focus());
        await page.press('Enter');
        await page.press('Tab');
        assert.equal((await where(page)).row, 'vxo');
      });
    }
  });

  test('the keyboard alone reaches every control, and Tab never stays put', async () => {
    await withPage(browser, { size: laptop }, async (page) => {
      const reached = new Set();
      const explored = new Set();
      const press = async (key) => {
        await page.press(key);
        const at = await where(page);
        if (at !== null) reached.add(at.key);
        return at;
      };
      // Along a toolbar with Right until its first control again.
      const along = async (first) => {
        for (let i = 0; i < 20; ++i) {
          if ((await press('ArrowRight')).key === first.key) return;
        }
        assert.fail(`Right never comes back to ${first.key}`);
      };
      await page.focusCanvas();
      reached.add('scene');
      let at = await press('Tab');
      for (let i = 0; at?.key !== 'scene'; ++i) {
        assert.ok(i < 200, 'the round never ends');
        if (at && at.factor && !explored.has(at.row)) {
          // The parameters: each row along its factors, then its slider,
          // field and Set by Tab, back by Shift+Tab, and Down to the next.
          for (;;) {
            explored.add(at.row);
            await along(at);
            for (let k = 0; k < 3; ++k) await press('Tab');
            await page.tab.keyboard.down('Shift');
            for (let k = 0; k < 3; ++k) await press('Tab');
            await page.tab.keyboard.up('Shift');
            const next = await press('ArrowDown');
            if (next.row === at.row) break;
            at = next;
          }
        } else if (at && at.toolbar !== null && !explored.has(at.toolbar)) {
          explored.add(at.toolbar);
          await along(at);
        }
        const before = at?.key;
        at = await press('Tab');
        assert.notEqual(at?.key ?? null, before, `Tab stayed on ${before}`);
      }
      const controls = await page.tab.evaluate(() => {
        const all = [...document.querySelectorAll('*')];
        return [...document.querySelectorAll('button, input, select, a[href], #scene')]
          .filter((e) => !e.disabled && e.getClientRects().length > 0)
          .map((e) => e.id || `${e.tagName.toLowerCase()}@${all.indexOf(e)}`);
      });
      assert.deepEqual(controls.filter((c) => !reached.has(c)), [], 'never reached');
      assert.ok(controls.length > 120, `${controls.length} controls`);
    });
  });

  test('after the end, each toolbar keeps a stop on what still works', async () => {
    await withPage(browser, { size: laptop }, async (page) => {
      await page.focusCanvas();
      await page.press('Escape');
      await page.waitForState((s) => s.ended, 'Escape');
      const stops = (await tabRound(page)).map((s) => s.key);
      assert.ok(stops.includes('panel-fullscreen'), stops.join(' '));
      assert.ok(!stops.includes('panel-run'), stops.join(' '));
    });
  });
});

describe('the menu button', () => {
  // Each way of closing the menu opened from its button.
  const ways = [
    ['Escape', (page) => page.press('Escape')],
    ['a choice', async (page) => {
      await downTo(page, 'Change_speed');
      await page.press('ArrowRight');
      await page.waitForMenus((m) => m.length === 2, 'no submenu');
      await page.press('Enter');
    }],
    ['a click outside', async (page) => {
      const p = await page.tab.evaluate(() => {
        const r = document.querySelector('#panel .params h2').getBoundingClientRect();
        return { x: r.left + 5, y: r.top + 5 };
      });
      await page.tab.mouse.click(p.x, p.y);
    }],
  ];
  for (const [name, close] of ways) {
    test(`the focus comes back to it after ${name}`, async () => {
      await withPage(browser, {}, async (page) => {
        await page.tab.focus('#scene-menu');
        await page.press('Enter');
        await page.waitForMenus((m) => m.length === 1, 'the menu button');
        assert.equal((await focused(page)).role, 'menuitem');
        await close(page);
        await page.waitForMenus((m) => m.length === 0, `${name} left a menu`);
        assert.equal((await focused(page)).id, 'scene-menu');
      });
    });
  }
});
