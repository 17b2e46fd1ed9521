// The page by touch alone, on a phone and on a tablet held upright: taps
// on the canvas are key presses, a long press (500 ms by the page's own
// clock) or the menu button opens the menu (once, with or without the
// browser's contextmenu), taps choose in it, and the panel's controls
// answer taps; every target is a finger's size.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { launchBrowser, openPage, shortWait } from './browser.mjs';
import { manualClock } from './clock.mjs';
import { controls, phone, sceneText, uprightTablet } from './devices.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser?.close());

// Run in the page before its scripts: counts the top-level menus that
// open, and, with `suppress`, swallows every contextmenu event before the
// page sees it, as iPadOS sends none for a long press.
function watchMenus(suppress) {
  return new Function(`
    (${manualClock})();
    window.__lifts = 0;
    for (const lift of ['pointerup', 'pointercancel']) {
      window.addEventListener(lift, () => ++window.__lifts, true);
    }
    window.__menuOpens = 0;
    new MutationObserver((records) => {
      for (const r of records) {
        for (const n of r.addedNodes) {
          if (n.id === 'scene-menu-list') ++window.__menuOpens;
        }
      }
    }).observe(document, { childList: true, subtree: true });
    if (${suppress}) {
      window.addEventListener('contextmenu', (e) => {
        e.preventDefault();
        e.stopImmediatePropagation();
      }, true);
    }`);
}

// Run in the page before its scripts: its clock in the test's hands
// (clock.mjs), and the browser's own contextmenu for a press swallowed, as
// iPadOS sends none: the press is timed by the page alone.
const manualClockNoContextMenu = new Function(`
  (${manualClock})();
  window.addEventListener('contextmenu', (e) => {
    e.preventDefault();
    e.stopImmediatePropagation();
  }, true);`);

const menuOpens = (page) => page.tab.evaluate(() => window.__menuOpens);

// The middle of an element, scrolled into view, in the window's pixels.
async function middle(page, selector) {
  return page.tab.evaluate((s) => {
    const el = document.querySelector(s);
    el.scrollIntoView({ block: 'center' });
    const r = el.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  }, selector);
}

// A tap at a point of the window: the finger's landing and its lifting
// sent together. Where the page counts its lifts (watchMenus), its clock is
// held from the landing until the page has seen the lift, so that however
// long a busy machine keeps the lift on its way, the page's own timer
// makes no long press of the tap.
async function tapAt(page, x, y) {
  const holding = await page.tab.evaluate(() => {
    if (window.__lifts === undefined || window.__clock.held()) return false;
    window.__clock.hold();
    return true;
  });
  const lifts = await page.tab.evaluate(() => window.__lifts);
  const cdp = await page.tab.createCDPSession();
  try {
    const point = [{ x: Math.round(x), y: Math.round(y), id: 1 }];
    await Promise.all([
      cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point }),
      cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] }),
    ]);
    if (holding) {
      await page.tab.waitForFunction((n) => window.__lifts > n, { timeout: shortWait }, lifts);
    }
  } finally {
    await cdp.detach();
    if (holding) await page.tab.evaluate(() => window.__clock.release());
  }
}

async function tap(page, selector) {
  const p = await middle(page, selector);
  await tapAt(page, p.x, p.y);
}

async function tapCanvas(page, x = 100, y = 100) {
  const p = await page.canvasPoint(x, y);
  await tapAt(page, p.x, p.y);
}

// A finger held on the canvas until a menu shows, then lifted; `during`
// is run while it is held, before the menu shows.
async function longPress(page, during = async () => {}) {
  await page.tab.evaluate(() => scrollTo(0, 0));
  const p = await page.canvasPoint(120, 200);
  await page.tab.touchscreen.touchStart(p.x, p.y);
  try {
    await during(p);
    return await page.waitForMenus((m) => m.length >= 1, 'a long press opened no menu');
  } finally {
    await page.tab.touchscreen.touchEnd();
  }
}

// Taps the entry `label` of the menus shown; returns the menus then.
async function tapEntry(page, label, count) {
  const menus = await page.visibleMenus();
  const item = menus.flatMap((m) => m.items).find((i) => i.label === label);
  assert.ok(item, `no entry "${label}" shown`);
  await page.expectReachable(item);
  await tapAt(page, item.x, item.y);
  return page.waitForMenus((m) => m.length === count,
                           `tapping "${label}" did not leave ${count} menus`);
}

const theta = 2;  // Change_Theta_o's place in param_ratio and in the HUD

