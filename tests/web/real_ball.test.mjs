// The real ball beside the ideal one, as a class uses it: chosen in its
// disclosure, set off at the next relaunch and drawn beside the ball; its
// choice an event of the run, so that the page's CSV is the trace tool's
// for the page's command, its link replays to the same step and the same
// figures, and the timeline brings its state back; a friction out of range
// refused where it is typed; a launch beyond Hertz's law said; its lesson.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launchBrowser, openPage } from './browser.mjs';
import { download, panel, traceOutput, traceRows, waitHeld } from './panel_fixture.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser?.close());

const realRecord = (page) => page.tab.evaluate(() => window.quindarvexPanel.real.real());
const lastEvent = async (page) => (await page.tab.evaluate(
    () => window.quindarvexPanel.events())).at(-1);
// The real ball's figures as the panel prints them.
const printed = (page) => page.tab.evaluate(() => Object.fromEntries(
    [...document.querySelectorAll('#panel [data-real]')].map((e) => [e.dataset.real, e.textContent])));
// Steps taken held, as the page's Step takes them, without drawing each.
const steps = (page, n) => page.tab.evaluate((count) => {
  window.quindarvex.module._web_steps(window.quindarvex.engine, count);
  window.quindarvex.debug.frame();
}, n);
const shown = (page, id) => page.tab.evaluate((i) => {
  const e = document.getElementById(i);
  return e.checkVisibility() ? e.textContent : '';
}, id);

test('chosen, set off at the next relaunch; its CSV the tool\'s, its link and timeline its state',
     async () => {
  const page = await openPage(browser);
  try {
    await panel.click(page, 'panel-step');
    await steps(page, 100 - (await page.state()).steps);
    await page.tab.click('#panel-real-toggle');
    await page.tab.select('#panel-real-material', '2');
    assert.equal(await page.tab.evaluate(() => document.getElementById('panel-real-mu').value),
                 '0.40');
    await page.tab.click('#panel-real');
    assert.equal(await lastEvent(page), '@101:real=steel/0.40');
    assert.equal((await realRecord(page)).running, 0);
    assert.match(await shown(page, 'panel-real-state'), /sets off at the next relaunch/);

    await panel.click(page, 'panel-relaunch');
    assert.equal(await lastEvent(page), '@101:keep-original');
    assert.equal((await realRecord(page)).running, 1);
    // Past both balls' first bounce: the steel ball forward, the ideal one back.
    await steps(page, 2360);
    assert.equal((await page.state()).steps, 2460);
    const figures = await printed(page);
    assert.equal(figures.real_vx, '0.842 m/s');
    assert.equal(figures.real_r_omega, '2.105 m/s');
    assert.equal(figures.real_along, '1.24 J/kg');
    assert.equal(figures.real_lost, '0.51 J/kg');
    assert.equal(figures.ideal_along, '1.75 J/kg');
    assert.match(await shown(page, 'panel-real-state'), /green ball is a real one of steel/);

    // The page's CSV is the trace tool's for the command the page prints.
    const command = await panel.command(page);
    assert.equal(command,
                 'quindarvex-trace --steps 2460 @101:real=steel/0.40 @101:keep-original');
    const csv = await download(page);
    assert.ok(csv.equals(traceOutput(command)), 'the page\'s CSV is the tool\'s');
    assert.match(csv.toString('utf8').split('\n')[0], /,real phase,.*,real sliding$/);

    // The timeline: an earlier step and back to the last one.
    const atEnd = await realRecord(page);
    await page.tab.evaluate(() => window.quindarvex.module._web_show_step(
        window.quindarvex.engine, 2440));
    assert.notDeepEqual(await realRecord(page), atEnd);
    await page.tab.evaluate(() => window.quindarvex.module._web_show_step(
        window.quindarvex.engine, 2460));
    assert.deepEqual(await realRecord(page), atEnd);

    // Its link replays to the same step and the same figures.
    const link = await page.tab.evaluate(() => window.quindarvexPanel.link());
    const opened = await openPage(browser, { suffix: '#' + link });
    try {
      await waitHeld(opened, 'the link');
      assert.equal((await opened.state()).steps, 2460);
      assert.deepEqual(await realRecord(opened), atEnd);
    } finally {
      await opened.close();
    }
  } finally {
    await page.close();
  }
});

test('a friction out of range is refused where typed; a launch beyond Hertz\'s law is said',
     async () => {
  const page = await openPage(browser);
  try {
    await panel.click(page, 'panel-step');
    await page.tab.click('#panel-real-toggle');
    await page.tab.click('#panel-real');
    const before = await page.tab.evaluate(() => window.quindarvexPanel.events());
    for (const typed of ['11', '0.125', 'x']) {
      await page.tab.evaluate((t) => {
        const mu = document.getElementById('panel-real-mu');
        mu.value = t;
        mu.dispatchEvent(new Event('change'));
      }, typed);
      assert.equal(await page.tab.evaluate(
          () => document.getElementById('panel-real-mu').getAttribute('aria-invalid')), 'true');
      assert.deepEqual(await page.tab.evaluate(() => window.quindarvexPanel.events()), before);
    }
    await page.tab.select('#panel-real-material', '1');
    assert.match(await lastEvent(page), /^@\d+:real=superball\/0\.80$/);
    assert.equal(await shown(page, 'panel-real-beyond'), '');
    await panel.click(page, 'panel-relaunch');
    assert.match(await shown(page, 'panel-real-beyond'),
                 /presses it 7\.79 mm into the floor, more than a tenth of its radius/);
  } finally {
    await page.close();
  }
});

