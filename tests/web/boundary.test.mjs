// What crosses between the page's WebAssembly module and its scripts, read
// under node by the page's own reader (web/core.js), with no browser:
// - each record filled by C++ with values of its own, field by field, read
//   back by name: a field read at the wrong offset, as the wrong type or
//   with the wrong count reads another field's value;
// - the page's module driven to known steps, its records read by name
//   against the native trace tool's rows and the core's fixed scene.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import path from 'node:path';
import { before, describe, test } from 'node:test';

import { buildDir, repoRoot, webBuildDir } from './browser.mjs';
import { impactStep, midContactStep, takeOffStep } from './reference_run.mjs';

const require = createRequire(import.meta.url);
const { createCore, recordReader } = require(path.join(repoRoot, 'web', 'core.js'));
// A module of the web build, by its folder there (the page's in web/, the
// tests' own in tests/web/).
const loadModule = (...where) => require(path.join(webBuildDir, ...where))();

// Element i of a field whose values start at `base`, as the C++ side fills it.
const run = (base, count) => Array.from({ length: count }, (_, i) => base + 0.125 * i);
const letters = (k) => Array.from({ length: 128 }, (_, i) => 65 + (i + k) % 26);
const textRun = (k) => ({ x: 100 + k, y: 200 + k, font_kind: 300 + k,
                          length: 400 + k, text: letters(k) });

// Typed arrays as plain arrays, for comparing with the values above.
function plain(value) {
  if (ArrayBuffer.isView(value)) return Array.from(value);
  if (Array.isArray(value)) return value.map(plain);
  if (value !== null && typeof value === 'object') {
    return Object.fromEntries(Object.entries(value).map(([k, v]) => [k, plain(v)]));
  }
  return value;
}

const expected = {
  text_run: textRun(0),
  frame: {
    passes: [{ radius: 0.5, modelview: run(10, 16) },
             { radius: 1.5, modelview: run(30, 16) }],
    run_count: 7,
    runs: Array.from({ length: 16 }, (_, k) => textRun(k)),
  },
  mesh: { vertex_count: 11, positions: 0x1004, normals: 0x2008,
          triangle_strip_length: 22, triangle_strips: 0x300c,
          line_strip_length: 33, line_strips: 0x4010,
          line_loop_length: 44, line_loops: 0x5014 },
  view: { projection: run(1, 16), floor_offset: run(5, 3), light_position: run(7, 4) },
  scene: {
    floor_material: run(1, 4), ball_material: run(2, 4), text_colour: run(3, 3),
    floor_quads: [0, 1].map((q) => ({
      normal: run(10 + 10 * q, 3),
      corners: [0, 1, 2, 3].map((c) => run(11 + 10 * q + c, 3)),
    })),
  },
  state: { frames: 1.5, steps: 2.5, idle_toggle: 3, sim_clock: 4.5, ball_phase: 5,
           ball_x: 6.5, ball_y: 7.5, ball_angle: 8.5, vxo: 9.5, vyo: 10.5,
           vthetao: 11.5, flight_time: 12.5, contact_time: 13.5, keep_mode: 14,
           flight_dt: 15.5, param_ratio: run(16, 8) },
  readouts: { vx: 1.5, vy: 2.5, omega: 3.5, r_omega: 4.5, height: 5.5,
              horizontal: 6.5, spin: 7.5, vertical: 8.5, grip: 9.5, squeeze: 10.5,
              total: 11.5, along: 12.5, across: 13.5, phase: 14, sim_clock: 15.5,
              flight_dt: 16.5, bounces: 17, steps: 18.5, keep_mode: 19,
              ball_x: 20.5, ball_y: 21.5, ball_angle: 22.5 },
  take_off: { bounce: 1, sim_clock: 2.5, vx: 3.5, r_omega: 4.5 },
  overlay_line: { from: run(1, 2), to: run(2, 2), width: 3.5, colour: run(4, 3) },
  overlay_rect: { corner: run(1, 2), size: run(2, 2), colour: run(3, 4) },
  overlay_text: { colour: run(1, 3), run: textRun(5) },
  overlay: {
    line_count: 1, lines: 0x1004, rect_count: 2, rects: 0x2008, text_count: 3,
    texts: 0x300c, trail_count: 4, trail: 0x4010, trail_colour: run(5, 3), caption: 6,
    inset_shown: 7, pixels_per_metre: 8.5, metres_per_10_px: 9.5, stretch: 10.5,
    compression: 11.5, slide: 12.5, along_force: 13.5, across_force: 14.5,
    anchor: run(15, 2), contact_point: run(16, 2), slide_arrow: 17.5, along_arrow: 18.5,
    across_arrow: 19.5, inset_corner: run(20, 2), inset_size: run(21, 2),
    vectors_shown: 22, centre: run(23, 2), velocity_tip: run(24, 2),
    pixel_velocity: run(25, 2), spin_turn: 26, spin_tail: run(27, 2), spin_tip: run(28, 2),
  },
  ghost: { pinned: 1, shown: 2, by_time: 3, phase: 4, centre: run(5.5, 3), angle: 6.5,
           radius: 7.5, steps: 8.5, time: 9.5, live_time: 10.5, ball_x: 11.5,
           ball_y: 12.5, pinned_steps: 13.5, launch_steps: 14.5,
           modelview: run(15.5, 16) },
  timeline: { last_step: 1.5, step_shown: 2.5, camera_shift: 3.5, cached_states: 4 },
};

