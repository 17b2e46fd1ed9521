// The pinned run: after each relaunch its ghost replays it from its own
// launch, its record the trace tool's row of the pinned run k steps after
// that launch and drawn there, and the panel says how the two are aligned.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { launchBrowser, openPage } from './browser.mjs';
import { panel, traceOutput, traceRows } from './panel_fixture.mjs';
import { impactStep, midContactStep, takeOffStep } from './reference_run.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser?.close());

// Where the frame puts a ball (scene units), from a trace row: the floor's
// scale along it and across it, the launch point and the floor.
function sceneBall(row, radiusRatio) {
  const radius = 0.0075 * radiusRatio * 13.333333;
  return { centre: [row.ball_x * 0.1 - 0.4, row.ball_y * 0.01 + radius - 1.0, 0], radius };
}

// A scene point through the page's projection, in canvas pixels from the
// top left (pixel centres at .5).
function project(p, [x, y, z], size) {
  const cx = p[0] * x + p[4] * y + p[8] * z + p[12];
  const cy = p[1] * x + p[5] * y + p[9] * z + p[13];
  const w = p[3] * x + p[7] * y + p[11] * z + p[15];
  return { x: (cx / w + 1) / 2 * size.width, y: (1 - cy / w) / 2 * size.height };
}

// The centroid of the disc that a sphere covers in the picture: its outline
// is the circle where the lines of sight from the eye touch it, projected.
// A sphere off the line of sight covers a disc whose centroid lies a little
// beyond its centre's projection.
const eye = [0, 0, 2.577];
function discCentroid(projection, { centre, radius }, size) {
  const to = eye.map((e, i) => e - centre[i]);
  const d = Math.hypot(...to);
  const u = to.map((v) => v / d);
  const q = centre.map((c, i) => c + radius * radius / d * u[i]);
  const rho = radius * Math.sqrt(1 - (radius / d) ** 2);
  // Two directions across u.
  const a = [u[1], -u[0], 0].map((v, _, w) => v / Math.hypot(...w));
  const b = [u[1] * a[2] - u[2] * a[1], u[2] * a[0] - u[0] * a[2], u[0] * a[1] - u[1] * a[0]];
  const outline = Array.from({ length: 720 }, (_, i) => {
    const t = 2 * Math.PI * i / 720;
    return project(projection, q.map((v, j) =>
      v + rho * (Math.cos(t) * a[j] + Math.sin(t) * b[j])), size);
  });
  let area = 0, sx = 0, sy = 0;
  outline.forEach((p, i) => {
    const n = outline[(i + 1) % outline.length];
    const cross = p.x * n.y - n.x * p.y;
    area += cross;
    sx += (p.x + n.x) * cross;
    sy += (p.y + n.y) * cross;
  });
  return { x: sx / (3 * area), y: sy / (3 * area) };
}

// The centroid of the pixels that two pictures of the same frame, with and
// without the ghost, differ in.
function ghostCentre(withGhost, without) {
  let sx = 0, sy = 0, n = 0;
  for (let y = 0; y < withGhost.height; ++y) {
    for (let x = 0; x < withGhost.width; ++x) {
      const i = (y * withGhost.width + x) * 3;
      if (withGhost.data[i] !== without.data[i] ||
          withGhost.data[i + 1] !== without.data[i + 1] ||
          withGhost.data[i + 2] !== without.data[i + 2]) {
        sx += x + 0.5;
        sy += y + 0.5;
        ++n;
      }
    }
  }
  return n === 0 ? null : { x: sx / n, y: sy / n, pixels: n };
}

const frames = (page, n) => page.frames(n);

// The ghost's record, as the page reads it to draw the ghost.
const ghostRecord = (page) => page.tab.evaluate(
  () => quindarvexCore.createCore(window.quindarvex.module).ghost());

// The ghost's record against a trace row, float for float: at the
// start-up speed a step moves the ball by less than a pixel, so a ghost
// one step behind is told only by the floats. (The row's "%.9g" names one
// float exactly; a zero is a zero whatever its sign.)
function assertGhostAt(g, k, row) {
  const float = (v) => Math.fround(v) + 0;
  const pose = { steps: g.steps, ball_x: g.ball_x + 0, ball_y: g.ball_y + 0, angle: g.angle + 0 };
  assert.deepEqual(pose, { steps: k, ball_x: float(row.ball_x), ball_y: float(row.ball_y),
                           angle: float(row.ball_angle) }, `ghost step ${k}`);
}

// A menu choice that takes no step: the frame drawn as the menu closes
// shows the pose held.
async function choose(page, labels) {
  await page.tab.evaluate(() => window.quindarvex.setStepsPerFrame(0));
  await page.choose(labels);
  await page.tab.evaluate(() => window.quindarvex.setStepsPerFrame(1));
}

