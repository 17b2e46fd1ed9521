// The page in a browser without WebGL 2 (graphics acceleration turned off,
// or a browser that has none): its notice says what to do, and the run goes
// on without its picture: the canvas's lines beside it, the menu, the
// panel's figures, and its CSV, which is the trace tool's.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import puppeteer from 'puppeteer-core';

import { chromiumPath, openPage } from './browser.mjs';
import { download, english, panel, traceOutput } from './panel_fixture.mjs';

let browser;
before(async () => {
  const asRoot = typeof process.getuid === 'function' && process.getuid() === 0;
  browser = await puppeteer.launch({
    executablePath: chromiumPath, headless: true, defaultViewport: null,
    args: ['--disable-3d-apis', ...(asRoot ? ['--no-sandbox'] : [])],
  });
});
after(() => browser?.close());

test('without WebGL 2 the notice says what to do, and the panel works', async () => {
  const page = await openPage(browser);
  try {
    const notice = await page.tab.evaluate(() => {
      const f = document.getElementById('failed');
      return f.hidden ? null : { text: f.textContent, role: f.getAttribute('role') };
    });
    assert.ok(notice, 'no notice');
    assert.equal(notice.role, 'alert');
    for (const what of [/another browser/, /graphics acceleration/, /desktop program/]) {
      assert.match(notice.text, what);
    }
    assert.equal(await page.tab.evaluate(() => window.quindarvex.picture), false);

    // The panel runs the model; the canvas's lines are given beside it.
    await panel.click(page, 'panel-run');
    await page.waitForState((s) => s.running && s.steps > 100, 'Run from the panel');
    await panel.click(page, 'panel-run');
    const s = await page.waitForState((x) => !x.running, 'Pause from the panel');
    assert.equal((await panel.printed(page)).steps, english(s.steps));
    // A choice from the menu button, its HUD line beside the canvas.
    await page.tab.click('#scene-menu');
    // (The pointer may rest on a submenu's entry of the menu that opens.)
    const [top] = await page.waitForMenus((m) => m.length >= 1, 'the menu button');
    const sub = await page.hover(top, 'Change_Vxo');
    const item = await page.hover(sub, 'increase  200%');
    await page.tab.mouse.click(item.x, item.y);
    await page.waitForState((x) => x.param_ratio[0] === 3, 'the choice');
    await page.frames(2);
    const lines = await page.tab.evaluate(() => ({
      shown: document.getElementById('scene-text').classList.contains('shown'),
      lines: [...document.querySelectorAll('#scene-text li')].map((li) => li.textContent),
    }));
    assert.deepEqual([lines.shown, lines.lines[0]],
                     [true, '    vxo = 300% of quindarvex condition']);
    // The CSV, as the trace tool writes it for the same run.
    const csv = await download(page);
    assert.ok(csv.equals(traceOutput(await panel.command(page))),
              'the CSV is not the trace tool\'s');
  } finally {
    await page.close();
  }
});
