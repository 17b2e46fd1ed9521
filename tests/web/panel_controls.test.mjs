// The teaching panel's figures and controls: every readout equals, to its
// printed digits, what the native trace tool gives for the same step; pause
// at each bounce stops on the impact step, Step takes exactly one step, one
// step every 20 frames shows each of the fifteen contact steps, real time
// keeps the simulated clock with the wall clock, the charts draw and grow,
// and the panel's shortcuts work only while the panel has the focus.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launchBrowser, openPage } from './browser.mjs';
import { decodePng } from './pictures.mjs';
import {
  frames, fromEnglish, panel, traceOutput, traceRows, waitHeld,
} from './panel_fixture.mjs';
import { bounceSteps, impactStep, takeOffStep } from './reference_run.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser?.close());

const f32 = Math.fround;
const referenceRadius = f32(0.0075);
const referenceGravity = f32(9.81);

// What each readout should read after step n, from the tool's rows: the
// figures of the moment that the step draws (the flight at the time the
// step began, the release at a take-off), the clock and phase after it.
function expectedFlightReadouts(rows, n, { radius = referenceRadius,
                                           gravity = referenceGravity } = {}) {
  const row = rows[n];
  const last = rows[n - 1];
  let vx, vy, omega, height;
  if (last.phase === 1 && row.phase === 1) {  // a flight step
    const t = last.flight_time;
    vx = row.vxo; omega = row.vthetao;
    vy = row.vyo - gravity * t;
    height = row.vyo * t - gravity * 0.5 * t * t;
  } else if (last.phase === 1) {  // the impact step: still the flight
    const t = last.flight_time;
    vx = last.vxo; omega = last.vthetao;
    vy = last.vyo - gravity * t;
    height = last.vyo * t - gravity * 0.5 * t * t;
  } else {  // the take-off step: the release
    vx = row.vxo; vy = row.vyo; omega = row.vthetao; height = 0;
  }
  assert.ok(Math.abs(height - row.ball_y) <= 1e-6 * Math.max(1, Math.abs(height)));
  const rOmega = radius * omega;
  const horizontal = 0.5 * vx * vx;
  const spin = 0.5 * 0.4 * rOmega * rOmega;
  const vertical = 0.5 * vy * vy + gravity * height;
  return {
    vx: [vx, 3], vy: [vy, 3], omega: [omega, 2], r_omega: [rOmega, 3],
    horizontal: [horizontal, 3], spin: [spin, 3], grip: [0, 3],
    vertical: [vertical, 3], squeeze: [0, 3],
    // The sum to two decimals, which the model's float rounding (some
    // 3e-5 J/kg) never flickers in a lesson; the share along the floor to
    // four, which shows 0.8125.
    total: [horizontal + spin + vertical, 2],
    x: [row.ball_x, 3], along: [horizontal + spin, 4], across: [vertical, 3],
    sim_clock: [row.sim_clock, 4], steps: [n, 0],
    phase: row.phase === 2 ? 'contact' : 'flight',
  };
}

// Each printed figure within half a unit of its last digit of the value.
function expectPrinted(printed, expected, what) {
  for (const [name, want] of Object.entries(expected)) {
    if (typeof want === 'string') {
      assert.equal(printed[name], want, `${what}: ${name}`);
      continue;
    }
    const [value, digits] = want;
    assert.match(printed[name], /^-?\d{1,3}(,\d{3})*(\.\d+)?$/, `${what}: ${name}`);
    assert.equal(printed[name].split('.')[1]?.length ?? 0, digits, `${what}: ${name} digits`);
    const error = Math.abs(fromEnglish(printed[name]) - value);
    assert.ok(error <= 0.5 * 10 ** -digits * (1 + 1e-9) + 1e-12 * Math.abs(value),
              `${what}: ${name} printed ${printed[name]}, the trace gives ${value}`);
  }
}

