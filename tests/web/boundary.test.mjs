// What crosses between the page's WebAssembly module and its scripts, read
// under node by the page's own reader (web/core.js), with no browser:
// - every record of the layout table filled by C++ by one rule from its
//   field list, and every field that the table names read back by name and
//   held to that rule: a field read at the wrong offset, as the wrong type
//   or with the wrong count reads another field's value, and a field added
//   to a list is read here with no change to this file;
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

// The value that the C++ side puts in scalar n of a record
// (boundary_sentinels.cpp): its scalars numbered from 1, field by field in
// the order of the table and element by element, through the fields of a
// record within it.
const sentinel = {
  f32: (n) => n + 0.5, f64: (n) => n + 0.25, i32: (n) => n, u8: (n) => n % 256,
  ptr: (n) => 16 * n,
};

// A record as the rule fills it, from the table alone.
function expectedRecord(layout, name, counter = { n: 0 }) {
  const out = {};
  for (const [field, f] of Object.entries(layout.records[name].fields)) {
    const values = Array.from({ length: f.count }, () => (
      f.type in layout.records ? expectedRecord(layout, f.type, counter)
                               : sentinel[f.type](++counter.n)));
    const nest = (v, shape) => (shape.length <= 1 ? v : Array.from(
      { length: shape[0] },
      (_, i) => nest(v.slice(i * v.length / shape[0], (i + 1) * v.length / shape[0]),
                     shape.slice(1))));
    out[field] = f.shape.length === 0 ? values[0] : nest(values, f.shape);
  }
  return out;
}

// Typed arrays as plain arrays, for comparing with the values above.
function plain(value) {
  if (ArrayBuffer.isView(value)) return Array.from(value);
  if (Array.isArray(value)) return value.map(plain);
  if (value !== null && typeof value === 'object') {
    return Object.fromEntries(Object.entries(value).map(([k, v]) => [k, plain(v)]));
  }
  return value;
}

describe('every field of every record read by name', async () => {
  const module = await loadModule('tests', 'web', 'quindarvex-boundary-sentinels.js');
  const layout = JSON.parse(module.UTF8ToString(module._sentinel_layout()));
  const sentinelRecord = (name) => {
    const size = module.lengthBytesUTF8(name) + 1;
    const p = module._malloc(size);
    module.stringToUTF8(name, p, size);
    const pointer = module._sentinel_record(p);
    module._free(p);
    return pointer;
  };

  for (const name of Object.keys(layout.records)) {
    test(name, () => {
      const { read } = recordReader(module, layout);
      const pointer = sentinelRecord(name);
      assert.notEqual(pointer, 0, `no record ${name} to fill`);
      const record = read(name, pointer);
      assert.deepEqual(plain(record), expectedRecord(layout, name));
    });
  }

  test('the constants that the scripts share with the program', () => {
    assert.deepEqual(
      Object.fromEntries(['line_step', 'window_size', 'frame_steps', 'return_key']
        .map((n) => [n, layout.constants[n]])),
      { line_step: 18, window_size: 750, frame_steps: 2, return_key: 13 });
  });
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

  const frame = (request, steps = 0) => core.frame(request, steps, 0, 750, 750);

  test('a frame: the view, two passes, and the intro screen then the HUD', () => {
    core.start();
    const intro = frame('steps', 2);
    assert.deepEqual([intro.view.shift, intro.view.rise, intro.ghost, intro.overlay],
                     [0, 0, null, null]);
    assert.equal(intro.lineStep, 18);
    assert.deepEqual(Array.from(intro.ghostMaterial), [0.35, 0.75, 1, 0.5].map(Math.fround));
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
    const hud = frame('steps', 2);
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
    core.start();
    const still = frame('steps', 2).view;
    assert.deepEqual(Array.from(still.light_position), [0.5, 0.75, 1.5, 1]);
    assert.deepEqual(Array.from(still.floor_offset), [0, 0, 0]);
    // The camera following a ball thrown far and high: moved along the
    // floor and up, the light with it both ways, the floor along only.
    core.setOptions({ follow: true });
    assert.ok(['keep-modified', 'vxo=7', 'vyo=7'].every((e) => core.chooseEvent(e)));
    core.steps(3000);
    const moved = frame('steps', 0).view;
    core.setOptions({ follow: false });
    assert.ok(moved.shift > 0 && moved.rise > 0, JSON.stringify([moved.shift, moved.rise]));
    assert.deepEqual(Array.from(moved.light_position),
                     [Math.fround(0.5 + moved.shift), Math.fround(0.75 + moved.rise), 1.5, 1]);
    assert.deepEqual(Array.from(moved.floor_offset), [Math.fround(moved.shift), 0, 0]);
    assert.notDeepEqual(Array.from(moved.projection), Array.from(still.projection));
  });

  test('the overlay: none with every option off, the inset at a contact step', () => {
    core.start();
    core.steps(midContactStep - 1);
    assert.equal(frame('held').overlay, null);
    core.setOptions({ inset: true });
    const o = frame('held').overlay;
    core.setOptions({ inset: false });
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

  test('the parameters as the panel offers them, and what the next relaunch takes', () => {
    core.start();
    const table = core.paramTable();
    assert.deepEqual(table.params.map((p) => p.name),
                     ['vxo', 'vyo', 'vthetao', 'Y', 'radius', 'mass', 'nu', 'gravity']);
    assert.deepEqual(table.factors, [0.5, 0.75, 0.95, 1.05, 1.25, 2, 3].map(Math.fround));
    const fresh = core.nextLaunch();
    assert.deepEqual(fresh.values, table.params.map((p) => p.reference));
    assert.deepEqual([fresh.ratios, fresh.keep_mode, fresh.contact_duration],
                     [Array(8).fill(1), core.enums.keep_mode.original, 0]);
    assert.ok(core.chooseEvent('@1:keep-modified') && core.chooseEvent('@1:vthetao=1'));
    const next = core.nextLaunch();
    assert.equal(next.ratios[2], table.factors[0]);
    assert.equal(next.values[2], core.state().vthetao);
    assert.equal(next.keep_mode, core.enums.keep_mode.modified);
    core.steps(2347);
    assert.ok(core.nextLaunch().contact_duration > 0);
  });

  // The complaint by kind, for the page's own words, and the tool's words
  // for the same event: none exactly where the tool has none.
  test('an event checked: what is wrong with it, the text and the parameter', () => {
    for (const [event, kind, param] of [
      ['vyo*1.50', 'none', -1], ['@7:speed=3', 'none', -1], ['keep-modified', 'none', -1],
      ['nu*3.51', 'factor_out_of_range', 6], ['vxo*0.09', 'factor_out_of_range', 0],
      ['vthetao*abc', 'factor_not_a_number', 2], ['gravity*', 'factor_not_a_number', 7],
      ['Y*.5', 'factor_not_a_number', 3], ['radius*1.005', 'factor_too_many_digits', 4],
      ['vyo=8', 'unknown_event', -1], ['', 'unknown_event', -1],
      ['@99999999999999999999:vyo=1', 'event_step_too_large', -1],
    ]) {
      const argument = kind === 'none' ? '' : event;
      assert.deepEqual(core.checkEventKind(event), { kind, argument, param }, event);
      assert.equal(core.checkEvent(event) === '', kind === 'none', event);
    }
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
