// The panel's charts as a class reads them: each chart's probe reads the
// time since the launch and the values of its points as the trace tool
// prints them, by keys, by a mouse and by a finger; each chart's text says
// its range, its extremes and its take-offs as the trace tool's rows give
// them; its table holds its latest points; its buttons say what they act
// on in every language; its labels grow with a large screen; and a chart
// out of sight waits to be drawn until it comes into view.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { launchBrowser, openPage } from './browser.mjs';
import { phone } from './devices.mjs';
import { frames, panel, traceOutput, traceRows } from './panel_fixture.mjs';
import { bounceSteps } from './reference_run.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser?.close());

// A number as the charts' texts print it in English: `digits` decimals,
// grouped by thousands, a true minus, no sign on a zero.
const shown = (v, digits) => new Intl.NumberFormat('en', {
  minimumFractionDigits: digits, maximumFractionDigits: digits,
}).format(Number(v.toFixed(digits)) || 0).replace('-', '\u2212');

const ids = { path: 'panel-chart-path', x: 'panel-chart-x', takeOff: 'panel-chart-takeoff',
              energy: 'panel-chart-energy' };

// The trace tool's rows (with the derived columns) for the run so far, and
// the steps of the charts' samples.
async function charted(page) {
  const command = (await panel.command(page)).replace('quindarvex-trace',
                                                      'quindarvex-trace --derived');
  const rows = traceRows(traceOutput(command));
  const { steps } = await page.tab.evaluate(() => {
    window.quindarvexPanel.drawCharts();
    return window.quindarvexPanel.chartContents();
  });
  return { rows, steps };
}

// What chart `name`'s probe reads, as a screen reader is given it.
const reading = (page, name) => page.tab.evaluate(
    (id) => document.getElementById(id + '-probe').getAttribute('aria-valuetext'), ids[name]);

// Where chart `name`'s point `i` is drawn in the window.
const point = (page, name, i) => page.tab.evaluate(
    (n, k) => window.quindarvexPanel.chartPoint(n, k), name, i);

// A finger's tap at (x, y), its landing and lifting sent together.
async function tapAt(page, { x, y }) {
  const cdp = await page.tab.createCDPSession();
  try {
    const touchPoints = [{ x: Math.round(x), y: Math.round(y), id: 1 }];
    await Promise.all([
      cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints }),
      cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] }),
    ]);
  } finally {
    await cdp.detach();
  }
}

