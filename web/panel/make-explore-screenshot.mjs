// Photographs the page with its teaching panel for the README's "Teaching
// with it": lesson 2 (half the spin) opened from the lesson picker and run
// on to its second flight, with the parameters of the next launch beside
// it. A window wide enough for the panel's three columns.
//
// Usage: node web/panel/make-explore-screenshot.mjs [PAGE.html] [OUTPUT.png]
//        (default: build-web/quindarvex.html and docs/panel-explore.png)
// Needs Debian's Chromium and the npm packages (npm ci).
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const root = fileURLToPath(new URL('../..', import.meta.url));
const pageFile = path.resolve(process.argv[2] || path.join(root, 'build-web', 'quindarvex.html'));
const output = path.resolve(process.argv[3] || path.join(root, 'docs', 'panel-explore.png'));
// From the lesson's first impact to some way into the second flight.
const stepsOn = 1200;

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
  await tab.setViewport({ width: 2480, height: 1320, deviceScaleFactor: 1 });
  await tab.goto(pathToFileURL(pageFile).href, { waitUntil: 'load' });
  await tab.waitForFunction(() => window.quindarvexPanel !== undefined,
                            { timeout: 30_000 });
  await tab.click('[data-lesson="walk"]');
  await tab.click('#panel-follow');
  // Steps taken one frame at a time, as Step takes them, then the charts.
  await tab.evaluate((n) => {
    for (let i = 0; i < n; ++i) document.getElementById('panel-step').click();
  }, stepsOn);
  await tab.evaluate(() => window.quindarvexPanel.drawCharts());
  await tab.mouse.move(2470, 1310);
  await tab.screenshot({ path: output, type: 'png' });
  console.log(`wrote ${output}`);
} finally {
  await browser.close();
}
