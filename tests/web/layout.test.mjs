// The page's layout on every device of the table in devices.mjs: every
// control inside the page, reachable and clear of the others; the canvas
// square, its ball drawn as the desktop draws it; no text cut off; and
// nothing moved when Run turns into Pause.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { launchBrowser, openPage } from './browser.mjs';
import { desktopFrames } from './desktop.mjs';
import { controls, phone, profiles, sceneText } from './devices.mjs';
import { hudCapHeight, isBall, isText } from './pictures.mjs';
import { clippedText, essentialsOutOfView, namesOverValues, overlaps,
         unreachable } from './layout_checks.mjs';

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
    launchBrowser(), desktopFrames(['frames=1', 'shot=first', 'frames=1', 'shot=hud'])]);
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
        assert.ok(r.left >= -0.5 && r.top >= -0.5 && r.left + r.width <= pageBox.width + 0.5 &&
                  r.top + r.height <= profile.height + 0.5,
                  `the canvas is not whole in the window: ${JSON.stringify(r)}`);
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

// The screens that schools have, and the height of the canvas's letters
// that each must give at least (as many times the desktop window's).
const schoolScreens = [
  { name: 'tablet lying 1024x768', width: 1024, height: 768, touch: true, ratio: 1 },
  { name: 'laptop 1280x720', width: 1280, height: 720, touch: false, ratio: 1 },
  { name: 'projector 1920x1080 at 150 %', width: 1280, height: 720, touch: false, ratio: 1.5 },
  { name: 'Chromebook 1280x800', width: 1280, height: 800, touch: false, ratio: 1 },
  { name: 'laptop 1366x768', width: 1366, height: 768, touch: false, ratio: 1 },
  { name: 'desktop 1920x1080', width: 1920, height: 1080, touch: false, ratio: 1, letters: 1.5 },
  { name: 'projector 3840x2160', width: 3840, height: 2160, touch: false, ratio: 1, letters: 2 },
];
const languageTags = ['en', 'de', 'fr', 'es'];

describe('one screen on every screen of a school', () => {
  for (const screen of schoolScreens) {
    test(screen.name, async () => {
      const page = await openPage(browser, { device: screen });
      try {
        // The canvas's first size, worked out before any layout, is the
        // one that the layout gives it: drawn once, not again at another.
        if (screen.ratio === 1) {
          assert.equal(await page.tab.evaluate(() => window.quindarvex.debug.counts().draws), 1,
                       'drawings as the page opened');
        }
        for (const tag of languageTags) {
          await page.tab.select('#panel-language', tag);
          await page.tab.evaluate(() => window.quindarvexPanel.refresh());
          assert.deepEqual(await essentialsOutOfView(page), [], `${tag}: out of view`);
          assert.deepEqual(overlaps(await controls(page)), [], `${tag}: controls that overlap`);
          assert.deepEqual(await namesOverValues(page), [], `${tag}: names over their values`);
        }
        // Where the window has more room than the desktop's, the canvas
        // takes it, and its letters grow more than it does.
        const r = await page.canvasRect();
        await page.frames(1);
        const { rows } = hudCapHeight(await page.canvasPicture(), desktop.shots.hud.picture);
        const reference = hudCapHeight(desktop.shots.hud.picture, desktop.shots.hud.picture).rows;
        const cap = rows / screen.ratio;
        if (screen.letters) {
          assert.ok(r.width > 750, `a canvas of ${r.width}`);
          assert.ok(cap >= screen.letters * reference && cap / reference > r.width / 750,
                    `letters ${cap} px high, the desktop's ${reference}, in a canvas of ${r.width}`);
        }
      } finally {
        await page.close();
      }
    });
  }

  // Full screen keeps the layout of the screen: the picture, the controls
  // and a chart.
  test('full screen', async () => {
    const page = await openPage(browser, { device: schoolScreens[3] });
    try {
      await page.tab.click('#panel-fullscreen');
      await page.tab.waitForFunction(() => document.fullscreenElement !== null);
      assert.deepEqual(await essentialsOutOfView(page), [], 'out of view in full screen');
      assert.deepEqual(overlaps(await controls(page)), [], 'controls that overlap in full screen');
    } finally {
      await page.close();
    }
  });

  // A phone keeps its layout: the panel below the canvas. The canvas's
  // text, which it is too small to show clear of the ball, is left to its
  // lines below it, and the key caps, of keys that a phone has not, are not
  // shown.
  test('a phone in every language', async () => {
    const page = await openPage(browser, { device: phone });
    try {
      for (const tag of languageTags) {
        await page.tab.select('#panel-language', tag);
        await page.tab.evaluate(() => window.quindarvexPanel.refresh());
        assert.deepEqual(overlaps(await controls(page)), [], `${tag}: controls that overlap`);
        assert.deepEqual(await namesOverValues(page), [], `${tag}: names over their values`);
      }
      await page.frames(1);
      const picture = await page.canvasPicture();
      let textPixels = 0;
      for (let p = 0; p < picture.width * picture.height; ++p) textPixels += isText(picture, p);
      assert.equal(textPixels, 0, 'text drawn on the phone\'s canvas');
      assert.equal((await sceneText(page)).length, 8, 'the HUD\'s lines below the canvas');
      assert.ok(await page.tab.evaluate(
          () => document.getElementById('scene-text').classList.contains('shown')));
      assert.deepEqual(await page.tab.evaluate(
          () => [...document.querySelectorAll('#panel kbd')].filter((k) => k.offsetWidth > 0).length),
          0, 'key caps shown on a touch screen');
    } finally {
      await page.close();
    }
  });
});
