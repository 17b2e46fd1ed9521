// Photographs the page on a phone for the README: 390 by 844 CSS pixels, a
// touch screen, the ball high in its first flight (frame 300), the HUD's
// lines as text below the square picture, then the panel's first controls.
//
// Usage: node web/make-phone-screenshot.mjs [PAGE.html] [OUTPUT.png]
//        (default: build-web/quindarvex.html and docs/phone.png)
// Needs Debian's Chromium and the npm packages (npm ci).
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const root = fileURLToPath(new URL('..', import.meta.url));
const pageFile = path.resolve(process.argv[2] || path.join(root, 'build-web', 'quindarvex.html'));
const output = path.resolve(process.argv[3] || path.join(root, 'docs', 'phone.png'));

const asRoot = typeof process.getuid === 'function' && process.getuid() === 0;
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--hide-scrollbars',
         ...(asRoot ? ['--no-sandbox'] : [])],
  defaultViewport: null,
});
try {
  const tab = await browser.newPage();
  await tab.setViewport({ width: 390, height: 844, deviceScaleFactor: 1,
                          hasTouch: true, isMobile: true });
  await tab.goto(pathToFileURL(pageFile).href, { waitUntil: 'load' });
  await tab.waitForFunction(() => window.quindarvexPanel !== undefined,
                            { timeout: 30_000 });
  // Frame 300: all the steps but the last two in one frame, then one of two.
  await tab.evaluate(() => {
    window.quindarvex.setStepsPerFrame(598);
    window.quindarvex.debug.frame();
    window.quindarvex.setStepsPerFrame(2);
    window.quindarvex.debug.frame();
  });
  await tab.evaluate(() => new Promise((resolve) =>
    requestAnimationFrame(() => requestAnimationFrame(resolve))));
  await tab.screenshot({ path: output, type: 'png' });
  console.log(`wrote ${output}`);
} finally {
  await browser.close();
}
