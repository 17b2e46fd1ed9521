// The page as a user opens it: one file from the disk, no network, no
// error or warning on the console, and a first frame at the desktop
// window's size, drawn once and then left alone while the animation is
// stopped.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { after, before, test } from 'node:test';

import { BrowserFixture, canvasSize, pageFile, pageUrl } from './browser.mjs';

const browser = new BrowserFixture();
before(() => browser.setUp());
after(() => browser.tearDown());

test('the page is one file that loads nothing else', async () => {
  assert.ok(fs.statSync(pageFile).isFile(), `${pageFile} was not built`);
  await browser.withPage(async (page) => {
    const others = page.requests.filter(
        (url) => url !== pageUrl && !url.startsWith('data:') &&
                 !url.startsWith('blob:'));
    assert.deepEqual(others, [], 'the page asked for more than itself');
  });
});

test('the first frame is drawn once, at 750 by 750, and stays', async () => {
  await browser.withPage(async (page) => {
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

test('the menu tree offered to the panel is the one the menus show', async () => {
  // The labels themselves are held against the desktop's in menus.test.mjs.
  await browser.withPage(async (page) => {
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
