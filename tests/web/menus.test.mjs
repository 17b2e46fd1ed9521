// The pop-up menu, driven by its labels with the mouse, against the desktop
// window driven by the same labels: the same tree, the same effect of every
// choice on the model and on the picture, the keep modes, and Quit.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { launchBrowser, windowSize, withPage } from './browser.mjs';
import { desktopFrames, expectSamePicture, expectSameState } from './desktop.mjs';
import { isText } from './pictures.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser?.close());

// Frames that take the ball away from its launch point before a choice,
// so that the relaunch shows.
const awayFrames = 30;

// ---- The labels --------------------------------------------------------

test('every menu shows the labels of the desktop window, in its order',
     async () => {
  const desktop = await desktopFrames([]);
  await withPage(browser, { size: windowSize }, async (page) => {
    const top = await page.openMenu();
    assert.deepEqual(top.items.map((i) => i.label),
                     desktop.menu.map((e) => e.label), 'the top-level menu');
    assert.deepEqual(top.items.map((i) => i.submenu),
                     desktop.menu.map((e) => e.children !== undefined),
                     'which entries open a submenu');
    for (const entry of desktop.menu.filter((e) => e.children)) {
      const submenu = await page.hover(top, entry.label);
      assert.deepEqual(submenu.items.map((i) => i.label),
                       entry.children.map((e) => e.label), entry.label);
      assert.ok(submenu.items.every((i) => !i.submenu && i.shown),
                `${entry.label}: an entry is hidden or nests further`);
    }
    // The same tree, values and all, is what the page offers as data.
    assert.deepEqual(await page.tab.evaluate(() => window.quindarvex.menuTree()),
                     desktop.menu);
    await page.press('Escape');
    await page.waitForMenus((m) => m.length === 0, 'Escape left a menu open');
  });
});

// The labels as the user reads them, spaces included.
const vyo = 'Change_Vyo';
const mass = 'Change_mass';
const up25 = 'increase  25%';
const down50 = 'decrease  50%';
const speed = 'Change_speed';
const keepModified = 'demo keep modified data from now';
const keepOriginal = 'demo keep original data';
const scaleLabels = ['decrease  50%', 'decrease  25%', 'decrease   5%',
                     'increase   5%', 'increase  25%', 'increase  100%',
                     'increase  200%'];
const paramMenus = ['Change_Vxo', 'Change_Vyo', 'Change_Theta_o', 'Change_Y',
                    'Change_radius', 'Change_mass', 'Change_nu',
                    'Change_gravity'];

// ---- Where it opens -------------------------------------------------------

describe('the right button opens the menu anywhere on the canvas', () => {
  // Where the menu has room to the right and below, its corner is at the
  // pointer; elsewhere it moves to stay in the window.
  const spots = [['top left', 1, 1, true], ['top right', 748, 1, false],
                 ['bottom left', 1, 748, false],
                 ['bottom right', 748, 748, false], ['middle', 375, 375, true],
                 ['over the HUD', 300, 700, false]];
  for (const [name, x, y, roomy] of spots) {
    test(name, async () => {
      await withPage(browser, { size: windowSize }, async (page) => {
        await page.tab.evaluate(() => {
          window.__contextMenus = [];
          // Listens last, once the page has had its say.
          window.addEventListener('contextmenu', (e) => {
            window.__contextMenus.push(e.defaultPrevented);
          });
        });
        const menu = await page.openMenu(x, y);
        assert.deepEqual(await page.tab.evaluate(() => window.__contextMenus),
                         [true], "the browser's own menu was not held back");
        // The whole menu is on the screen, by the pointer.
        const p = await page.canvasPoint(x, y);
        const b = menu.box;
        const view = await page.tab.evaluate(
            () => ({ width: innerWidth, height: innerHeight }));
        assert.ok(b.left >= 0 && b.top >= 0 && b.left + b.width <= view.width &&
                  b.top + b.height <= view.height,
                  `the menu ${JSON.stringify(b)} leaves the window`);
        const gap = Math.max(b.left - p.x, p.x - (b.left + b.width),
                             b.top - p.y, p.y - (b.top + b.height), 0);
        assert.ok(gap <= 2, `the menu ${JSON.stringify(b)} is not at the ` +
                            `pointer (${p.x}, ${p.y})`);
        if (roomy) {
          assert.deepEqual([b.left, b.top], [p.x, p.y],
                           'where there is room, its corner is at the pointer');
        }
        await page.press('Escape');
        await page.waitForMenus((m) => m.length === 0, 'Escape');
        const s = await page.state();
        assert.deepEqual([s.frames, s.running, s.ended], [2, false, false],
                         'closing the menu draws one frame, and only that');
      });
    });
  }
});

// ---- Closing without a choice ------------------------------------------------

