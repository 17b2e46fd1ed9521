// The page's frames against the desktop window's at the same model state:
// the model to the bit, the text pixel for pixel, the ball where the
// desktop draws it, and the rest within the rasterizers' tolerance. The
// page draws its frames as exposures of the stopped window would.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launchBrowser, windowSize, withPage } from './browser.mjs';
import { desktopFrames, expectSamePicture, expectSameState } from './desktop.mjs';
import { isText } from './pictures.mjs';

// The page from its first frame to the model state of frame `frame`
// without drawing every frame: all the steps but the last two in one frame,
// through the step policy that the page offers its teaching panel, then one
// ordinary frame of two steps. The frame count differs from the desktop's
// then; the step count does not.
async function fastForward(page, frame) {
  await page.tab.evaluate((steps) => {
    window.quindarvex.setStepsPerFrame(steps);
    window.quindarvex.debug.frame();
    window.quindarvex.setStepsPerFrame(2);
    window.quindarvex.debug.frame();
  }, 2 * (frame - 2));
}

// Each case: how the desktop reaches its frame, and how the page does. The
// page draws its first frame on load, as the window does when it is shown.
const cases = [
  { name: 'the first frame: the intro screen',
    desktop: ['frames=1'], page: async () => {} },
  { name: 'the second frame: the HUD',
    desktop: ['frames=2'], page: (p) => p.frames(1) },
  { name: 'frame 300: the ball high in flight, turned',
    desktop: ['skip=299', 'frames=1'], page: (p) => p.frames(299) },
  { name: 'frame 1170: the ball pressed into the floor',
    desktop: ['skip=1169', 'frames=1'], page: (p) => fastForward(p, 1170),
    fastForward: true },
  { name: 'frame 2400: the second flight',
    desktop: ['skip=2399', 'frames=1'], page: (p) => fastForward(p, 2400),
    fastForward: true },
  // The page alone, which leaves the room to stretch it across.
  { name: 'a wide window: the same scene stretched',
    desktop: ['skip=300', 'size=1500x750', 'frames=1'],
    page: async (p) => { await p.frames(299); await p.resizeViewport(1500, 750); },
    window: { width: 1500, height: 750 }, panel: false },
  { name: 'a small, tall window',
    desktop: ['skip=300', 'size=320x600', 'frames=1'],
    page: async (p) => { await p.frames(299); await p.resizeViewport(320, 600); } },
  // The page's window is square and as large as the browser's window
  // allows: a smaller browser window makes it smaller, and a larger one
  // larger, its text magnified more than it grows (the side over 640, in
  // sixteenths: 22 / 16 for a side of 892).
  { name: 'the browser window made smaller',
    desktop: ['skip=300', 'size=400x400', 'frames=1'],
    page: async (p) => {
      await p.frames(299);
      await p.resizeWindow(500, 400);
      // The page learns of its new size a moment later, as a window does.
      await p.waitForState((s) => s.frames > 300, 'no frame after the resize');
      await p.expectStill(10, 'after the resize');
    } },
  { name: 'the browser window made larger',
    desktop: ['skip=300', 'size=892x892', 'frames=1'],
    text: ['skip=300', 'frames=1'], magnified: 22 / 16,
    page: async (p) => {
      await p.frames(299);
      await p.resizeWindow(1000, 900);
      await p.waitForState((s) => s.frames > 300, 'no frame after the resize');
      await p.expectStill(10, 'after the resize');
    } },
];

let desktop;
let browser;
before(async () => {
  // Every case's desktop frame, each from a fresh start, in one run.
  [desktop, browser] = await Promise.all([
    desktopFrames(cases.flatMap((c, i) => [
      'restart', ...c.desktop, `shot=case${i}`,
      ...(c.text ? ['restart', ...c.text, `shot=text${i}`] : [])])),
    launchBrowser(),
  ]);
});
after(() => browser?.close());

// A picture whose text is `text`'s magnified `scale` times: the text where
// `text` has it, window pixel for window pixel from the lower left, each
// picture pixel showing the window pixel that its centre lies in; returns the
// places where the two differ, and the picture with its text and `scene`'s
// text given `scene`'s own pixels, to be held to `scene` for the rest.
function magnifiedText(picture, text, scene, scale) {
  const shown = (p) => Math.floor((p + 0.5) / scale);
  const differ = [];
  const rest = { ...picture, data: Buffer.from(picture.data) };
  for (let y = 0; y < picture.height; ++y) {
    for (let x = 0; x < picture.width; ++x) {
      const p = y * picture.width + x;
      const up = shown(picture.height - 1 - y), across = shown(x);
      const inside = up < text.height && across < text.width;
      const wanted = inside && isText(text, (text.height - 1 - up) * text.width + across);
      if (isText(picture, p) !== wanted) differ.push([x, y]);
      if (isText(picture, p) || isText(scene, p)) {
        for (let k = 0; k < 3; ++k) rest.data[3 * p + k] = scene.data[3 * p + k];
      }
    }
  }
  return { differ, rest };
}

for (const [i, c] of cases.entries()) {
  test(c.name, async () => {
    const reference = desktop.shots[`case${i}`];
    await withPage(browser, { size: c.window ?? windowSize, panel: c.panel ?? true },
                   async (page) => {
      await c.page(page);
      const state = await page.state();
      if (c.fastForward) state.frames = reference.state.frames;
      expectSameState(state, reference.state, c.name);
      let picture = await page.canvasPicture();
      if (c.text) {
        const { differ, rest } = magnifiedText(picture, desktop.shots[`text${i}`].picture,
                                               reference.picture, c.magnified);
        assert.deepEqual(differ.slice(0, 8), [], `${c.name}: text pixels differ`);
        picture = rest;
      }
      expectSamePicture(picture, reference, c.name);
    });
  });
}