// The path chart's samples of the real ball by step, drawn.
const realCharted = async (page) => {
  const { steps, real } = await page.tab.evaluate(() => {
    window.quindarvexPanel.drawCharts();
    return window.quindarvexPanel.chartContents();
  });
  return new Map(steps.map((step, i) => [step, real[i]]));
};

test('its lesson opened from its link charts the real ball\'s path as the run by hand does',
     async () => {
  const opened = await openPage(browser);
  let replayed;
  try {
    await opened.tab.click('[data-lesson="real"]');
    await waitHeld(opened, 'the lesson');
    replayed = await realCharted(opened);
  } finally {
    await opened.close();
  }
  const byHand = await openPage(browser);
  try {
    // Back to the start on the timeline, where the lesson's choices come.
    await byHand.tab.evaluate(() => window.quindarvex.module._web_show_step(
        window.quindarvex.engine, 0));
    await byHand.tab.click('#panel-real-toggle');
    await byHand.tab.select('#panel-real-material', '2');
    await byHand.tab.click('#panel-real');
    await panel.click(byHand, 'panel-relaunch');
    assert.deepEqual(await byHand.tab.evaluate(() => window.quindarvexPanel.events()),
                     ['@1:real=steel/0.40', '@1:keep-original']);
    if (!(await byHand.state()).options.running) await panel.click(byHand, 'panel-run');
    for (let steps = 0; steps < 2400;) {
      await byHand.frames(100);
      const now = (await byHand.state()).steps;
      assert.ok(now > steps, 'the run goes on');
      steps = now;
    }
    const live = await realCharted(byHand);

    // The same samples where both took one: the green path throughout.
    const both = [...replayed.keys()].filter((step) => step <= 2400 && live.has(step));
    assert.ok(both.length > 100, `${both.length} steps in both`);
    for (const step of both) {
      assert.deepEqual(replayed.get(step), live.get(step), `step ${step}`);
    }
    assert.ok(both.every((step) => replayed.get(step) !== null), 'the real ball charted');
  } finally {
    await byHand.close();
  }
});

// A figure as the panel writes it in language `tag`.
const written = (tag, v, digits) => new Intl.NumberFormat(tag, {
  minimumFractionDigits: digits, maximumFractionDigits: digits,
}).format(Number(v.toFixed(digits)) || 0).replace('-', '\u2212');

test('the path chart\'s text gives the real ball\'s range and highest point in each language',
     async () => {
  const page = await openPage(browser);
  try {
    await page.tab.click('[data-lesson="real"]');
    await waitHeld(page, 'the lesson');
    const rows = traceRows(traceOutput(await panel.command(page)));
    const real = await realCharted(page);
    const steps = [...real.keys()].filter((step) => real.get(step) !== null);
    assert.ok(steps.length > 1000, `${steps.length} samples of the real ball`);
    const x = steps.map((s) => rows[s]['real x (m)']);
    const y = steps.map((s) => rows[s]['real y (m)']);
    const top = steps[y.indexOf(Math.max(...y))];
    const figures = [Math.min(...x), Math.max(...x), Math.min(...y), Math.max(...y),
                     rows[top]['real y (m)'], rows[top]['real x (m)']];
    for (const tag of ['en', 'de', 'fr', 'es']) {
      await page.tab.select('#panel-language', tag);
      await page.tab.evaluate(() => window.quindarvexPanel.refresh());
      const text = await page.tab.evaluate(
          () => document.querySelector('#panel .chart-text').textContent);
      const [xmin, xmax, ymin, ymax, ytop, xtop] = figures.map((v) => written(tag, v, 3));
      if (tag === 'en') {
        assert.ok(text.endsWith(
            ` m. The green real ball: x from ${xmin} to ${xmax} m, height from ${ymin} to ` +
            `${ymax} m, highest ${ytop} m at x ${xtop} m.`), text);
      }
      // Its last sentence, after the ideal ball's, names the same figures.
      const last = text.slice(text.lastIndexOf(' m. ') + 4);
      let at = 0;
      for (const figure of [xmin, xmax, ymin, ymax, ytop, xtop]) {
        at = last.indexOf(` ${figure} `, at);
        assert.ok(at >= 0, `${tag}: ${figure} in "${last}"`);
        at += figure.length + 1;
      }
    }
  } finally {
    await page.close();
  }
});

test('its lesson opens on the two balls after the first bounce, its figures shown', async () => {
  const page = await openPage(browser);
  try {
    await page.tab.click('[data-lesson="real"]');
    await waitHeld(page, 'the lesson');
    assert.equal((await page.state()).steps, 2400);
    assert.equal(await page.tab.evaluate(() => document.getElementById(
        'panel-real-toggle').getAttribute('aria-expanded')), 'true');
    const real = await realRecord(page);
    assert.equal(real.running, 1);
    assert.equal(real.material, 2);
    const figures = await printed(page);
    assert.equal(figures.real_vx, '0.842 m/s');
    assert.equal(figures.ideal_vx, '-1.000 m/s');
  } finally {
    await page.close();
  }
});
