// The page as a user opens it: one file from the disk, no network, no
// error or warning on the console, and a first frame at the desktop
// window's size, drawn once and then left alone while the animation is
// stopped.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { after, before, test } from 'node:test';

import { canvasSize, launchBrowser, openPage, pageFile, pageUrl, windowSize,
         withPage } from './browser.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser?.close());

test('the page is one file that loads nothing else', async () => {
  assert.ok(fs.statSync(pageFile).isFile(), `${pageFile} was not built`);
  await withPage(browser, { size: windowSize }, async (page) => {
    const others = page.requests.filter(
        (url) => url !== pageUrl && !url.startsWith('data:') &&
                 !url.startsWith('blob:'));
    assert.deepEqual(others, [], 'the page asked for more than itself');
  });
});

test('the first frame is drawn once, at 750 by 750, and stays', async () => {
  await withPage(browser, { size: windowSize }, async (page) => {
    const rect = await page.canvasRect();
    assert.deepEqual(
        { width: rect.width, height: rect.height, bufferWidth: rect.bufferWidth,
          bufferHeight: rect.bufferHeight },
        { ...canvasSize, bufferWidth: canvasSize.width,
          bufferHeight: canvasSize.height },
        'the canvas is not 750 by 750 in CSS pixels and in its buffer');
    const s = await page.expectStill(30, 'stopped after start-up');
    assert.equal(s.frames, 1, 'frames drawn at start-up');
    assert.equal(s.steps, 2, 'model steps at start-up');
    assert.equal(s.running, false, 'the animation begins stopped');
    assert.equal(s.ended, false);
    assert.equal(await page.endedNotice(), null,
                 'the end notice shows before the end');
    // The keys reach the canvas without a click first.
    assert.equal(await page.tab.evaluate(() => document.activeElement?.id),
                 'scene', 'the canvas does not have the focus');
  });
});

test('the module starts from its own data: URL where the browser has no base64 reader', async () => {
  // The page hands the module its WebAssembly decoded by
  // Uint8Array.fromBase64 where there is one; without it the module reads
  // the same bytes itself.
  const page = await openPage(browser, {
    size: windowSize, beforeLoad: () => { delete Uint8Array.fromBase64; },
  });
  assert.equal(await page.tab.evaluate(() => typeof Uint8Array.fromBase64), 'undefined');
  const s = await page.state();
  assert.equal(s.frames, 1, 'frames drawn at start-up');
  assert.equal(s.steps, 2, 'model steps at start-up');
  await page.close();
});

test('the menu tree offered to the panel is the one the menus show', async () => {
  // The labels themselves are held against the desktop's in menus.test.mjs.
  await withPage(browser, { size: windowSize }, async (page) => {
    const tree = await page.tab.evaluate(() => window.quindarvex.menuTree());
    const top = await page.openMenu();
    assert.deepEqual(top.items.map((i) => i.label), tree.map((e) => e.label));
    assert.deepEqual(top.items.map((i) => i.submenu),
                     tree.map((e) => Array.isArray(e.children)));
    await page.press('Escape');
    await page.waitForMenus((m) => m.length === 0,
                            'Escape did not close the menu');
  });
});
