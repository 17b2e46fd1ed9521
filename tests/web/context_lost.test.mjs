// The WebGL context lost and given back while the panel is used: the page,
// the panel's figures, its CSV and the native trace tool agree on the step
// and the state throughout, since the canvas and the panel show one run.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launchBrowser, openPage } from './browser.mjs';
import { download, panel, traceOutput, traceRows } from './panel_fixture.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser?.close());

// The context lost (true) or given back (false), as a driver's reset does.
async function setContextLost(page, lost) {
  await page.tab.evaluate((lose) => new Promise((resolve) => {
    const canvas = document.getElementById('scene');
    const gl = canvas.getContext('webgl2');
    window.quindarvexLoseContext ??= gl.getExtension('WEBGL_lose_context');
    canvas.addEventListener(lose ? 'webglcontextlost' : 'webglcontextrestored',
                            () => setTimeout(resolve, 0), { once: true });
    if (lose) window.quindarvexLoseContext.loseContext();
    else window.quindarvexLoseContext.restoreContext();
  }), lost);
}

// The page's state, the panel's figures and the CSV against the tool's row
// of the same step. With a choice made since that step (`pending`), the
// launch values and the flight's time are the choice's, not the row's.
async function expectOneRun(page, what, pending = false) {
  const s = await page.state();
  const r = await panel.readouts(page);
  assert.equal(r.steps, s.steps, `${what}: the panel's step`);
  const command = await panel.command(page);
  assert.equal(command.split(' ')[2], String(s.steps), `${what}: the command's steps`);
  const csv = await download(page);
  assert.ok(csv.equals(traceOutput(command)), `${what}: the CSV is not the tool's`);
  const row = traceRows(csv)[s.steps];
  const kept = ['sim_clock', 'ball_x', 'ball_y', 'ball_angle'];
  for (const name of pending ? kept : [...kept, 'vxo', 'vyo', 'vthetao', 'flight_time']) {
    assert.equal(Number(s[name].toPrecision(9)), row[name], `${what}: ${name}`);
  }
  assert.equal(s.ball_phase, row.phase, `${what}: the phase`);
  assert.equal(Number(r.ball_x.toPrecision(9)), row.ball_x, `${what}: the panel's x`);
  assert.equal(r.sim_clock, s.sim_clock, `${what}: the panel's clock`);
  return s;
}

test('three steps while the context is lost, then the context back', async () => {
  const page = await openPage(browser);
  await page.frames(100);
  const before = await page.state();
  await setContextLost(page, true);
  for (let i = 0; i < 3; ++i) await panel.click(page, 'panel-step');
  const lost = await expectOneRun(page, 'while lost');
  assert.equal(lost.steps, before.steps + 3);
  await setContextLost(page, false);
  const back = await expectOneRun(page, 'once back');
  // Held by the steps: the redraw of the context given back takes none.
  assert.equal(back.steps, lost.steps);
  assert.ok(back.frames > lost.frames, 'the canvas was not drawn again');
  await page.close();
});

test('a relaunch and a run while the context is lost, then the context back',
     async () => {
  const page = await openPage(browser);
  await page.frames(100);
  await setContextLost(page, true);
  await panel.click(page, 'panel-relaunch');
  await panel.click(page, 'panel-run');
  // Running with nothing to draw on takes no step.
  await page.animationFrames(20);
  await panel.click(page, 'panel-run');
  const lost = await expectOneRun(page, 'while lost', true);
  assert.deepEqual(await page.tab.evaluate(() => window.quindarvexPanel.events()),
                   ['@203:keep-original']);
  await setContextLost(page, false);
  await expectOneRun(page, 'once back', true);
  await panel.click(page, 'panel-run');
  await page.waitForState((s) => s.steps > lost.steps + 20, 'no steps once back');
  await panel.click(page, 'panel-run');
  await expectOneRun(page, 'after running on');
  await page.close();
});
