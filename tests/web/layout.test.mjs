// The page's layout on every device of the table in devices.mjs: every
// control inside the page, reachable and clear of the others; the canvas
// square, its ball drawn as the desktop draws it; no text cut off; and
// nothing moved when Run turns into Pause.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { launchBrowser, openPage } from './browser.mjs';
import { desktopFrames } from './desktop.mjs';
import { controls, profiles } from './devices.mjs';
import { isBall } from './pictures.mjs';
import { clippedText, overlaps, unreachable } from './layout_checks.mjs';

// The box of the ball's pixels in a picture.
function ballBox(image) {
  let left = Infinity, right = -Infinity, top = Infinity, bottom = -Infinity;
  for (let y = 0; y < image.height; ++y) {
    for (let x = 0; x < image.width; ++x) {
      if (!isBall(image, y * image.width + x)) continue;
      left = Math.min(left, x); right = Math.max(right, x);
      top = Math.min(top, y); bottom = Math.max(bottom, y);
    }
  }
  assert.ok(right >= left, 'no ball in the picture');
  return { width: right - left + 1, height: bottom - top + 1 };
}

let browser;
let desktop;
before(async () => {
  [browser, desktop] = await Promise.all([
    launchBrowser(), desktopFrames(['frames=1', 'shot=first'])]);
});
after(() => browser?.close());

describe('the layout on every device', () => {
  for (const profile of profiles) {
    test(profile.label, async () => {
      // The page's width as the panel is made, before any observer of
      // sizes has reported: no frame may show it wider than the screen.
      const page = await openPage(browser, { device: profile, beforeLoad: () => {
        let surface;
        Object.defineProperty(window, 'quindarvexPanel', {
          configurable: true,
          get: () => surface,
          set(value) {
            surface = value;
            window.widthAsMade = document.documentElement.scrollWidth;
          },
        });
      } });
      try {
        const pageBox = await page.tab.evaluate(() => ({
          width: document.documentElement.clientWidth,
          scrollWidth: document.documentElement.scrollWidth,
          asMade: window.widthAsMade,
          height: document.documentElement.scrollHeight,
        }));
        assert.ok(pageBox.scrollWidth <= pageBox.width,
                  `the page is ${pageBox.scrollWidth} px wide in ${pageBox.width}`);
        assert.ok(pageBox.asMade <= pageBox.width,
                  `the page was ${pageBox.asMade} px wide in ${pageBox.width} as the panel was made`);
        const boxes = await controls(page);
        // Across, inside the page; down, wherever scrolling brings it
        // (below).
        for (const b of boxes) {
          assert.ok(b.left >= -0.5 && b.left + b.width <= pageBox.width + 0.5 && b.top >= -0.5,
                    `${b.name} lies outside the page: ${JSON.stringify(b)}`);
        }
        assert.deepEqual(overlaps(boxes), [], 'controls that overlap');
        assert.deepEqual(await unreachable(page), [], 'controls out of reach');

        // The canvas: square, and the ball as the desktop draws it.
        const r = await page.canvasRect();
        assert.ok(Math.abs(r.bufferWidth - r.bufferHeight) <= 1,
                  `a drawing buffer of ${r.bufferWidth}x${r.bufferHeight}`);
        const fits = profile.width >= 758 && profile.height >= 758;
        if (fits) assert.deepEqual([r.width, r.height], [750, 750], 'the canvas where 750 fits');
        const mine = ballBox(await page.canvasPicture());
        const theirs = ballBox(desktop.shots.first.picture);
        const ratio = (b) => b.width / b.height;
        // One pixel more or less of each, in either picture.
        const slack = (b) => ratio(b) * (1 / b.width + 1 / b.height);
        assert.ok(Math.abs(ratio(mine) - ratio(theirs)) <= slack(mine) + slack(theirs),
                  `the ball is ${mine.width}x${mine.height}, the desktop's ` +
                  `${theirs.width}x${theirs.height}`);

        // Text: nothing cut off. The canvas's own text counts where the
        // canvas is the desktop's window; elsewhere its lines beside it,
        // which must then be shown.
        const shown = await page.tab.evaluate(
            () => document.getElementById('scene-text').classList.contains('shown'));
        if (!shown) {
          assert.ok(r.width >= 750 && r.height >= 750 && r.bufferWidth >= 750,
                    'the canvas\'s text is not given beside a small canvas');
        }
        assert.deepEqual(await clippedText(page), [], 'text cut off');

        // A projector's figures and charts grow with its screen: twice the
        // desktop's on a 4K screen.
        const sizes = await page.tab.evaluate(() => ({
          figure: document.querySelector('[data-readout=vx]').getBoundingClientRect().height,
          chart: document.querySelector('#panel-chart-path').getBoundingClientRect().width,
        }));
        if (profile.width >= 3200) {
          assert.ok(sizes.figure >= 60 && sizes.chart >= 900,
                    `figures and charts on a projector: ${JSON.stringify(sizes)}`);
        } else if (profile.width >= 1300) {
          assert.ok(sizes.figure < 40 && sizes.chart <= 520,
                    `figures and charts on a desktop: ${JSON.stringify(sizes)}`);
        }

        // Run and Pause: nothing moves.
        const positions = async () => (await controls(page))
            .map((b) => `${b.name} ${b.left.toFixed(1)},${b.top.toFixed(1)} ` +
                        `${b.width.toFixed(1)}x${b.height.toFixed(1)}`);
        const atRest = await positions();
        await page.tab.evaluate(() => document.getElementById('panel-run').click());
        await page.waitForState((s) => s.running && s.frames > 5, 'Run');
        assert.equal(await page.tab.evaluate(
            () => document.getElementById('panel-run').firstChild.textContent), 'Pause');
        assert.deepEqual(await positions(), atRest, 'moved when Run became Pause');
        await page.tab.evaluate(() => document.getElementById('panel-run').click());
        await page.waitForState((s) => !s.running, 'Pause');
        assert.deepEqual(await positions(), atRest, 'moved when Pause became Run');
      } finally {
        await page.close();
      }
    });
  }
});