test('each readout equals the trace tool\'s value at the same step', async () => {
  const page = await openPage(browser);
  await panel.setCheck(page, 'panel-bounce', true);
  const checks = [];
  // A flight step, the impact step, the contact steps, the take-off step.
  await frames(page, 499);
  checks.push({ step: 1000, printed: await panel.printed(page) });
  // Exposures take the panel's steps too, and it stops them at the impact.
  await frames(page, 700);
  await waitHeld(page, 'the first impact');
  checks.push({ step: impactStep, printed: await panel.printed(page) });
  const contact = [];
  for (let step = impactStep + 1; step < takeOffStep; ++step) {
    await panel.click(page, 'panel-step');
    contact.push({ step, printed: await panel.printed(page) });
  }
  await panel.click(page, 'panel-step');
  checks.push({ step: takeOffStep, printed: await panel.printed(page) });
  await panel.click(page, 'panel-step');
  checks.push({ step: takeOffStep + 1, printed: await panel.printed(page) });
  const rows = traceRows(traceOutput(await panel.command(page)));
  for (const c of checks) {
    expectPrinted(c.printed, expectedFlightReadouts(rows, c.step), `step ${c.step}`);
    assert.equal(c.printed.bounces, c.step >= impactStep ? '1' : '0');
    assert.equal(c.printed.speed, 'demo speed (\u0394t 0.0035 s)');
    assert.equal(c.printed.keep, 'demo keep original data');
  }
  // In contact: the clock and phase of the trace, and nothing lost: the
  // energies, spring energies included, add up to the launch's.
  for (const c of contact) {
    const row = rows[c.step];
    expectPrinted(c.printed, { sim_clock: [row.sim_clock, 4], phase: 'contact',
                               total: [801.75, 2] }, `step ${c.step}`);
    const parts = ['horizontal', 'spin', 'grip', 'vertical', 'squeeze']
                      .reduce((sum, name) => sum + Number(c.printed[name]), 0);
    assert.ok(Math.abs(parts - 801.75) <= 0.003, `step ${c.step}: parts add to ${parts}`);
  }
  // Near a quarter period the grip holds the energy along the floor.
  assert.ok(contact.some((c) => Number(c.printed.grip) > 1.7));
  await page.close();
});

test('readouts follow the parameters and settings that the menus choose', async () => {
  const page = await openPage(browser);
  await page.choose(['demo keep modified data from now']);
  await page.choose(['Change_radius', 'increase  100%']);
  await page.choose(['Change_gravity', 'decrease  50%']);
  await page.choose(['Change_speed', 'fast']);
  await frames(page, 300);
  const printed = await panel.printed(page);
  const rows = traceRows(traceOutput(await panel.command(page)));
  const n = (await page.state()).steps;
  expectPrinted(printed, expectedFlightReadouts(rows, n, {
    radius: f32(2 * referenceRadius), gravity: f32(f32(0.5) * referenceGravity),
  }), `step ${n}`);
  assert.equal(printed.speed, 'fast (\u0394t 0.00525 s)');
  assert.equal(printed.keep, 'demo keep modified data from now');
  assert.equal(printed.r_omega, '5.000');
  await page.close();
});

test('pause at each bounce stops on the impact step; Step takes one step', async () => {
  const rowsOf = async (page) => traceRows(traceOutput(await panel.command(page)));
  // From an even and an odd step: the impact first or second in its frame.
  for (const stepsFirst of [0, 1]) {
    const page = await openPage(browser);
    await panel.setCheck(page, 'panel-bounce', true);
    for (let i = 0; i < stepsFirst; ++i) await panel.click(page, 'panel-step');
    for (const bounce of [1, 2]) {
      await panel.click(page, 'panel-run');
      // Most of the way in frames drawn at once, the rest as the animation
      // runs.
      await frames(page, 1150);
      const s = await waitHeld(page, `impact ${bounce}`);
      const impact = impactStep + (bounce - 1) * bounceSteps;
      assert.equal(s.steps, impact);
      assert.equal(s.ball_phase, 2);
      const rows = await rowsOf(page);
      assert.equal(rows[impact - 1].phase, 1);
      assert.equal(rows[impact].phase, 2);
      assert.equal(s.sim_clock, f32(rows[impact].sim_clock));
      assert.equal(s.ball_y, f32(rows[impact].ball_y));
      // Held: the page's redraws take no step.
      await frames(page, 5);
      await page.resizeViewport(740, 740);
      assert.equal((await page.state()).steps, impact);
    }
    for (let i = 1; i <= 3; ++i) {
      const before = (await page.state()).steps;
      await panel.click(page, 'panel-step');
      const s = await page.state();
      assert.equal(s.steps, before + 1);
      assert.equal(s.running, false);
      const rows = await rowsOf(page);
      assert.equal(s.sim_clock, f32(rows[s.steps].sim_clock));
      assert.equal(s.contact_time, rows[s.steps].contact_time);
    }
    await page.close();
  }
});

test('one step every 20 frames shows all 15 contact steps', async () => {
  const page = await openPage(browser);
  await panel.setCheck(page, 'panel-bounce', true);
  await frames(page, 1200);
  await waitHeld(page, 'the first impact');
  await panel.setPace(page, '1/20');
  // Running, with 360 frames drawn at once besides the animation's own:
  // every frame drawn counts, whoever asks for it.
  await page.tab.evaluate(() => {
    window.seen = [];
    window.quindarvex.onFrame((s) => window.seen.push([s.steps, s.ball_phase]));
  });
  await panel.click(page, 'panel-run');
  const seen = await page.tab.evaluate(() => {
    for (let i = 0; i < 360; ++i) window.quindarvex.debug.frame();
    return window.seen;
  });
  assert.ok(seen.at(-1)[0] > takeOffStep, `only ${seen.at(-1)[0]} steps`);
  const framesAt = new Map();
  for (const [steps, phase] of seen) {
    if (steps > impactStep && steps < takeOffStep) assert.equal(phase, 2);
    framesAt.set(steps, (framesAt.get(steps) ?? 0) + 1);
  }
  for (let step = impactStep + 1; step <= takeOffStep; ++step) {
    assert.equal(framesAt.get(step), 20, `frames showing step ${step}`);
  }
  await page.close();
});

