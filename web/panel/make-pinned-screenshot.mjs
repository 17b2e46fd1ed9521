// Photographs the page for the README: the reference ball watched over two
// bounces and pinned, then relaunched with half its spin, 3,500 steps on:
// the ghost of the pinned reference run on its way back, beside the ball
// that walks.
//
// Usage: node web/panel/make-pinned-screenshot.mjs [PAGE.html] [OUTPUT.png]
//        (default: build-web/quindarvex.html and docs/panel-pinned.png)
// Needs Debian's Chromium and the npm packages (npm ci).
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const root = fileURLToPath(new URL('../..', import.meta.url));
const pageFile = path.resolve(process.argv[2] || path.join(root, 'build-web', 'quindarvex.html'));
const output = path.resolve(process.argv[3] || path.join(root, 'docs', 'panel-pinned.png'));
const stepsAfterRelaunch = 3500;

const asRoot = typeof process.getuid === 'function' && process.getuid() === 0;
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader',
         ...(asRoot ? ['--no-sandbox'] : [])],
  defaultViewport: null,
});
try {
  const tab = await browser.newPage();
  await tab.setViewport({ width: 1920, height: 1080, deviceScaleFactor: 1 });
  // The reference run, held after two bounces, pinned.
  await tab.goto(`${pathToFileURL(pageFile).href}#steps=5000`, { waitUntil: 'load' });
  await tab.waitForFunction(() => window.quindarvexPanel !== undefined,
                            { timeout: 30_000 });
  await tab.click('#panel-pin');
  // Half the spin, from the canvas's menu; the frame drawn as it closes
  // takes no step.
  await tab.evaluate(() => window.quindarvex.setStepsPerFrame(0));
  const item = async (label) => {
    const handle = await tab.waitForFunction((text) =>
      [...document.querySelectorAll('div[role=menuitem]')]
        .find((e) => e.textContent === text && e.getBoundingClientRect().width > 0),
    { timeout: 10_000 }, label);
    return handle.asElement();
  };
  const canvas = await tab.$('#scene');
  const box = await canvas.boundingBox();
  await tab.mouse.click(box.x + 375, box.y + 300, { button: 'right' });
  await (await item('Change_Theta_o')).hover();
  await (await item('decrease  50%')).click();
  // One step a frame, so that the charts sample every step.
  await tab.evaluate((n) => {
    window.quindarvex.setStepsPerFrame(1);
    for (let i = 0; i < n; ++i) window.quindarvex.debug.frame();
  }, stepsAfterRelaunch);
  await tab.evaluate(() => window.quindarvexPanel.drawCharts());
  await tab.mouse.move(1900, 1070);
  await tab.screenshot({ path: output, type: 'png' });
  console.log(`wrote ${output}`);
} finally {
  await browser.close();
}
