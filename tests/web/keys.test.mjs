// The keyboard, as on the desktop: every character key but Escape flips the
// animation between stopped and running, the first press after start-up
// leaving it stopped; keys that are no characters do nothing; Escape ends
// the program, running or not.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launchBrowser, windowSize, withPage } from './browser.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser?.close());

// Animation frames of the browser that a stopped page must sit through
// without drawing, and that a running one must fill with frames.
const stillFrames = 20;
const movingFrames = 10;

async function expectRunning(page, what) {
  const before = await page.state();
  const s = await page.waitForState(
      (x) => x.running && x.frames >= before.frames + movingFrames,
      `${what}: the animation does not run`);
  assert.notEqual(s.ball_x, before.ball_x, `${what}: the ball does not move`);
}

async function expectStopped(page, what) {
  await page.waitForState((s) => !s.running, `${what}: still running`);
  await page.expectStill(stillFrames, what);
}

test('each character key flips the animation; the first leaves it stopped',
     async () => {
  await withPage(browser, { size: windowSize }, async (page) => {
    // Character keys of all kinds, Return included: each one flips. (Tab
    // moves the focus, as on any page.)
    const presses = [
      ['Enter', 'stopped'], ['Space', 'running'], ['KeyA', 'stopped'],
      ['Digit7', 'running'], ['KeyQ', 'stopped'], ['Backspace', 'running'],
      ['Comma', 'stopped'], ['Enter', 'running'], ['Enter', 'stopped'],
    ];
    for (const [i, [key, expected]] of presses.entries()) {
      await page.press(key);
      const what = `press ${i + 1} (${key})`;
      if (expected === 'running') await expectRunning(page, what);
      else await expectStopped(page, what);
    }
    const s = await page.state();
    assert.equal(s.ended, false);
  });
});

test('while running, one frame per animation frame of the browser', async () => {
  await withPage(browser, { size: windowSize }, async (page) => {
    await page.press('Enter');
    await page.press('Enter');
    await expectRunning(page, 'after two presses');
    // Counted inside the page, from one animation frame to another: on a
    // busy machine the browser may skip frames, but then it skips the
    // page's too, and however long the test waits between its calls, no
    // frame of the page falls outside the count.
    const browserFrames = 60;
    const drawn = await page.tab.evaluate((n) => new Promise((resolve) => {
      const start = window.quindarvex.state().frames;
      let seen = 0;
      const tick = () => {
        if (++seen === n) resolve(window.quindarvex.state().frames - start);
        else requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    }), browserFrames);
    assert.ok(Math.abs(drawn - browserFrames) <= 1,
              `${drawn} frames drawn in ${browserFrames} animation frames`);
    const now = await page.state();
    assert.equal(now.steps, 2 * now.frames, 'two model steps in every frame');
  });
});

test('keys that type no character do nothing', async () => {
  // The desktop window receives no key callback for these.
  const keys = ['ArrowLeft', 'ArrowUp', 'F2', 'Shift', 'Control', 'Alt',
                'PageDown', 'Home', 'Insert'];
  await withPage(browser, { size: windowSize }, async (page) => {
    await page.press('Enter');  // the toggle is 0 now: the next key starts
    for (const key of keys) await page.press(key);
    await page.expectStill(stillFrames, 'stopped, after ' + keys.join(' '));
    await page.press('Enter');
    await expectRunning(page, 'the second character key');
    for (const key of keys) await page.press(key);
    await page.animationFrames(stillFrames);
    assert.equal((await page.state()).running, true,
                 `stopped by one of ${keys.join(' ')}`);
  });
});

for (const [name, startPresses] of [['stopped', 0], ['running', 2]]) {
  test(`Escape ends the program while ${name}`, async () => {
    await withPage(browser, { size: windowSize }, async (page) => {
      for (let i = 0; i < startPresses; ++i) await page.press('Enter');
      if (startPresses === 2) await expectRunning(page, 'before Escape');
      await page.press('Escape');
      const s = await page.waitForState((s) => s.ended,
                                        'Escape did not end the program');
      assert.equal(s.running, false);
      const notice = await page.endedNotice();
      assert.ok(notice && /ended/i.test(notice.text) &&
                /Start again/.test(notice.text),
                `the end notice: ${JSON.stringify(notice)}`);
      await page.expectStill(stillFrames, 'after Escape');
      // Nothing answers any more: no key, no menu.
      await page.press('Enter');
      await page.press('Enter');
      await page.expectStill(stillFrames, 'keys after the end');
      const p = await page.canvasPoint(375, 375);
      await page.tab.mouse.click(p.x, p.y, { button: 'right' });
      await page.animationFrames(stillFrames);
      assert.deepEqual(await page.visibleMenus(), [], 'a menu after the end');
      assert.equal((await page.state()).frames, s.frames);
    });
  });
}
