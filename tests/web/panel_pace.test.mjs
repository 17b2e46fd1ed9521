// How often the panel writes its figures: while the ball runs at the
// window's pace, at a pace the eye can read, and the last of them shown
// soon after it stops; slowed down, every step's.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launchBrowser, openPage, shortWait } from './browser.mjs';
import { fromEnglish, panel } from './panel_fixture.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser?.close());

// The page's frames drawn and the writes of the printed step over `count`
// animation frames of the browser, counted inside the page.
function countWrites(page, count) {
  return page.tab.evaluate((n) => new Promise((resolve) => {
    const field = document.querySelector('#panel [data-readout="steps"]');
    let writes = 0;
    const observer = new MutationObserver((records) => { writes += records.length; });
    observer.observe(field, { childList: true, characterData: true, subtree: true });
    const start = { frames: window.quindarvex.state().frames, at: performance.now() };
    let seen = 0;
    const tick = () => {
      if (++seen < n) {
        requestAnimationFrame(tick);
        return;
      }
      writes += observer.takeRecords().length;
      observer.disconnect();
      resolve({ writes, frames: window.quindarvex.state().frames - start.frames,
                ms: performance.now() - start.at });
    };
    requestAnimationFrame(tick);
  }), count);
}

async function printedStepIsTheState(page, what) {
  const deadline = Date.now() + shortWait;
  for (;;) {
    const [printed, s] = [await panel.printed(page), await page.state()];
    if (fromEnglish(printed.steps) === s.steps) return;
    if (Date.now() > deadline) {
      throw new Error(`${what}: the panel prints step ${printed.steps}, the page is at ${s.steps}`);
    }
    await page.animationFrames(1);
  }
}

test('at the window\'s pace the figures follow at a readable pace', async () => {
  const page = await openPage(browser);
  await page.focusCanvas();
  await page.press('Enter');
  await page.press('Enter');
  const c = await countWrites(page, 90);
  assert.ok(c.frames >= 30, `only ${c.frames} frames drawn`);
  // At most one write every 200 ms, and one at the start of the count.
  assert.ok(c.writes <= c.ms / 200 + 2,
            `${c.writes} writes in ${c.ms.toFixed(0)} ms and ${c.frames} frames`);
  assert.ok(c.writes >= 1, 'the figures were not written while running');
  await page.press('Enter');  // stopped from the keyboard: no frame follows
  await printedStepIsTheState(page, 'once stopped');
  await page.close();
});

test('slowed down, every step\'s figures', async () => {
  const page = await openPage(browser);
  await panel.setPace(page, '1/1');
  await page.focusCanvas();
  await page.press('Enter');
  await page.press('Enter');
  const c = await countWrites(page, 60);
  assert.ok(c.frames >= 30, `only ${c.frames} frames drawn`);
  // One step a frame, each one's step printed; the count's first and last
  // frames may fall either side of its ends.
  assert.ok(Math.abs(c.writes - c.frames) <= 1, `${c.writes} writes in ${c.frames} frames`);
  await page.press('Enter');
  await printedStepIsTheState(page, 'once stopped');
  await page.close();
});