describe('every record read by name', () => {
  let module;
  let layout;
  before(async () => {
    module = await loadModule('tests', 'web', 'quindarvex-boundary-sentinels.js');
    layout = JSON.parse(module.UTF8ToString(module._sentinel_layout()));
  });

  test('the table names every record that crosses', () => {
    // Passes and floor quads cross inside frames and scenes.
    assert.deepEqual(Object.keys(layout.records).sort(),
                     [...Object.keys(expected), 'pass', 'floor_quad'].sort());
  });

  for (const [name, values] of Object.entries(expected)) {
    test(name, () => {
      const { read } = recordReader(module, layout);
      const text = module.lengthBytesUTF8(name) + 1;
      const p = module._malloc(text);
      module.stringToUTF8(name, p, text);
      const record = read(name, module._sentinel_record(p));
      module._free(p);
      assert.deepEqual(plain(record), values);
    });
  }
});

// The native tool's row of a step, by column name.
function traceRow(steps, events = []) {
  const lines = execFileSync(path.join(buildDir, 'quindarvex-trace'),
                             ['--steps', String(steps), ...events])
    .toString().trimEnd().split('\n');
  const names = lines[0].split(',');
  const fields = lines.at(-1).split(',');
  return Object.fromEntries(names.map((n, i) => [n, Number(fields[i])]));
}

