// The page from the keyboard alone: Tab leaves the canvas and comes back
// without touching the animation, the canvas shows its focus, the menu
// opens and is worked with the arrows, Enter, Space and Escape, none of
// which reaches the canvas, and every control of the panel is reached by
// Tab and worked by its keys.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { launchBrowser, withPage } from './browser.mjs';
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
      // Tab from the canvas until `id` has the focus: at most once round
      // every control of the page.
      const tabTo = async (id) => {
        await page.focusCanvas();
        const controls = await value(() => document.querySelectorAll(
            'button, input, select, a[href], [tabindex="0"]').length);
        for (let i = 0; i <= controls; ++i) {
          await page.press('Tab');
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
