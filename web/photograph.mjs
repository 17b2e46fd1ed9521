// What every picture of the page for the README shares: the page and the
// picture's file from the command line, Debian's Chromium with its software
// WebGL, the page opened in a tab of a given size with the panel there, the
// pointer moved out of the way, the picture taken.
//
// photograph({ picture, viewport, suffix, prepare, pointer, args }):
//   picture   the default output, relative to the repository's root
//   viewport  puppeteer's viewport (width, height, and so on)
//   suffix    what follows the page's file URL (a "#steps=..." link)
//   prepare   async (tab) => ..., run once the panel is there
//   pointer   where the pointer rests, or null to leave it alone
//   args      Chromium's further switches
// Usage of a script built on it: node SCRIPT [PAGE.html] [OUTPUT.png]
// Needs Debian's Chromium and the npm packages (npm ci).
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const root = fileURLToPath(new URL('..', import.meta.url));

export async function photograph({ picture, viewport, suffix = '', prepare = async () => {},
                                   pointer = { x: viewport.width - 10, y: viewport.height - 10 },
                                   args = [] }) {
  const pageFile = path.resolve(process.argv[2] ||
                                path.join(root, 'build-web', 'quindarvex.html'));
  const output = path.resolve(process.argv[3] || path.join(root, picture));
  const asRoot = typeof process.getuid === 'function' && process.getuid() === 0;
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', ...args,
           ...(asRoot ? ['--no-sandbox'] : [])],
    defaultViewport: null,
  });
  try {
    const tab = await browser.newPage();
    await tab.setViewport({ deviceScaleFactor: 1, ...viewport });
    await tab.goto(pathToFileURL(pageFile).href + suffix, { waitUntil: 'load' });
    await tab.waitForFunction(() => window.quindarvexPanel !== undefined,
                              { timeout: 30_000 });
    await prepare(tab);
    if (pointer) await tab.mouse.move(pointer.x, pointer.y);
    await tab.screenshot({ path: output, type: 'png' });
    console.log(`wrote ${output}`);
  } finally {
    await browser.close();
  }
}

// The step that the page shows, checked.
export async function expectStep(tab, step) {
  await tab.waitForFunction((n) => window.quindarvex.state().steps >= n,
                            { timeout: 60_000 }, step);
  await tab.evaluate(() => window.quindarvexPanel.drawCharts());
  const steps = await tab.evaluate(() => window.quindarvex.state().steps);
  if (steps !== step) throw new Error(`the page went on to step ${steps}`);
}

// The ball high in its first flight with the HUD: frame 300, all the steps
// but the last two in one frame, then one of two.
export async function firstFlight(tab) {
  await tab.evaluate(() => {
    window.quindarvex.setStepsPerFrame(598);
    window.quindarvex.debug.frame();
    window.quindarvex.setStepsPerFrame(2);
    window.quindarvex.debug.frame();
  });
}

// Two animation frames, so that what changed last is on the screen.
export async function twoFrames(tab) {
  await tab.evaluate(() => new Promise((resolve) =>
    requestAnimationFrame(() => requestAnimationFrame(resolve))));
}