describe('a chart\'s probe reads the trace tool\'s rows', () => {
  // A sample's reading on the x chart and on the path chart, from its
  // step's row; the time since the launch at clock `launchClock`.
  const xText = (row, launchClock) =>
    `t ${shown(row.sim_clock - launchClock, 4)} s: x ${shown(row.ball_x, 3)} m`;
  const pathText = (row, launchClock) =>
    `${xText(row, launchClock)}, height ${shown(row.ball_y, 3)} m`;

  test('by keys: the arrows, Page Up and Down, Home and End', async () => {
    const page = await openPage(browser);
    try {
      await frames(page, 700);
      const { rows, steps } = await charted(page);
      const n = steps.length;
      assert.equal(steps[n - 1], (await page.state()).steps, 'the last sample is the last step');
      for (const name of ['x', 'path']) {
        await page.tab.focus(`#${ids[name]}-probe`);
        const text = name === 'x' ? xText : pathText;
        for (const [key, index] of [['End', n - 1], ['ArrowLeft', n - 2], ['PageDown', n - 12],
                                    ['ArrowUp', n - 11], ['Home', 0], ['ArrowDown', 0],
                                    ['ArrowRight', 1], ['PageUp', 11]]) {
          await page.press(key);
          assert.equal(await reading(page, name), text(rows[steps[index]], 0),
                       `${name}: ${key} to sample ${index}, step ${steps[index]}`);
        }
      }
      // The height at a chosen step: the top of the first flight.
      const top = steps.reduce((a, s) => (rows[s].ball_y > rows[a].ball_y ? s : a));
      await page.tab.focus(`#${ids.path}-probe`);
      await page.press('Home');
      for (let i = 0; i < steps.indexOf(top); ++i) await page.press('ArrowRight');
      assert.equal(await reading(page, 'path'), pathText(rows[top], 0), `step ${top}`);
      // What the probe reads is written below its chart too.
      assert.equal(await page.tab.evaluate((id) =>
        document.getElementById(id).parentElement.nextElementSibling.textContent, ids.path),
                   pathText(rows[top], 0));
    } finally {
      await page.close();
    }
  });

  // A pointer lands within a pixel of the point it aims at: it reads that
  // sample or one beside it.
  test('by a mouse, and by a finger on a phone, whose targets are a finger\'s size', async () => {
    for (const [how, options] of [['mouse', {}], ['finger', { device: phone }]]) {
      const page = await openPage(browser, options);
      try {
        await frames(page, 700);
        const { rows, steps } = await charted(page);
        for (const [name, text] of [['path', pathText], ['x', xText]]) {
          await page.tab.evaluate((id) => document.getElementById(id).scrollIntoView(),
                                  ids[name]);
          for (const i of [40, 350, steps.length - 30]) {
            const at = await point(page, name, i);
            if (how === 'mouse') await page.tab.mouse.move(at.x, at.y);
            else await tapAt(page, at);
            const read = await reading(page, name);
            const candidates = [i - 1, i, i + 1].map((k) => text(rows[steps[k]], 0));
            assert.ok(candidates.includes(read),
                      `${how} on ${name} at sample ${i}: ${read}, not one of ${candidates}`);
          }
        }
        if (how === 'finger') {
          const sizes = await page.tab.evaluate(() => [...document.querySelectorAll(
              '#panel .chart-probe, #panel .chart-png, #panel .chart-table')].map((e) => {
            const r = e.getBoundingClientRect();
            return [e.className, r.width, r.height];
          }));
          assert.equal(sizes.length, 12);
          for (const [what, width, height] of sizes) {
            assert.ok(width >= 44 && height >= 44, `${what}: ${width}x${height}`);
          }
        }
      } finally {
        await page.close();
      }
    }
  });

  test('after a relaunch, the time since it, from 0 at the launch', async () => {
    const page = await openPage(browser);
    try {
      await frames(page, 700);
      await panel.click(page, 'panel-relaunch');
      await frames(page, 60);
      const { rows, steps } = await charted(page);
      const launch = Number((await panel.command(page)).match(/ @(\d+):/)[1]);
      // The first sample is that of the launch's first frame, of two steps.
      assert.ok(steps[0] >= launch && steps[0] < launch + 2, `the first sample: ${steps[0]}`);
      // The launch at the clock of the step before its first: its first
      // flight's clock is the model's own flight time.
      const launchClock = rows[launch - 1].sim_clock;
      assert.equal(shown(rows[launch].sim_clock - launchClock, 4),
                   shown(rows[launch].flight_time, 4));
      await page.tab.focus(`#${ids.x}-probe`);
      for (const [key, index] of [['Home', 0], ['ArrowRight', 1], ['End', steps.length - 1]]) {
        await page.press(key);
        assert.equal(await reading(page, 'x'), xText(rows[steps[index]], launchClock), key);
      }
      await page.tab.focus(`#${ids.energy}-probe`);
      await page.press('Home');
      assert.match(await reading(page, 'energy'),
                   new RegExp(`^t ${shown(rows[steps[0]].flight_time, 4)} s: horizontal `));
      await page.tab.focus(`#${ids.takeOff}-probe`);
      await page.press('End');
      assert.equal(await reading(page, 'takeOff'),
                   `bounce 0, t 0.0000 s: vx ${shown(rows[launch]['vx (m/s)'], 3)} m/s, ` +
                   `R·ω ${shown(rows[launch]['R*omega (m/s)'], 3)} m/s`);
    } finally {
      await page.close();
    }
  });
});

// The take-offs of the trace tool's rows: each step whose step before was
// in contact and which is in flight again, with its clock, vx and R·ω.
function takeOffsOf(rows, last) {
  const list = [];
  for (let s = 2; s <= last; ++s) {
    if (rows[s - 1].phase === 2 && rows[s].phase === 1) {
      list.push({ step: s, t: rows[s].sim_clock, vx: rows[s]['vx (m/s)'],
                  r_omega: rows[s]['R*omega (m/s)'] });
    }
  }
  return list;
}