test('real time keeps the simulated clock with the wall clock', async () => {
  const page = await openPage(browser);
  await panel.setPace(page, 'real');
  await page.tab.evaluate(() => {
    window.frameTimes = [];
    window.quindarvex.onFrame((s) => window.frameTimes.push([performance.now(), s.sim_clock]));
  });
  await panel.click(page, 'panel-run');
  await new Promise((resolve) => setTimeout(resolve, 3000));
  await panel.click(page, 'panel-run');
  const times = await page.tab.evaluate(() => window.frameTimes);
  assert.ok(times.length > 10, `only ${times.length} frames`);
  // From the third running frame on: the wall-clock time between frames,
  // a pause of more than a quarter second counting as a quarter second.
  const from = 2;
  let wall = 0;
  for (let i = from + 1; i < times.length; ++i) {
    wall += Math.min((times[i][0] - times[i - 1][0]) / 1000, 0.25);
  }
  const simulated = times.at(-1)[1] - times[from][1];
  assert.ok(wall > 1.5, `${wall} s of frames`);
  assert.ok(Math.abs(simulated - wall) < 0.03 * wall + 2 * 0.0035,
            `${simulated} s simulated in ${wall} s`);
  await page.close();
});

test('the charts draw and grow as the run goes on', async () => {
  const page = await openPage(browser);
  // The pixels of a series' colour in each chart, and the samples charted.
  const look = async () => {
    const { urls, counts } = await page.tab.evaluate(() => {
      window.quindarvexPanel.drawCharts();
      return {
        urls: [...document.querySelectorAll('#panel .chart canvas')]
                  .map((c) => c.toDataURL('image/png')),
        counts: window.quindarvexPanel.charts(),
      };
    });
    const pictures = urls.map((url) => decodePng(Buffer.from(url.split(',')[1], 'base64')));
    const drawn = pictures.map((picture) => {
      const d = picture.data;
      let coloured = 0;
      for (let i = 0; i < d.length; i += 3) {
        if (Math.max(d[i], d[i + 1], d[i + 2]) - Math.min(d[i], d[i + 1], d[i + 2]) > 80) {
          ++coloured;
        }
      }
      return coloured;
    });
    return { drawn, counts, pictures };
  };
  await frames(page, 200);
  const early = await look();
  assert.equal(early.drawn.length, 4);
  for (const [i, pixels] of early.drawn.entries()) {
    assert.ok(pixels > 20, `chart ${i} shows no series`);
  }
  await page.choose(['Change_speed', 'super fastest']);
  await frames(page, 400);
  const later = await look();
  assert.ok(later.counts.samples > early.counts.samples);
  assert.ok(later.counts.takeOffs > early.counts.takeOffs, 'no take-off charted');
  // Every chart drawn again with the new samples; the take-offs as more
  // points.
  for (const i of [0, 1, 2, 3]) {
    assert.ok(!later.pictures[i].data.equals(early.pictures[i].data),
              `chart ${i} was not drawn again`);
  }
  assert.ok(later.drawn[2] > early.drawn[2], 'no more take-off points');
  await page.close();
});

test('the panel\'s shortcuts work only while the panel has the focus', async () => {
  const page = await openPage(browser);
  // On the canvas every key is the animation's: "s" and "p" flip its
  // toggle as any key does (the first press leaves it stopped).
  await page.focusCanvas();
  await page.press('s');
  let s = await page.state();
  assert.equal(s.steps, 2);
  assert.equal(s.running, false);
  await page.press('p');
  s = await page.waitForState((x) => x.running && x.steps > 4, 'the keys started it');
  await page.press('p');
  await page.waitForState((x) => !x.running, 'the key stopped it');
  assert.equal(await page.tab.evaluate(() => document.getElementById('panel-bounce').checked), false);

  // In the panel: "s" steps once, "b" and "k" tick their boxes, "m" takes
  // the next pace.
  await page.tab.focus('#panel-step');
  const before = (await page.state()).steps;
  await page.press('s');
  assert.equal((await page.state()).steps, before + 1);
  await page.press('b');
  await page.press('k');
  await page.press('m');
  const boxes = await page.tab.evaluate(() => [
    document.getElementById('panel-bounce').checked,
    document.getElementById('panel-follow').checked,
    document.getElementById('panel-pace').value]);
  assert.deepEqual(boxes, [true, true, '1/1']);
  await page.press('p');
  await page.waitForState((x) => x.running, 'the panel started it');
  await page.press('p');
  await page.waitForState((x) => !x.running, 'the panel stopped it');
  await page.close();
});
