// The measuring tools against the trace tool's rows: the height of the
// ball's lowest point and the last flight's apex and range; the stopwatch
// between two steps marked on the timeline (a flight, a contact); the tape
// on the picture, dragged by mouse and by finger or moved from the
// keyboard, at the picture's own scales whatever its size and wherever the
// camera follows the ball; and every label of theirs in each language.
import assert from 'node:assert/strict';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { after, before, describe, test } from 'node:test';

import { launchBrowser, openPage } from './browser.mjs';
import { panel, traceOutput, traceRows } from './panel_fixture.mjs';
import { impactStep, takeOffStep } from './reference_run.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser?.close());

const repoRoot = fileURLToPath(new URL('../..', import.meta.url));
const tables = {};
for (const tag of ['en', 'de', 'fr', 'es']) {
  tables[tag] = (await import(pathToFileURL(
      path.join(repoRoot, 'web', 'panel', 'lang', tag + '.js')).href)).default;
}

const lastStep = 4700;
const rows = traceRows(traceOutput(`quindarvex-trace --steps ${lastStep}`));
// A figure as the panel prints it: to `digits` decimals, no "-0".
const fixed = (v, digits, tag = 'en') => new Intl.NumberFormat(tag, {
  minimumFractionDigits: digits, maximumFractionDigits: digits }).format(
  Number(v.toFixed(digits)) || 0);
const fourDigits = (v) => new Intl.NumberFormat('en', { maximumSignificantDigits: 4 }).format(v);

// The last flight that an impact ended at or before `step`, from the rows:
// the highest of its poses and the x of its impact from its take-off's.
function lastFlight(step) {
  let flight = null;
  let startX = 0;
  let highest = 0;
  for (let n = 1; n <= step; ++n) {
    const row = rows[n];
    const phaseBefore = n === 1 ? 1 : rows[n - 1].phase;
    if (phaseBefore === 1 && row.phase === 2) {
      flight = { apex: highest, range: Math.abs(row.ball_x - startX) };
    } else if (phaseBefore === 2 && row.phase === 1) {
      startX = row.ball_x;
      highest = 0;
    } else if (row.phase === 1) {
      highest = Math.max(highest, row.ball_y);
    }
  }
  return flight;
}

async function openTools(suffix) {
  const page = await openPage(browser, { suffix });
  await panel.click(page, 'panel-measures-toggle');
  return page;
}
const show = (page, step) =>
  page.tab.evaluate((s) => window.quindarvexPanel.timeline.show(s), step);
// Each figure of the tools as printed, with its unit.
const measured = (page) => page.tab.evaluate(() => Object.fromEntries(
  [...document.querySelectorAll('#panel [data-measure]')].map((e) =>
    [e.dataset.measure, e.parentElement.textContent.replace(/\s+/g, ' ').trim()])));

describe('the height readout', () => {
  test('the height, apex and range are the trace\'s rows', async () => {
    const page = await openTools(`#steps=${lastStep}`);
    try {
      assert.equal(lastFlight(impactStep).apex.toFixed(2), '81.55');
      assert.equal(lastFlight(impactStep).range.toFixed(2), '8.15');
      for (const step of [1, 1166, impactStep - 1, impactStep, takeOffStep, 3500, 4678]) {
        await show(page, step);
        const m = await measured(page);
        assert.equal(m.height, `${fixed(rows[step].ball_y, 3)} m`, `height at step ${step}`);
        const flight = lastFlight(step);
        if (flight === null) {
          assert.equal(m.apex, tables.en['measures.none'], `apex at step ${step}`);
          assert.equal(m.range, tables.en['measures.none'], `range at step ${step}`);
        } else {
          assert.equal(m.apex, `${fixed(flight.apex, 2)} m`, `apex at step ${step}`);
          assert.equal(m.range, `${fixed(flight.range, 2)} m`, `range at step ${step}`);
        }
      }
    } finally {
      await page.close();
    }
  });
});