test('each chart\'s text says its range, extremes and take-offs as the trace tool\'s rows', async () => {
  const page = await openPage(browser);
  try {
    await frames(page, bounceSteps + 100);  // two bounces and on
    await page.tab.evaluate(() => window.quindarvexPanel.refresh());
    const { rows, steps } = await charted(page);
    const texts = await page.tab.evaluate(
        () => [...document.querySelectorAll('#panel .chart-text')].map((p) => p.textContent));
    const last = rows[steps.at(-1)];
    const now = rows[(await page.state()).steps];
    const range = (key) => [Math.min(...steps.map((s) => rows[s][key])),
                            Math.max(...steps.map((s) => rows[s][key]))];
    const [xmin, xmax] = range('ball_x');
    const [ymin, ymax] = range('ball_y');
    const top = rows[steps.find((s) => rows[s].ball_y === ymax)];
    const takeOffs = takeOffsOf(rows, steps.at(-1));
    assert.equal(takeOffs.length, 2);
    const times = takeOffs.map((o) => shown(o.t, 4)).join(', ');
    const said = `2 take-offs since the launch, at ${times} s`;
    assert.equal(texts[0],
                 `Path of the ball, height against x, over ${shown(last.sim_clock, 4)} s since ` +
                 `the launch: x from ${shown(xmin, 3)} to ${shown(xmax, 3)} m, height from ` +
                 `${shown(ymin, 3)} to ${shown(ymax, 3)} m, highest ${shown(ymax, 3)} m at x ` +
                 `${shown(top.ball_x, 3)} m; ${said}; now x ${shown(now.ball_x, 3)} m, height ` +
                 `${shown(now.ball_y, 3)} m.`);
    assert.match(texts[1], new RegExp(`: x from ${shown(xmin, 3)} to ${shown(xmax, 3)} m; ` +
                                      `${said}; now`));
    // The take-off chart: every take-off, the launch as bounce 0.
    const all = [{ t: 0, vx: rows[1]['vx (m/s)'], r_omega: rows[1]['R*omega (m/s)'] },
                 ...takeOffs];
    const listed = all.map((o, i) => `bounce ${i} at ${shown(o.t, 4)} s (vx ${shown(o.vx, 3)}, ` +
                                     `R·ω ${shown(o.r_omega, 3)} m/s)`).join(', ');
    const vx = all.map((o) => o.vx);
    assert.match(texts[2], new RegExp(`; 3 so far: vx from ${shown(Math.min(...vx), 3)} to ` +
                                      `${shown(Math.max(...vx), 3)} m/s, .*; ` +
                                      `${listed.replace(/[()]/g, '\\$&')}; the last \\(bounce 2\\)`));
    assert.match(texts[3], new RegExp(`since the launch, from least to most: .*; ${said}; at `));
  } finally {
    await page.close();
  }
});

test('a chart\'s table opens from its toolbar and holds its latest points', async () => {
  const page = await openPage(browser);
  try {
    await frames(page, 400);
    const { rows, steps } = await charted(page);
    const table = (name) => page.tab.evaluate((id) => {
      const t = document.getElementById(id + '-table');
      return { shown: t.getClientRects().length > 0,
               expanded: document.querySelector(`[aria-controls="${id}-table"]`)
                 .getAttribute('aria-expanded'),
               rows: [...t.querySelectorAll('tbody tr')]
                 .filter((r) => r.getClientRects().length > 0)
                 .map((r) => [...r.cells].map((c) => c.textContent)) };
    }, ids[name]);
    assert.deepEqual(await table('path'), { shown: false, expanded: 'false', rows: [] },
                     'closed at first');
    // The toolbar is one Tab stop: the arrows move from PNG to the table.
    await page.tab.focus('button.chart-png[data-chart="path"]');
    await page.press('ArrowRight');
    assert.equal(await page.tab.evaluate(() => document.activeElement.className), 'chart-table');
    await page.press('Enter');
    const open = await table('path');
    assert.equal(open.expanded, 'true');
    assert.ok(open.shown);
    assert.deepEqual(open.rows, steps.slice(-10).map((s) =>
      [shown(rows[s].sim_clock, 4), shown(rows[s].ball_x, 3), shown(rows[s].ball_y, 3)]));
    // It follows the run while open.
    await frames(page, 3);
    await page.tab.evaluate(() => window.quindarvexPanel.refresh());
    const later = await charted(page);
    assert.deepEqual((await table('path')).rows.at(-1),
                     [shown(later.rows[later.steps.at(-1)].sim_clock, 4),
                      shown(later.rows[later.steps.at(-1)].ball_x, 3),
                      shown(later.rows[later.steps.at(-1)].ball_y, 3)]);
    await page.press('Enter');
    assert.deepEqual(await table('path'), { shown: false, expanded: 'false', rows: [] });
  } finally {
    await page.close();
  }
});