describe('the page\'s module at known steps', () => {
  let core;
  before(async () => {
    core = createCore(await loadModule('web', 'quindarvex-module.js'));
  });

  // Steps of the reference run and of a run with choices: flight, the
  // impact, mid-contact, the take-off, the second flight.
  const cases = [
    { steps: 1, events: [] },
    { steps: impactStep, events: [] },
    { steps: midContactStep, events: [] },
    { steps: takeOffStep, events: [] },
    { steps: 3000, events: ['@1:vthetao=1', '@900:speed=5', '@900:keep-modified'] },
  ];
  for (const { steps, events } of cases) {
    test(`the state after step ${steps} ${events.join(' ')}`, () => {
      core.start();
      let done = 0;
      for (const event of events) {
        const at = Number(/^@(\d+):/.exec(event)[1]);
        core.steps(at - 1 - done);
        done = at - 1;
        assert.ok(core.chooseEvent(event), event);
      }
      core.steps(steps - done);
      const row = traceRow(steps, events);
      const s = core.state();
      assert.equal(s.steps, steps);
      for (const name of ['sim_clock', 'ball_x', 'ball_y', 'ball_angle', 'vxo', 'vyo',
                          'vthetao', 'flight_time', 'contact_time']) {
        // The tool prints floats to nine digits, doubles to seventeen.
        assert.equal(Number(s[name].toPrecision(name === 'contact_time' ? 17 : 9)),
                     row[name], name);
      }
      assert.equal(s.ball_phase, row.phase);
      const r = core.readouts();
      assert.equal(r.steps, steps);
      assert.equal(r.phase, row.phase);
      assert.equal(r.ball_x, s.ball_x);
      assert.equal(r.keep_mode, events.includes('@900:keep-modified')
        ? core.enums.keep_mode.modified : core.enums.keep_mode.original);
      assert.equal(core.command(),
                   ['quindarvex-trace', '--steps', steps, ...events].join(' '));
    });
  }

  test('the take-offs: the launch, then the release of each bounce', () => {
    core.start();
    core.steps(takeOffStep);
    const [launch, first] = core.takeOffs(0);
    assert.deepEqual({ ...launch }, { bounce: 0, sim_clock: 0, vx: 1, r_omega: 2.500000020414589 });
    const row = traceRow(takeOffStep);
    assert.equal(first.bounce, 1);
    assert.equal(Number(first.vx.toPrecision(9)), row.vxo);
    assert.equal(Number(first.sim_clock.toPrecision(9)), row.sim_clock);
  });

  test('a frame: two passes, and the intro screen then the HUD', () => {
    core.start();
    const intro = core.nextFrame(2);
    assert.equal(intro.passes.length, 2);
    assert.equal(intro.passes[0].radius, intro.passes[1].radius);
    assert.ok(Math.abs(intro.passes[0].radius - 0.1) < 1e-6);
    // The second pass's translation: the ball's centre, one step further.
    assert.notEqual(intro.passes[0].modelview[13], intro.passes[1].modelview[13]);
    assert.deepEqual(intro.text.map((t) => Buffer.from(t.bytes).toString()),
                     ['   QUINDARVEX ANIMATION TUITORIAL',
                      'HIT Return key TWO times to Activate',
                      'Use Right click during Animation to change data',
                      '(C) The Quindarvex developers. Free for every classroom.']);
    assert.deepEqual(intro.text.map((t) => t.font),
                     [1, 1, 1, 2].map((k) => (k === 1 ? core.enums.font_kind.helvetica_18
                                                      : core.enums.font_kind.fixed_8_by_13)));
    const hud = core.nextFrame(2);
    assert.equal(hud.text.length, 8);
    assert.deepEqual(hud.text.map((t) => [t.x, t.y]),
                     Array.from({ length: 8 }, (_, i) => [210, 100 - 10 * i]));
  });

  test('the scene and the view: the window\'s light, and moved along the floor', () => {
    const scene = core.scene();
    assert.deepEqual(Array.from(scene.ball_material), [1, 0.5, 0, 0.5]);
    assert.deepEqual(Array.from(scene.text_colour), [128, 0, 255]);
    assert.deepEqual(plain(scene.floor_quads[1].corners),
                     [[-1, -1, 1], [1, -1, 1], [1, -1, Math.fround(-0.15)],
                      [-1, -1, Math.fround(-0.15)]]);
    const still = core.view(0);
    assert.deepEqual(Array.from(still.light_position), [0.5, 0.75, 1.5, 1]);
    assert.deepEqual(Array.from(still.floor_offset), [0, 0, 0]);
    const moved = core.view(0.25);
    assert.deepEqual(Array.from(moved.light_position), [0.75, 0.75, 1.5, 1]);
    assert.deepEqual(Array.from(moved.floor_offset), [0.25, 0, 0]);
    // Up as well: the light rises with the camera, the floor stays.
    const risen = core.view(0.25, 2);
    assert.deepEqual(Array.from(risen.light_position), [0.75, 2.75, 1.5, 1]);
    assert.deepEqual(Array.from(risen.floor_offset), [0.25, 0, 0]);
    assert.notDeepEqual(Array.from(risen.projection), Array.from(moved.projection));
  });

  test('the overlay: nothing with every option off, the inset at a contact step', () => {
    core.start();
    core.steps(midContactStep - 1);
    core.setOverlays({});
    const none = core.overlay(750, 750);
    assert.deepEqual([none.line_count, none.rect_count, none.text_count, none.trail_count,
                      none.inset_shown, none.caption], [0, 0, 0, 0, 0, 0]);
    core.setOverlays({ inset: true });
    const o = core.overlay(750, 750);
    core.setOverlays({});
    assert.equal(o.inset_shown, 1);
    assert.equal(o.metres_per_10_px, 5e-8);
    assert.equal(o.pixels_per_metre, 10 / 5e-8);
    assert.equal(o.lines.length, o.line_count);
    assert.ok(o.lines.every((l) => l.width > 0 && l.colour.length === 3 && l.from.length === 2));
    assert.equal(o.rects.length, o.rect_count);
    assert.ok(o.rects.every((r) => r.colour.length === 4 && r.size[0] > 0));
    const texts = o.texts.map((t) => Buffer.from(t.bytes).toString('latin1'));
    assert.ok(texts.includes('the contact magnified'), texts.join('|'));
    assert.ok(texts.includes('squeeze, grip: 10 px = 50 nm'), texts.join('|'));
    assert.ok(Math.abs(o.contact_point[0] - o.anchor[0] - o.stretch * o.pixels_per_metre) < 1e-3);
  });

  test('a mesh: its arrays where the record says', () => {
    const solid = core.sphere('solid', 0.1);
    const wire = core.sphere('wire', 0.1);
    // 15 slices and stacks: the poles and 14 rings of 15; 10 and 10: 9 of 10.
    assert.equal(solid.positions.length, 3 * (2 + 14 * 15));
    assert.equal(wire.positions.length, 3 * (2 + 9 * 10));
    assert.deepEqual(Array.from(solid.positions.slice(0, 3)), [0, 0, Math.fround(0.1)]);
    assert.ok(solid.triangleStrips.length > 0 && wire.lineLoops.length > 0);
  });
});
