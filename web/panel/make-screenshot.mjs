// Photographs the page with its teaching panel for the README: the
// reference ball in its first contact with the floor, watched in slow motion
// (one step every 20 frames), seven steps after the impact, when the floor's
// grip holds nearly all of the energy along it.
//
// Usage: node web/panel/make-screenshot.mjs [PAGE.html] [OUTPUT.png]
//        (default: build-web/quindarvex.html and docs/panel-contact.png)
// Needs Debian's Chromium and the npm packages (npm ci).
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const root = fileURLToPath(new URL('../..', import.meta.url));
const pageFile = path.resolve(process.argv[2] || path.join(root, 'build-web', 'quindarvex.html'));
const output = path.resolve(process.argv[3] || path.join(root, 'docs', 'panel-contact.png'));
const impactStep = 2331;
const shownStep = impactStep + 7;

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
  // The link of the reference run up to its first impact step, and on
  // from there in slow motion until the step to show.
  await tab.goto(`${pathToFileURL(pageFile).href}#steps=${shownStep - 1}`,
                 { waitUntil: 'load' });
  await tab.waitForFunction(() => window.quindarvexPanel !== undefined,
                            { timeout: 30_000 });
  await tab.select('#panel-pace', '1/20');
  await tab.click('#panel-bounce');
  await tab.click('#panel-run');
  await tab.waitForFunction(
      (step) => window.quindarvex.state().steps >= step, { timeout: 60_000 },
      shownStep);
  await tab.evaluate(() => window.quindarvexPanel.drawCharts());
  const steps = await tab.evaluate(() => window.quindarvex.state().steps);
  if (steps !== shownStep) throw new Error(`the page went on to step ${steps}`);
  await tab.mouse.move(1900, 1070);
  await tab.screenshot({ path: output, type: 'png' });
  console.log(`wrote ${output}`);
} finally {
  await browser.close();
}