describe('the stopwatch', () => {
  // Each case: the two steps marked, and the time between them in the
  // trace's rows as printed.
  const cases = [
    ['the first flight: the launch to the impact', 0, impactStep,
     `${fourDigits(rows[impactStep].sim_clock)} s`],
    // The model's clock stands still in a contact; its contact time runs
    // on, in equal steps, to its fifteen steps' half period.
    ['the first contact: the impact to the take-off', impactStep, takeOffStep,
     `${fourDigits(1e9 * (15 * (rows[impactStep + 1].contact_time - rows[impactStep].contact_time) -
                          rows[impactStep].contact_time))} ns`],
  ];
  for (const [name, a, b, expected] of cases) {
    test(name, async () => {
      const page = await openTools(`#steps=${takeOffStep}`);
      try {
        await show(page, a);
        await panel.click(page, 'panel-mark-a');
        await show(page, b);
        // From the keyboard as well.
        await page.tab.focus('#panel-mark-b');
        await page.tab.keyboard.press('Enter');
        const m = await measured(page);
        assert.equal(m.mark_a, `step ${fixed(a, 0)}, at ${fixed(a === 0 ? 0 : rows[a].sim_clock, 4)} s`);
        assert.equal(m.between, expected);
      } finally {
        await page.close();
      }
    });
  }
  test('the reference ball\'s first flight takes 8.155 s', () => {
    assert.equal(cases[0][3], '8.155 s');
  });
});

// The tape's ends as drawn, CSS pixels from the canvas's top left.
const drawnEnds = (page) => page.tab.evaluate(() => {
  const box = document.getElementById('scene').getBoundingClientRect();
  return [...document.querySelectorAll('#tape .tape-end')].map((e) => {
    const r = e.getBoundingClientRect();
    return { left: r.left + r.width / 2 - box.left, top: r.top + r.height / 2 - box.top };
  });
});
// Where the picture puts a point of metres along the floor and of height.
const at = (page, point) => page.tab.evaluate((p) => window.quindarvexPanel.tape.at(p), point);
const impactPoint = async (page) => ({
  x: await page.tab.evaluate(() => window.quindarvexPanel.measures().last_impact_x), h: 0 });
async function openTape(suffix = `#steps=${impactStep}`) {
  const page = await openTools(suffix);
  await panel.click(page, 'panel-tape');
  return page;
}
const canvasOrigin = (page) => page.tab.evaluate(() => {
  const r = document.getElementById('scene').getBoundingClientRect();
  return { x: r.left, y: r.top };
});

// A drag from one point of the canvas to another, by mouse or by finger.
async function drag(page, from, to, by) {
  const o = await canvasOrigin(page);
  const [x0, y0, x1, y1] = [o.x + from.left, o.y + from.top, o.x + to.left, o.y + to.top];
  if (by === 'mouse') {
    await page.tab.mouse.move(x0, y0);
    await page.tab.mouse.down();
    await page.tab.mouse.move((x0 + x1) / 2, (y0 + y1) / 2);
    await page.tab.mouse.move(x1, y1);
    await page.tab.mouse.up();
    return;
  }
  const cdp = await page.tab.createCDPSession();
  const touch = (type, x, y) => cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1 }] });
  await touch('touchStart', x0, y0);
  await touch('touchMove', (x0 + x1) / 2, (y0 + y1) / 2);
  await touch('touchMove', x1, y1);
  await touch('touchEnd');
  await cdp.detach();
}