describe('a menu closed without a choice changes nothing but draws a frame', () => {
  const ways = [
    ['Escape', (page) => page.press('Escape')],
    ['a click outside', async (page) => {
      const p = await page.canvasPoint(100, 700);
      await page.tab.mouse.click(p.x, p.y);
    }],
    ['Escape from a submenu', async (page, top) => {
      await page.hover(top, vyo);
      await page.press('Escape');
    }],
  ];
  let desktop;
  before(async () => {
    desktop = await desktopFrames(['skip=59', 'frames=1', 'shot=closed']);
  });
  for (const [name, close] of ways) {
    test(name, async () => {
      await withPage(browser, { size: windowSize }, async (page) => {
        await page.frames(58);  // frame 59: the next is the desktop's 60th
        const top = await page.openMenu(600, 200);
        await close(page, top);
        await page.waitForMenus((m) => m.length === 0, `${name} left a menu`);
        await page.expectStill(10, 'after the menu closed');
        const { state, picture } = desktop.shots.closed;
        expectSameState(await page.state(), state, name);
        expectSamePicture(await page.canvasPicture(), desktop.shots.closed, name);
        // The keys reach the animation again.
        await page.press('Enter');
        await page.press('Enter');
        await page.waitForState((s) => s.running, `keys after ${name}`);
      });
    });
  }
});

// ---- Each choice --------------------------------------------------------

// Where the number of HUD line i shows, in pixels from the top left: the
// line's base line lies 100 - 10 i pixels above the bottom, its glyphs of
// the fixed 8 by 13 font reach 10 rows above and 2 below it, and its number
// takes characters 10 to 12 of the line, which starts at x = 210. One pixel
// of margin all round.
function hudNumberBox(line, height) {
  const base = height - 1 - (100 - 10 * line);
  return { left: 210 + 10 * 8 - 1, right: 210 + 13 * 8, top: base - 11,
           bottom: base + 3 };
}

// The text pixels that differ between two pictures all lie in `box`.
function textChangesOnlyIn(a, b, box) {
  const outside = [];
  let inside = 0;
  for (let p = 0; p < a.width * a.height; ++p) {
    if (isText(a, p) === isText(b, p)) continue;
    const x = p % a.width, y = Math.floor(p / a.width);
    if (x >= box.left && x <= box.right && y >= box.top && y <= box.bottom) {
      ++inside;
    } else {
      outside.push([x, y]);
    }
  }
  return { inside, outside };
}

test('each choice changes its own HUD line alone and relaunches the ball',
     async () => {
  // Keep mode 0: each choice starts again from the reference values, so
  // every picture differs from the start-up HUD in the chosen line alone.
  const choices = [
    ...paramMenus.map((menu, k) => ({ path: [menu, scaleLabels[k % 7]],
                                      line: k })),
    { path: [vyo, scaleLabels[6]], line: 1 },
    { path: [speed, 'fast'], line: null },
    { path: [speed, 'super fastest'], line: null },
    { path: [speed, 'demo speed'], line: null },
    { path: [keepModified], line: null },
    { path: [keepOriginal], line: null },
  ];
  const steps = ['frames=2', 'shot=hud'];
  for (const [i, c] of choices.entries()) {
    steps.push(`skip=${awayFrames - 1}`, 'frames=1', `shot=away${i}`,
               `choose=${c.path.join('/')}`, 'frames=1', `shot=chosen${i}`);
  }
  const desktop = await desktopFrames(steps);
  await withPage(browser, { size: windowSize }, async (page) => {
    await page.frames(1);
    const hud = await page.canvasPicture();
    expectSamePicture(hud, desktop.shots.hud, 'the start-up HUD');
    const launch = desktop.shots.hud.state;
    for (const [i, c] of choices.entries()) {
      const what = c.path.join(' / ');
      await page.frames(awayFrames);
      const away = await page.state();
      expectSameState(away, desktop.shots[`away${i}`].state, `before ${what}`);
      assert.ok(away.ball_phase !== 1 || away.flight_time > 0.1,
                `${what}: the ball is still at its launch point`);

      await page.choose(c.path, { x: 500, y: 300 });
      await page.expectStill(10, `after ${what}`);
      const s = await page.state();
      const reference = desktop.shots[`chosen${i}`];
      expectSameState(s, reference.state, what);
      // A fresh flight from the floor: the frame that the menu's closing
      // drew took its first two steps.
      assert.equal(s.ball_phase, 1, `${what}: not in flight`);
      assert.equal(s.flight_time, Math.fround(2 * s.flight_dt),
                   `${what}: not two steps into a new flight`);
      const picture = await page.canvasPicture();
      expectSamePicture(picture, reference, what);
      if (c.line !== null) {
        const change = textChangesOnlyIn(picture, hud,
                                         hudNumberBox(c.line, hud.height));
        assert.ok(change.inside > 0, `${what}: its HUD line did not change`);
        assert.deepEqual(change.outside.slice(0, 5), [],
                         `${what}: text changed outside its HUD number`);
      } else {
        const nowhere = { left: 0, right: -1, top: 0, bottom: -1 };
        assert.deepEqual(textChangesOnlyIn(picture, hud, nowhere).outside
                             .slice(0, 5), [], `${what}: the HUD changed`);
      }
    }
  });
});

