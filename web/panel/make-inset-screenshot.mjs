// Photographs the page with the contact magnified for the README: the
// reference ball at mid-contact of its first bounce (step 2339), the inset,
// the arrows, the trail and the scale shown, watched one step at a time
// from the impact step.
//
// Usage: node web/panel/make-inset-screenshot.mjs [PAGE.html] [OUTPUT.png]
//        (default: build-web/quindarvex.html and docs/panel-inset.png)
// Needs Debian's Chromium and the npm packages (npm ci).
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const root = fileURLToPath(new URL('../..', import.meta.url));
const pageFile = path.resolve(process.argv[2] || path.join(root, 'build-web', 'quindarvex.html'));
const output = path.resolve(process.argv[3] || path.join(root, 'docs', 'panel-inset.png'));
const impactStep = 2331;
const shownStep = impactStep + 8;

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
  await tab.goto(`${pathToFileURL(pageFile).href}#steps=${impactStep}`, { waitUntil: 'load' });
  await tab.waitForFunction(() => window.quindarvexPanel !== undefined, { timeout: 30_000 });
  for (const id of ['panel-inset', 'panel-vectors', 'panel-trail', 'panel-scale']) {
    await tab.click('#' + id);
  }
  for (let n = impactStep; n < shownStep; ++n) await tab.click('#panel-step');
  await tab.waitForFunction(
      (step) => window.quindarvex.state().steps >= step, { timeout: 60_000 }, shownStep);
  await tab.evaluate(() => window.quindarvexPanel.drawCharts());
  const steps = await tab.evaluate(() => window.quindarvex.state().steps);
  if (steps !== shownStep) throw new Error(`the page went on to step ${steps}`);
  await tab.mouse.move(1900, 1070);
  await tab.screenshot({ path: output, type: 'png' });
  console.log(`wrote ${output}`);
} finally {
  await browser.close();
}