describe('the tape', () => {
  for (const by of ['mouse', 'touch']) {
    test(`dragged by ${by}: the launch point to the first impact reads 8.15 m`, async () => {
      const page = await openTape();
      try {
        const [a, b] = await drawnEnds(page);
        const launch = await at(page, { x: 0, h: 0 });
        const impact = await at(page, await impactPoint(page));
        // Let go a few pixels off: each end is put on the point.
        await drag(page, a, { left: launch.left + 3, top: launch.top - 2 }, by);
        await drag(page, b, { left: impact.left - 2, top: impact.top + 3 }, by);
        let m = await measured(page);
        assert.equal(m.dx, '8.15 m');
        assert.equal(m.dh, '0.00 m');
        const [a1, b1] = await drawnEnds(page);
        assert.ok(Math.hypot(a1.left - launch.left, a1.top - launch.top) < 0.5, 'end A');
        assert.ok(Math.hypot(b1.left - impact.left, b1.top - impact.top) < 0.5, 'end B');
        // Away from the run's points, at the picture's scales: 100 px along
        // the floor and 50 px up from the launch point.
        const free = await at(page, { x: 0, h: 0 });
        await drag(page, b1, { left: free.left + 100, top: free.top - 50 }, by);
        const ten = await at(page, { x: 10, h: 100 });
        const perMetre = { x: (ten.left - free.left) / 10, h: (free.top - ten.top) / 100 };
        m = await measured(page);
        assert.equal(m.dx, `${fixed(100 / perMetre.x, 2)} m`, 'Δx, no point near');
        assert.equal(m.dh, `${fixed(50 / perMetre.h, 2)} m`);
      } finally {
        await page.close();
      }
    });
  }

  test('moved from the keyboard: its ends by the arrows, Home and End', async () => {
    const page = await openTape();
    try {
      await page.tab.focus('#tape [data-end="a"]');
      await page.tab.keyboard.press('Home');
      await page.tab.focus('#tape [data-end="b"]');
      await page.tab.keyboard.press('Home');
      const presses = [['Shift', 'ArrowRight', 8], [null, 'ArrowRight', 3]];
      for (const [modifier, key, count] of presses) {
        if (modifier) await page.tab.keyboard.down(modifier);
        for (let i = 0; i < count; ++i) await page.tab.keyboard.press(key);
        if (modifier) await page.tab.keyboard.up(modifier);
      }
      let m = await measured(page);
      assert.equal(m.dx, '8.15 m');
      assert.equal(m.dh, '0.00 m');
      const impact = await at(page, await impactPoint(page));
      const [, b] = await drawnEnds(page);
      assert.ok(Math.hypot(b.left - impact.left, b.top - impact.top) < 0.5,
                `end B at ${JSON.stringify(b)}, the impact at ${JSON.stringify(impact)}`);
      const label = await page.tab.$eval('#tape [data-end="b"]', (e) => e.getAttribute('aria-label'));
      assert.equal(label, 'tape end B: 8.15 m along the floor, 0.00 m high');

      for (const [key, dx, dh] of [['ArrowUp', '8.15', '0.50'], ['ArrowLeft', '8.10', '0.50'],
                                   ['ArrowDown', '8.10', '0.00'], ['End', '8.15', '0.00']]) {
        await page.tab.keyboard.press(key);
        m = await measured(page);
        assert.deepEqual([m.dx, m.dh], [`${dx} m`, `${dh} m`], `after ${key}`);
      }
    } finally {
      await page.close();
    }
  });

  // The ends drawn where the overlay's own ruler and scale of heights put
  // those points, at 750 px, at another size, and with the camera moved
  // along the floor and up by a ball thrown far.
  const sizes = [
    ['a 750-pixel picture', `#steps=${impactStep}`, null, false],
    ['a 500 by 400 picture', `#steps=${impactStep}`, [500, 400], false],
    ['the camera following the ball', '#steps=3000&events=@1:vxo=7', null, true],
  ];
  for (const [name, suffix, size, follow] of sizes) {
    test(`on the picture's own scales: ${name}`, async () => {
      const page = await openTape(suffix);
      try {
        await panel.setCheck(page, 'panel-scale', true);
        if (follow) await panel.setCheck(page, 'panel-follow', true);
        if (size) await page.tab.evaluate((s) => window.quindarvex.debug.resize(...s), size);
        const camera = await page.tab.evaluate(() => window.quindarvexPanel.views.camera());
        if (follow) assert.ok(camera.shift > 0, `the camera stayed: ${JSON.stringify(camera)}`);
        const o = await page.tab.evaluate(() => {
          const v = window.quindarvexPanel.views.overlay();
          const c = document.getElementById('scene');
          return { lines: v.lines.map((l) => [...l.from, ...l.to]), height: c.clientHeight,
                   ratio: c.width / c.clientWidth };
        });
        assert.equal(o.ratio, 1);
        // End A on the ruler's mark of the metre at the view's middle, end
        // B 20 m above it, on a mark of the scale of heights.
        const mark = Math.round((camera.shift + 0.4) / 0.1);
        await page.tab.evaluate((e) => window.quindarvexPanel.tape.set(e),
                                [{ x: mark, h: 0 }, { x: mark, h: 20 }]);
        const drawn = await drawnEnds(page);
        const onRuler = o.lines.some(([x0, y0, x1, y1]) => x0 === x1 && y0 !== y1 &&
          Math.abs(x0 - drawn[0].left) < 0.5 && Math.abs(o.height - y0 - drawn[0].top) < 1);
        assert.ok(onRuler, `end A at ${mark} m, ${JSON.stringify(drawn[0])}, on no mark of the ruler`);
        const onHeights = o.lines.some(([x0, y0, x1, y1]) => y0 === y1 && x0 === 30 && x1 === 40 &&
          Math.abs(o.height - y0 - drawn[1].top) < 0.5);
        assert.ok(onHeights, `end B at 20 m high, ${JSON.stringify(drawn[1])}, off the scale`);
        const m = await measured(page);
        assert.deepEqual([m.dx, m.dh], ['0.00 m', '20.00 m']);
      } finally {
        await page.close();
      }
    });
  }
});