describe('the ghost of a pinned run', () => {
  // The pinned run: its choices (menu labels at steps), its length when
  // pinned; then the live run's relaunch, and the steps after it at which
  // the ghost is looked at: flight, the pinned run's contact (two steps in,
  // one past its middle), just after its take-off and the next flight.
  const cases = [
    { name: 'the reference ball, against half its spin',
      pinned: [], pinnedSteps: 400, events: [], radius: 1,
      relaunch: ['Change_Theta_o', 'decrease  50%'],
      ks: [0, 1, 150, impactStep + 2, midContactStep + 1, takeOffStep + 1, 2600] },
    { name: 'a tripled vxo with a larger ball, against the reference',
      pinned: [{ at: 30, choose: ['Change_Vxo', 'increase  200%'] },
               { at: 30, choose: ['demo keep modified data from now'] },
               { at: 30, choose: ['Change_radius', 'increase  100%'] }],
      pinnedSteps: 200, events: ['@30:vxo=7', '@30:keep-modified', '@30:radius=6'],
      radius: 2, relaunch: ['demo keep original data'],
      ks: [0, 5, 1000, 2331, 2338, 2400] },
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const page = await openPage(browser);
      await page.tab.evaluate(() => window.quindarvex.setStepsPerFrame(1));
      // The first frame took the window's two steps.
      let steps = (await page.state()).steps;
      for (const { at, choose: labels } of c.pinned) {
        await frames(page, at - 1 - steps);
        steps = at - 1;
        await choose(page, labels);
      }
      await frames(page, c.pinnedSteps - steps);
      await panel.click(page, 'panel-pin');
      const pinnedLink = await page.tab.evaluate(
        () => quindarvexCore.createCore(window.quindarvex.module).pinnedLink());
      assert.equal(pinnedLink, `steps=${c.pinnedSteps}` +
                   (c.events.length ? '&events=' + c.events.join(',') : ''));
      // No ghost before the relaunch.
      assert.match(await page.tab.evaluate(
        () => document.getElementById('panel-pinned').textContent), /next relaunch/);

      await frames(page, 50);
      await choose(page, c.relaunch);
      const launch = c.events.length
        ? Number(/^@(\d+):/.exec(c.events.at(-1))[1]) - 1 : 0;
      const rows = traceRows(traceOutput(
        `quindarvex-trace --steps ${launch + c.ks.at(-1)} ${c.events.join(' ')}`.trim()));
      const projection = await page.tab.evaluate(
        () => Array.from(window.quindarvex.debug.view().projection));
      assert.match(await page.tab.evaluate(
        () => document.getElementById('panel-pinned').textContent), /one step for each step/);

      let k = 0;
      for (const target of c.ks) {
        await frames(page, target - k);
        k = target;
        const withGhost = await page.canvasPicture();
        await page.tab.click('#panel-ghost');
        const without = await page.canvasPicture();
        await page.tab.click('#panel-ghost');
        const drawn = ghostCentre(withGhost, without);
        assert.ok(drawn && drawn.pixels > 200, `k ${k}: no ghost drawn`);
        // Row `launch` is the pose before the pinned run's launch, which
        // its first step leaves.
        const row = k === 0 ? rows[launch] ?? { ball_x: 0, ball_y: 0, ball_angle: 0 }
                            : rows[launch + k];
        assertGhostAt(await ghostRecord(page), k, row);
        const expected = discCentroid(projection, sceneBall(row, c.radius),
                                      { width: withGhost.width, height: withGhost.height });
        assert.ok(Math.abs(drawn.x - expected.x) <= 1 && Math.abs(drawn.y - expected.y) <= 1,
                  `k ${k}: the ghost at ${JSON.stringify(drawn)}, its trace row at ` +
                  JSON.stringify(expected));
      }
      await page.close();
    });
  }

  // Each relaunch starts the ghost again at the pinned run's launch: a
  // menu choice, then the panel's Relaunch, which makes it again.
  test('the second relaunch starts the ghost again', async () => {
    const page = await openPage(browser);
    await page.tab.evaluate(() => window.quindarvex.setStepsPerFrame(1));
    await frames(page, 400 - (await page.state()).steps);
    await panel.click(page, 'panel-pin');
    const ks = [1, 150, impactStep + 2];
    const rows = traceRows(traceOutput(`quindarvex-trace --steps ${ks.at(-1)}`));
    const relaunches = [
      ['the menu\'s half spin', () => choose(page, ['Change_Theta_o', 'decrease  50%'])],
      ['the panel\'s Relaunch', async () => {
        await page.tab.evaluate(() => window.quindarvex.setStepsPerFrame(0));
        await panel.click(page, 'panel-relaunch');
        await page.tab.evaluate(() => window.quindarvex.setStepsPerFrame(1));
      }],
    ];
    for (const [what, relaunch] of relaunches) {
      await relaunch();
      assert.equal((await ghostRecord(page)).steps, 0, `${what}: the ghost's steps`);
      const launched = (await page.state()).steps;
      let k = 0;
      for (const target of ks) {
        await frames(page, target - k);
        k = target;
        assert.equal((await page.state()).steps, launched + k, what);
        assertGhostAt(await ghostRecord(page), k, rows[k]);
      }
    }
    await page.close();
  });

  test('with another speed the panel says that the two are aligned by time', async () => {
    const page = await openPage(browser);
    await page.tab.evaluate(() => window.quindarvex.setStepsPerFrame(1));
    await frames(page, 100);
    await panel.click(page, 'panel-pin');
    await page.choose(['Change_speed', 'super fastest']);
    const text = await page.tab.evaluate(
      () => document.getElementById('panel-pinned').textContent);
    assert.match(text, /aligned by the time since each run's relaunch/);
    await frames(page, 300);
    const g = await page.tab.evaluate(
      () => quindarvexCore.createCore(window.quindarvex.module).ghost());
    assert.equal(g.shown, 1);
    assert.equal(g.by_time, 1);
    // The ghost's time is the live run's to within one of its own steps.
    assert.ok(g.time <= g.live_time && g.live_time - g.time < 0.0035,
              JSON.stringify(g));
    await page.close();
  });
});