test('each chart\'s buttons say what they act on, in every language', async () => {
  const page = await openPage(browser);
  try {
    const names = () => page.tab.evaluate(() =>
      [...document.querySelectorAll('#panel .chart-png, #panel .chart-table')]
        .map((b) => [b.dataset.chart, b.className, b.getAttribute('aria-label'), b.textContent]));
    const english = await names();
    assert.deepEqual(english.filter(([, kind]) => kind === 'chart-png').map(([, , name]) => name),
                     ['save the path chart as PNG', 'save the x chart as PNG',
                      'save the take-off chart as PNG', 'save the energy chart as PNG']);
    for (const language of ['en', 'de', 'fr', 'es']) {
      await page.tab.select('#panel-language', language);
      const list = await names();
      assert.equal(new Set(list.map(([, , name]) => name)).size, 8, `${language}: one name each`);
      for (const [chart, kind, name, text] of list) {
        // The name holds the words on the button, as a voice command says them.
        assert.ok(name.toLowerCase().includes(text.toLowerCase()),
                  `${language} ${chart} ${kind}: "${name}" for "${text}"`);
        if (language !== 'en') {
          assert.ok(!english.some(([, , e]) => e === name), `${language}: "${name}" untranslated`);
        }
      }
    }
  } finally {
    await page.close();
  }
});

test('the charts\' labels are 16 px at 1920x1080, and at 1400x800 as they were', async () => {
  for (const [width, height, least, most] of [[1920, 1080, 16, 24], [1400, 800, 12, 12]]) {
    const page = await openPage(browser, { size: { width, height } });
    try {
      const sizes = await page.tab.evaluate(() => ({
        labels: Object.values(window.quindarvexPanel.chartContents().labels).flat(),
        text: [...document.querySelectorAll('#panel .u-legend, #panel .chart-png')]
          .map((e) => parseFloat(getComputedStyle(e).fontSize)),
      }));
      assert.ok(sizes.labels.every((px) => px >= least && px <= most),
                `${width}x${height}: ${sizes.labels}`);
      assert.ok(sizes.text.every((px) => px >= least), `${width}x${height}: ${sizes.text}`);
    } finally {
      await page.close();
    }
  }
  // A window made larger redraws them larger.
  const page = await openPage(browser, { size: { width: 1400, height: 800 } });
  try {
    await page.resizeWindow(1920, 1080);
    const deadline = Date.now() + 10_000;
    for (;;) {
      const labels = await page.tab.evaluate(
          () => Object.values(window.quindarvexPanel.chartContents().labels).flat());
      if (labels.every((px) => px >= 16)) break;
      assert.ok(Date.now() < deadline, `after the resize: ${labels}`);
      await page.animationFrames(1);
    }
  } finally {
    await page.close();
  }
});

test('a chart out of sight is drawn once it comes into view', async () => {
  const page = await openPage(browser, { size: { width: 1400, height: 800 } });
  try {
    const picture = () => page.tab.evaluate(
        () => document.querySelector('#panel-chart-energy canvas').toDataURL());
    await page.tab.evaluate(() => document.getElementById('panel-run').scrollIntoView());
    const before = await picture();
    await frames(page, 300);
    assert.ok(!(await page.tab.evaluate(() => {
      const r = document.getElementById('panel-chart-energy').getBoundingClientRect();
      return r.bottom > 0 && r.top < innerHeight;
    })), 'the energy chart is out of sight');
    assert.equal(await picture(), before, 'drawn out of sight');
    await page.tab.evaluate(() => document.getElementById('panel-chart-energy').scrollIntoView());
    const deadline = Date.now() + 10_000;
    while (await picture() === before) {
      assert.ok(Date.now() < deadline, 'not drawn once in view');
      await page.animationFrames(1);
    }
  } finally {
    await page.close();
  }
});