describe('the labels', () => {
  for (const tag of Object.keys(tables)) {
    test(`in ${tag}: every label of the tools is the table's`, async () => {
      const table = tables[tag];
      const page = await openPage(browser, { suffix: `#steps=${impactStep}` });
      try {
        await page.tab.select('#panel-language', tag);
        await panel.click(page, 'panel-measures-toggle');
        await panel.click(page, 'panel-tape');
        const shown = await page.tab.evaluate(() => ({
          toggle: document.getElementById('panel-measures-toggle').textContent,
          terms: [...document.querySelectorAll('#panel-measures dt')].map((e) => e.textContent),
          units: Object.fromEntries([...document.querySelectorAll('#panel [data-measure]')]
            .map((e) => [e.dataset.measure, e.nextElementSibling.textContent])),
          buttons: ['panel-mark-a', 'panel-mark-b'].map((id) => document.getElementById(id).textContent),
          end: document.querySelector('#tape [data-end="a"]').getAttribute('aria-label'),
          picture: document.querySelector('#tape .tape-label').textContent,
        }));
        assert.equal(shown.toggle, table['measures.title']);
        assert.deepEqual(shown.terms, ['measures.height', 'measures.apex', 'measures.range',
                                       'stopwatch.a', 'stopwatch.b', 'stopwatch.between',
                                       'tape.dx', 'tape.dh'].map((k) => table[k]));
        assert.deepEqual(shown.buttons, [table['stopwatch.mark_a'], table['stopwatch.mark_b']]);
        for (const name of ['height', 'apex', 'range', 'dx', 'dh']) {
          assert.equal(shown.units[name], table['unit.m'], `the unit of ${name}`);
        }
        const zero = fixed(0, 2, tag);
        assert.equal(shown.end, table['tape.end'].replace('{end}', 'A').replace('{x}', zero)
                                                 .replace('{h}', zero));
        assert.equal(shown.picture, table['tape.label'].replace('{dx}', fixed(4, 2, tag))
                                                       .replace('{dh}', zero));
      } finally {
        await page.close();
      }
    });
  }
});