test('a choice while running relaunches the ball and the animation goes on',
     async () => {
  await withPage(browser, { size: windowSize }, async (page) => {
    await page.press('Enter');
    await page.press('Enter');
    const moving = await page.waitForState((s) => s.running && s.frames > 40,
                                           'the animation did not start');
    await page.choose([vyo, up25], { x: 500, y: 300 });
    const s = await page.state();
    assert.equal(s.running, true, 'the choice stopped the animation');
    assert.deepEqual(s.param_ratio, [1, 1.25, 1, 1, 1, 1, 1, 1]);
    assert.equal(s.vyo, 50);
    // Without a relaunch the flight would have gone on for all the time
    // since; relaunched, it has lasted less.
    const since = s.sim_clock - moving.sim_clock;
    assert.ok(since > 0, 'the clock went back');
    assert.ok(s.flight_time <= since,
              `no relaunch: ${s.flight_time} s into the flight, ${since} s ` +
              'since the first look');
    await page.waitForState((x) => x.running && x.frames > s.frames + 20,
                            'the animation stopped after the choice');
  });
});

// ---- Keep modes -------------------------------------------------------------

test('the keep commands decide whether choices accumulate', async () => {
  // Each step: the labels chosen, then the percentages that the HUD shows
  // for vyo and mass; every other parameter stays at 100.
  const steps = [
    // Start-up: keep mode 0, each choice starts from the reference values.
    [[vyo, up25], 125, 100, 0],
    [[mass, down50], 100, 50, 0],
    // From now on choices accumulate, starting from the reference values.
    [[keepModified], 100, 100, 1],
    [[vyo, up25], 125, 100, 1],
    [[mass, down50], 125, 50, 1],
    [[speed, 'fast'], 125, 50, 1],
    // A factor replaces the last one; it never compounds.
    [[vyo, down50], 50, 50, 1],
    [[vyo, up25], 125, 50, 1],
    // Back to mode 0: a speed choice too goes back to the reference values.
    [[keepOriginal], 100, 100, 0],
    [[vyo, up25], 125, 100, 0],
    [[speed, 'demo speed'], 100, 100, 0],
    [[mass, down50], 100, 50, 0],
    [[keepModified], 100, 100, 1],
  ];
  const desktopSteps = ['frames=2'];
  for (const [i, [path]] of steps.entries()) {
    desktopSteps.push('skip=10', `choose=${path.join('/')}`, 'frames=1',
                      `shot=step${i}`);
  }
  const desktop = await desktopFrames(desktopSteps);
  await withPage(browser, { size: windowSize }, async (page) => {
    await page.frames(1);
    for (const [i, [path, vyoPercent, massPercent, mode]] of steps.entries()) {
      const what = `step ${i} (${path.join(' / ')})`;
      await page.frames(10);
      await page.choose(path, { x: 200, y: 200 });
      await page.expectStill(5, what);
      const s = await page.state();
      const percent = s.param_ratio.map((r) => Math.round(r * 100));
      assert.deepEqual(
          { percent, keep_mode: s.keep_mode },
          { percent: [100, vyoPercent, 100, 100, 100, massPercent, 100, 100],
            keep_mode: mode }, what);
      const reference = desktop.shots[`step${i}`];
      expectSameState(s, reference.state, what);
      expectSamePicture(await page.canvasPicture(), reference, what);
    }
  });
});

// ---- Quit ---------------------------------------------------------------------

for (const [name, presses] of [['stopped', 0], ['running', 2]]) {
  test(`Quit ends the program while ${name}`, async () => {
    await withPage(browser, { size: windowSize }, async (page) => {
      for (let i = 0; i < presses; ++i) await page.press('Enter');
      if (presses > 0) {
        await page.waitForState((s) => s.running && s.frames > 10,
                                'the animation did not start');
      }
      await page.choose(['Quit']);
      const s = await page.waitForState((x) => x.ended,
                                        'Quit did not end the program');
      assert.equal(s.running, false);
      const notice = await page.endedNotice();
      assert.ok(notice && /ended/i.test(notice.text) &&
                /Start again/.test(notice.text),
                `the end notice: ${JSON.stringify(notice)}`);
      await page.expectStill(20, 'after Quit');
      await page.press('Enter');
      await page.press('Enter');
      await page.expectStill(20, 'keys after Quit');
    });
  });
}