describe('by touch alone', () => {
  for (const device of [phone, uprightTablet]) {
    test(device.name, async () => {
      const page = await openPage(browser, { device, beforeLoad: watchMenus(true) });
      try {
        // Two taps start the ball, as two key presses do.
        await tapCanvas(page);
        await page.expectStill(10, 'after one tap');
        await tapCanvas(page);
        await page.waitForState((s) => s.running && s.frames > 10, 'two taps');

        // A long press opens the menu once, and is no tap.
        await longPress(page);
        await page.animationFrames(30);
        assert.equal(await menuOpens(page), 1, 'menus opened by one long press');
        const s = await page.state();
        assert.equal(s.running, true, 'the long press stopped the ball');
        // A tap outside it (on the canvas, above it) closes it, and is no
        // key press either; the ball runs on.
        await tapCanvas(page, 10, 10);
        await page.waitForMenus((m) => m.length === 0, 'a tap outside');
        await page.waitForState((x) => x.running && x.frames > s.frames + 10,
                                'running after the menu');

        // The menu button, then a tap on a submenu's entry and one on a
        // choice.
        await tap(page, '#scene-menu');
        await page.waitForMenus((m) => m.length === 1, 'the menu button');
        assert.equal(await menuOpens(page), 2);
        await tapEntry(page, 'Change_Theta_o', 2);
        await tapEntry(page, 'decrease  50%', 0);
        await page.waitForState((x) => x.param_ratio[theta] === 0.5 && x.running,
                                'the choice by touch');
        // The HUD's line, as text beside the canvas.
        const deadline = Date.now() + shortWait;
        let lines = await sceneText(page);
        while (!lines.includes('vthetao =  50% of quindarvex condition')) {
          assert.ok(Date.now() < deadline, `the HUD beside the canvas: ${JSON.stringify(lines)}`);
          await page.animationFrames(1);
          lines = await sceneText(page);
        }
        assert.equal(lines.length, 8);

        // The panel: pause, then one step.
        await tap(page, '#panel-run');
        const held = await page.waitForState((x) => !x.running, 'Pause by touch');
        await tap(page, '#panel-step');
        await page.waitForState((x) => x.steps === held.steps + 1, 'Step by touch');
        assert.equal((await page.state()).running, false);
      } finally {
        await page.close();
      }
    });
  }

  // The browser's own contextmenu, sent while the finger is held (as
  // Android's is), opens no second menu, and the press is still no tap.
  test('a long press with the browser\'s contextmenu opens one menu', async () => {
    const page = await openPage(browser, { device: phone, beforeLoad: watchMenus(false) });
    try {
      const before = await page.state();
      await longPress(page, (p) => page.tab.evaluate(({ x, y }) => {
        document.getElementById('scene').dispatchEvent(new MouseEvent('contextmenu', {
          bubbles: true, cancelable: true, clientX: x, clientY: y, button: 2 }));
      }, p));
      await page.animationFrames(45);  // beyond the long press's own time
      assert.equal(await menuOpens(page), 1);
      assert.equal((await page.visibleMenus()).length, 1, 'the menu stayed open');
      await tapCanvas(page);
      await page.waitForMenus((m) => m.length === 0, 'a tap outside');
      // The toggle as it was: two taps from here start the ball.
      assert.equal((await page.state()).running, before.running);
      await tapCanvas(page);
      await tapCanvas(page);
      await page.waitForState((x) => x.running, 'two taps after the long press');
    } finally {
      await page.close();
    }
  });

  // The long press's time by the page's own clock, which the test moves
  // on: a finger held still opens the menu once 500 ms of it have passed,
  // and lifted at 499 ms it is a tap.
  for (const c of [{ what: 'held 500 ms', menu: true },
                   { what: 'lifted after 499 ms', menu: false }]) {
    test(`a long press by the page's clock: ${c.what}`, async () => {
      const page = await openPage(browser, { device: phone, beforeLoad: manualClockNoContextMenu });
      const clock = (call, ...args) => page.tab.evaluate(
        (f, a) => window.__clock[f](...a), call, args);
      try {
        await page.tab.evaluate(() => scrollTo(0, 0));
        const p = await page.canvasPoint(120, 200);
        await clock('hold');
        await page.tab.touchscreen.touchStart(p.x, p.y);
        const deadline = Date.now() + shortWait;
        while ((await clock('pending')) === 0) {
          assert.ok(Date.now() < deadline, 'the finger reached no timer of the page');
          await page.animationFrames(1);
        }
        await clock('advance', 499);
        await page.animationFrames(2);
        assert.deepEqual(await page.visibleMenus(), [], 'a menu before 500 ms');
        if (c.menu) {
          await clock('advance', 1);
          await page.waitForMenus((m) => m.length === 1, 'no menu at 500 ms');
          await page.tab.touchscreen.touchEnd();
          await clock('advance', 0);
          await page.animationFrames(2);
          assert.equal((await page.visibleMenus()).length, 1, 'the menu stayed open');
          assert.equal((await page.state()).running, false, 'the long press was taken for a tap');
        } else {
          await page.tab.touchscreen.touchEnd();
          await clock('advance', 0);
          // A tap: one more starts the ball, as two key presses do.
          await tapCanvas(page);
          await page.waitForState((s) => s.running, 'the press of 499 ms was no tap');
          assert.deepEqual(await page.visibleMenus(), [], 'a menu after 499 ms');
        }
      } finally {
        await page.close();
      }
    });
  }

  for (const device of [{ ...phone, ratio: 1 }, { ...uprightTablet, ratio: 1 }]) {
    test(`every target is at least 44 by 44 CSS pixels: ${device.name}`, async () => {
      const page = await openPage(browser, { device });
      try {
        const small = (await controls(page))
            .filter((b) => b.tag !== 'label' && (b.width < 44 || b.height < 44))
            .map((b) => `${b.name} ${b.width}x${b.height}`);
        assert.deepEqual(small, [], 'controls smaller than a finger');
        await tap(page, '#scene-menu');
        await page.waitForMenus((m) => m.length === 1, 'the menu button');
        await tapEntry(page, 'Change_speed', 2);
        const entries = await page.tab.evaluate(() =>
          [...document.querySelectorAll('[role=menuitem]')].map((e) => {
            const r = e.getBoundingClientRect();
            return { label: e.textContent, width: r.width, height: r.height };
          }));
        assert.ok(entries.length > 12);
        assert.deepEqual(entries.filter((e) => e.width < 44 || e.height < 44), [],
                         'menu entries smaller than a finger');
      } finally {
        await page.close();
      }
    });
  }
});
