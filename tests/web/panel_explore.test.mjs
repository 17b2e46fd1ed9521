// Exploring from the panel: the parameter buttons make the menu's own
// choices, free factors make events that the trace tool replays byte for
// byte, the lessons open from the picker in their links' states with the
// figures that they state, the charts start afresh at each launch, the sum
// shown holds its digits (and the spin of every second flight), and the
// CSV's derived columns are the tool's.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { buildDir, launchBrowser, openPage } from './browser.mjs';
import { download, frames, panel } from './panel_fixture.mjs';
import {
  impactStep, lastFlightStep, midContactStep, takeOffStep, twoBounceSteps,
} from './reference_run.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser?.close());

// The tool's CSV for a command that the panel printed, its shell quoting
// of an event ('@1:vyo*1.50') undone.
function tool(command) {
  const words = command.split(' ').map((w) => w.replace(/^'(.*)'$/, '$1'));
  assert.equal(words[0], 'quindarvex-trace');
  return execFileSync(path.join(buildDir, 'quindarvex-trace'), words.slice(1),
                      { maxBuffer: 1 << 30 });
}

const clickEvent = (page, event) =>
  page.tab.click(`#panel-params button[data-event="${event}"]`);

// Everything that a choice shows: the events, the state (the HUD's ratios
// among it), the printed figures and the parameters of the next launch.
async function shown(page) {
  const s = await page.state();
  delete s.frames;
  return {
    state: s,
    events: await page.tab.evaluate(() => window.quindarvexPanel.events()),
    printed: await panel.printed(page),
    params: await page.tab.evaluate(() => {
      const out = {};
      for (const e of document.querySelectorAll('#panel-params [data-param-value], ' +
                                                '#panel-params [data-param-percent]')) {
        out[(e.dataset.paramValue ?? '') + '/' + (e.dataset.paramPercent ?? '')] = e.textContent;
      }
      return out;
    }),
  };
}

// Each button against the menu entry with its label: every parameter with
// two factors, a speed and both keep modes, one after the other in two
// pages that otherwise run alike.
test('each parameter button makes the menu entry\'s choice', async () => {
  const cases = [
    ['Change_Vxo', 'decrease  50%', 'vxo=1'], ['Change_Vxo', 'increase  200%', 'vxo=7'],
    ['Change_Vyo', 'decrease  25%', 'vyo=2'], ['Change_Vyo', 'increase   5%', 'vyo=4'],
    ['Change_Theta_o', 'decrease   5%', 'vthetao=3'], ['Change_Theta_o', 'increase  25%', 'vthetao=5'],
    ['Change_Y', 'decrease  50%', 'Y=1'], ['Change_Y', 'increase  100%', 'Y=6'],
    ['demo keep modified data from now', null, 'keep-modified'],
    ['Change_radius', 'increase  25%', 'radius=5'], ['Change_radius', 'decrease  25%', 'radius=2'],
    ['Change_mass', 'increase  200%', 'mass=7'], ['Change_mass', 'decrease   5%', 'mass=3'],
    ['Change_nu', 'increase  200%', 'nu=7'], ['Change_nu', 'decrease  50%', 'nu=1'],
    ['Change_gravity', 'increase   5%', 'gravity=4'], ['Change_gravity', 'decrease  25%', 'gravity=2'],
    ['Change_speed', 'faster', 'speed=5'],
    ['demo keep original data', null, 'keep-original'],
  ];
  // One page after the other: a tab in the background draws no frames.
  const run = async (choose) => {
    const page = await openPage(browser);
    const seen = [];
    for (const [menu, entry, event] of cases) {
      await frames(page, 97);
      await choose(page, menu, entry, event);
      seen.push(await shown(page));
    }
    const picture = (await page.canvasPicture()).data;
    const csv = await download(page);
    const command = await panel.command(page);
    await page.close();
    return { seen, picture, csv, command };
  };
  const byMenu = await run((page, menu, entry) =>
    page.choose(entry === null ? [menu] : [menu, entry]));
  const byButton = await run((page, menu, entry, event) => clickEvent(page, event));
  cases.forEach(([menu, entry, event], i) => {
    assert.match(byButton.seen[i].events.at(-1), new RegExp(`^@\\d+:${event}$`));
    assert.deepEqual(byButton.seen[i], byMenu.seen[i], `${event} against ${menu} ${entry ?? ''}`);
  });
  // The HUD drawn on the canvas, and the whole run's CSV.
  assert.ok(byButton.picture.equals(byMenu.picture), 'the canvases differ');
  assert.ok(byButton.csv.equals(byMenu.csv));
  assert.ok(byButton.csv.equals(tool(byButton.command)));
});

// Free factors from the slider and the number field: the values shown,
// the refusals, and the CSV against the tool's with the same events,
// without and with the derived columns.
test('free factors are events that the trace tool replays byte for byte', async () => {
  const page = await openPage(browser);
  const setField = async (name, text) => {
    await page.tab.evaluate((n, t) => {
      document.querySelector(`[data-param-field="${n}"]`).value = t;
    }, name, text);
    await page.tab.click(`[data-param-set="${name}"]`);
  };
  const value = (name) => page.tab.evaluate(
      (n) => document.querySelector(`[data-param-value="${n}"]`).textContent, name);
  const percent = (name) => page.tab.evaluate(
      (n) => document.querySelector(`[data-param-percent="${n}"]`).textContent, name);
  const warn = (name) => page.tab.evaluate(
      (n) => document.querySelector(`[data-param-warn="${n}"]`).textContent, name);

  await frames(page, 50);
  await setField('vthetao', '0.3');
  assert.equal(await value('vthetao'), '100.00');
  assert.equal(await percent('vthetao'), '30%');
  await frames(page, 1200);
  // The slider, let go at 1.37 times the radius.
  await page.tab.evaluate(() => {
    const slider = document.querySelector('[data-param-slider="radius"]');
    slider.value = '1.37';
    slider.dispatchEvent(new Event('input'));
    slider.dispatchEvent(new Event('change'));
  });
  assert.equal(await value('radius'), '10.275');
  await setField('nu', '3.5');
  assert.equal(await value('nu'), '0.980');
  assert.match(await warn('nu'), /not physical/);
  // Refused for the module's reason, said beside the field, and nothing
  // chosen.
  const before = await page.tab.evaluate(() => window.quindarvexPanel.events());
  const refusal = () => page.tab.evaluate(
      () => document.querySelector('[data-param-refusal="nu"]').textContent);
  for (const [text, reason] of [
    ['3.51', /^\u201c3\.51\u201d is outside the range, from 0\.10 to 3\.50\.$/],
    ['0.09', /outside the range/], ['abc', /^\u201cabc\u201d is not a number/],
    ['1.005', /more than two decimals/]]) {
    await setField('nu', text);
    assert.match(await refusal(), reason);
    assert.equal(await panel.notice(page), '');
  }
  assert.deepEqual(await page.tab.evaluate(() => window.quindarvexPanel.events()), before);
  await frames(page, 1300);
  await clickEvent(page, 'keep-modified');
  await setField('gravity', '0.64');
  await frames(page, 900);
  const command = await panel.command(page);
  assert.match(command, /^quindarvex-trace --steps \d+ '@\d+:vthetao\*0\.30' '@\d+:radius\*1\.37' '@\d+:nu\*3\.50' @\d+:keep-modified '@\d+:gravity\*0\.64'$/);
  const csv = await download(page);
  assert.ok(csv.equals(tool(command)), 'the CSV differs from the tool\'s');

  // The derived columns, asked for in the panel.
  await page.tab.click('#panel-derived');
  const derivedCommand = await panel.command(page);
  assert.equal(derivedCommand, command.replace(/ --steps \d+/, '$& --derived'));
  const derived = await download(page);
  assert.ok(derived.equals(tool(derivedCommand)), 'the derived CSV differs from the tool\'s');
  const plainLines = csv.toString().split('\n');
  derived.toString().split('\n').forEach((line, i) => {
    assert.ok(line.startsWith(plainLines[i]), `line ${i}: the plain columns changed`);
  });
  await page.close();
});

// What the charts hold: the take-offs charted since the last launch, the
// clock of the first sample, the pinned run's dashed path.
const charted = (page) => page.tab.evaluate(() => {
  window.quindarvexPanel.drawCharts();
  return window.quindarvexPanel.chartContents();
});

// Each lesson: its stated figures, read back from the panel, at the step
// named: 'open' (the step that the lesson opens on, its link's) or a
// number of steps on from there.
const toMidContact = midContactStep - impactStep;
const toTakeOff = takeOffStep - impactStep;
const toSecondTakeOff = twoBounceSteps - impactStep;
const lessonFigures = {
  shuttle: [['open', { vx: '1.000', r_omega: '2.500', along: '1.7500', total: '801.75',
                       contact: '22.9 ns' }],
            [toMidContact, { grip: (v) => v > 1.7, squeeze: (v) => v > 790 }],
            [toTakeOff, { vx: '-1.000', r_omega: '-2.500', x: (v) => v.toFixed(2) === '8.15' }]],
  walk: [['open', { r_omega: '1.250', along: '0.8125', total: '800.81' }],
         [toTakeOff, { vx: '-0.286', r_omega: '-1.964', along: '0.8125' }],
         [toSecondTakeOff, { vx: '1.000', r_omega: '1.250', along: '0.8125',
                             x: (v) => v.toFixed(2) === '5.82' }]],
  radius: [['open', { r_omega: '5.000', spin: '5.000', along: '5.5000' }],
           [toTakeOff, { vx: '-2.429', r_omega: '-3.571' }],
           [toSecondTakeOff, { vx: '1.000', x: (v) => v.toFixed(1) === '-11.6' }]],
  upright: [['open', { r_omega: '0.750', total: '800.61' }],
            [toTakeOff, { vx: '0.000', r_omega: '-1.750', total: '800.61' }],
            [toSecondTakeOff, { vx: '1.000', r_omega: '0.750', x: (v) => v.toFixed(2) === '8.15' }]],
  contact: [['open', { contact: '45.7 ns' }], [toTakeOff, { vx: '-1.000', r_omega: '-2.500' }]],
  gravity: [['open', { sim_clock: (v) => v.toFixed(2) === '16.31', x: (v) => v.toFixed(2) === '16.31',
                       total: '801.75' }],
            [toTakeOff, { vx: '-1.000', r_omega: '-2.500' }]],
  grip: [['open', { vx: '1.000', r_omega: '2.500' }],
         [toMidContact, { grip: (v) => v > 1.7, squeeze: (v) => v > 790 }],
         [toTakeOff, { vx: '-1.000', r_omega: '-2.500' }]],
  // Relaunched with half the spin at its step: the figures those of the
  // step opened, the tool's row 5000 of the reference ball, until the next
  // step launches it; its first take-off as many steps on as the reference
  // ball's from its launch.
  walker: [['open', { vx: '1.000', vy: '29.528', r_omega: '2.500', x: '1.067' }],
           [takeOffStep, { vx: '-0.286', r_omega: '-1.964' }]],
  // The ideal ball beside the steel one, after their first bounce: back at
  // x = 0.27 m at step 4600.
  real: [['open', { vx: '-1.000', r_omega: '-2.500', along: '1.7500' }],
         [2200, { x: (v) => v.toFixed(2) === '0.27' }]],
};

// What a lesson's options ask the class to do once its link is open, done
// by hand: tick the inset, open the real ball's figures, press "Pin this
// run", make the menu's choice.
async function byHand(page, options = {}) {
  if (options.inset) await panel.setCheck(page, 'panel-inset', true);
  if (options.real) await page.tab.click('#panel-real-toggle');
  if (options.pin) await panel.click(page, 'panel-pin');
  if (options.choose) await page.choose(options.choose.menu);
}

test('each lesson opens from the picker in its link\'s state, with the figures it states', async () => {
  const page = await openPage(browser);
  assert.match(await page.tab.evaluate(
      () => document.getElementById('panel-welcome')?.textContent ?? ''), /Run/);
  const lessons = await page.tab.evaluate(() => window.quindarvexPanel.lessons);
  assert.deepEqual(lessons.map((l) => l.id), Object.keys(lessonFigures));
  let pinnedBefore = false;
  for (const lesson of lessons) {
    await page.tab.click(`[data-lesson="${lesson.id}"]`);
    assert.equal(await page.tab.evaluate(() => location.hash), '#' + lesson.link);
    // A lesson's choice in the run's record, before the step after the
    // link's last.
    const choice = lesson.options?.choose;
    const steps = Number(lesson.link.match(/^steps=(\d+)/)[1]);
    assert.equal(await page.tab.evaluate(() => window.quindarvexPanel.link()),
                 choice ? `${lesson.link}&events=@${steps + 1}:${choice.event}` : lesson.link);
    assert.equal(await page.tab.evaluate(() => document.getElementById('panel-welcome')), null);
    const fromPicker = { ...await shown(page), charts: await charted(page) };
    const linked = await openPage(browser, { suffix: '#' + lesson.link });
    // The inset as the picker's page has it: lesson 7 ticks it, and it
    // stays for the lesson after.
    await panel.setCheck(linked, 'panel-inset', fromPicker.state.options.inset);
    await byHand(linked, lesson.options);
    const fromLink = { ...await shown(linked), charts: await charted(linked) };
    fromPicker.state.keep_mode = fromLink.state.keep_mode;  // same either way
    // The path that lesson 8 pinned stays charted on the picker's page.
    if (pinnedBefore) fromPicker.charts.pinned = fromLink.charts.pinned;
    pinnedBefore ||= Boolean(lesson.options?.pin);
    assert.deepEqual(fromPicker, fromLink, lesson.id);
    assert.equal(await linked.tab.evaluate(() => document.getElementById('panel-welcome')), null);
    await linked.close();
    // The stated figures, stepping on from the step opened.
    const detail = await page.tab.evaluate(() => document.querySelector('.lesson-detail').innerText);
    assert.match(detail, /Question for the class/);
    let stepped = 0;
    for (const [at, figures] of lessonFigures[lesson.id]) {
      const to = at === 'open' ? 0 : at;
      // A few steps with Step, a flight's worth straight through the
      // module, the figures then written as after a frame.
      await page.tab.evaluate((n) => {
        if (n > 100) {
          window.quindarvex.module._web_steps(window.quindarvex.engine, n);
          window.quindarvexPanel.refresh();
        } else {
          for (let i = 0; i < n; ++i) document.getElementById('panel-step').click();
        }
      }, to - stepped);
      stepped = to;
      const printed = await panel.printed(page);
      printed.contact = await page.tab.evaluate(() =>
        document.querySelector('[data-param-value="contact"]').textContent);
      for (const [name, want] of Object.entries(figures)) {
        if (typeof want === 'function') {
          assert.ok(want(Number(printed[name])), `${lesson.id} at ${at}: ${name} ${printed[name]}`);
        } else {
          assert.ok(printed[name].includes(want), `${lesson.id} at ${at}: ${name} ${printed[name]}, not ${want}`);
        }
      }
    }
  }
  await page.close();
});

// Lesson 4's question, tried as it says from its opening step: in the mode
// of "demo keep modified data from now", vx × 2 (+100%) and then ω × 0.60
// give 4R·ω = 3vx, and the ball leaves without horizontal velocity; in the
// mode at start-up the choice of ω brings vx back to 1 m/s.
test('lesson 4\'s question can be tried as it says', async () => {
  const page = await openPage(browser, { suffix: `#steps=${impactStep}&events=@1:vthetao*0.30` });
  for (const [keep, vx, rOmega] of [['keep-modified', '0.000', '-3.500'],
                                    ['keep-original', '-0.429', '-2.071']]) {
    await clickEvent(page, keep);
    await clickEvent(page, 'vxo=6');
    await page.tab.evaluate((n) => {
      document.querySelector('[data-param-field="vthetao"]').value = '0.6';
      document.querySelector('[data-param-set="vthetao"]').click();
      window.quindarvex.module._web_steps(window.quindarvex.engine, n);
      window.quindarvexPanel.refresh();
    }, takeOffStep);
    const printed = await panel.printed(page);
    assert.deepEqual([printed.phase, printed.vx, printed.r_omega], ['flight', vx, rOmega], keep);
  }
  await page.close();
});

test('a launch starts the charts afresh, the take-offs numbered from it', async () => {
  const page = await openPage(browser);
  await frames(page, 1500);  // past the first bounce
  let c = await charted(page);
  assert.deepEqual(c.takeOffs.map((t) => t.bounce), [0, 1]);
  const clock = (await page.state()).sim_clock;
  await page.choose(['Change_Theta_o', 'decrease  50%']);
  c = await charted(page);
  assert.deepEqual(c.takeOffs, [{ bounce: 0, vx: 1, r_omega: 1.2500000102072946 }]);
  assert.ok(c.samples <= 1 && (c.samples === 0 || c.firstClock > clock),
            'points of the run before the choice are left');
  await frames(page, 1300);
  c = await charted(page);
  let r = await panel.readouts(page);
  assert.equal(r.bounces, 1);
  assert.equal(c.takeOffs.length, r.bounces + 1);
  assert.deepEqual(c.takeOffs.map((t) => t.bounce), [0, 1]);
  assert.ok(c.firstClock > clock, `a sample at ${c.firstClock} from before ${clock}`);
  const relaunchClock = (await page.state()).sim_clock;
  await panel.click(page, 'panel-relaunch');
  await frames(page, 10);
  c = await charted(page);
  assert.deepEqual(c.takeOffs.map((t) => [t.bounce, t.vx]), [[0, 1]]);
  assert.ok(c.firstClock >= relaunchClock);
  await page.close();
  // Lessons 2 and 3 begin with their own launch, not the reference one.
  for (const [link, rOmega] of [[`steps=${impactStep}&events=@1:vthetao=1`, 1.2500000102072946],
                                [`steps=${impactStep}&events=@1:radius=6`, 5.000000040829181]]) {
    const lesson = await openPage(browser, { suffix: '#' + link });
    c = await charted(lesson);
    assert.equal(c.takeOffs.length, 1, link);
    assert.equal(c.takeOffs[0].bounce, 0);
    assert.equal(c.takeOffs[0].vx, 1);
    assert.ok(Math.abs(c.takeOffs[0].r_omega - rOmega) < 1e-9, `${link}: ${c.takeOffs[0].r_omega}`);
    await lesson.tab.evaluate(() => {
      for (let i = 0; i < 17; ++i) document.getElementById('panel-step').click();
    });
    c = await charted(lesson);
    r = await panel.readouts(lesson);
    assert.equal(c.takeOffs.length, r.bounces + 1);
    await lesson.close();
  }
});

// A link's charts are those of its run run to its step, frame by frame:
// every sample on the way, each after its take-offs, with or without a
// choice.
test('a link opens with the charts of its run run to its step', async () => {
  for (const choice of [null, ['Change_Theta_o', 'decrease  50%']]) {
    const ran = await openPage(browser);
    if (choice) await ran.choose(choice);
    await frames(ran, (3000 - (await ran.state()).steps) / 2);
    assert.equal((await ran.state()).steps, 3000);
    const live = await charted(ran);
    const link = await ran.tab.evaluate(() => window.quindarvexPanel.link());
    await ran.close();
    const linked = await openPage(browser, { suffix: '#' + link });
    const opened = await charted(linked);
    await linked.close();
    assert.ok(live.samples > 1000 && live.takeOffs.length === 2, JSON.stringify(live));
    assert.deepEqual(opened, live, link);
  }
});

test('over 2,400 steps of every lesson the sum shown keeps its digits', async () => {
  const page = await openPage(browser);
  const lessons = await page.tab.evaluate(() => window.quindarvexPanel.lessons);
  for (const lesson of lessons) {
    await page.tab.click(`[data-lesson="${lesson.id}"]`);
    const sums = await page.tab.evaluate(() => {
      const seen = new Set();
      const field = document.querySelector('[data-readout="total"]');
      for (let i = 0; i < 2400; ++i) {
        window.quindarvex.module._web_steps(window.quindarvex.engine, 1);
        window.quindarvexPanel.refresh();
        seen.add(field.textContent);
      }
      return [...seen];
    });
    assert.equal(sums.length, 1, `${lesson.id}: ${sums.join(', ')}`);
  }
  await page.close();
});

// Figures that the model holds equal shown with the same digits, on a
// boundary of them too: a sum of 801.375 J/kg, and the spin of 0.3125 J/kg
// of lesson 2's launch, which every second flight has again.
test('the sum, and the spin of every second flight, shown with steady digits', async () => {
  const cases = [
    { menu: ['Change_Vxo', 'decrease  50%'], total: '801.38', along: '1.3750', spin: '1.250' },
    { menu: ['Change_Theta_o', 'decrease  50%'], total: '800.81', along: '0.8125', spin: '0.313' },
  ];
  for (const { menu, ...expected } of cases) {
    const page = await openPage(browser);
    await page.choose(menu);
    const shown = await page.tab.evaluate(() => {
      const seen = { total: new Set(), along: new Set(), spin: new Set() };
      const text = (name) => document.querySelector(`[data-readout="${name}"]`).textContent;
      const flight = 1;  // the model's flight phase
      for (let i = 0; i < 7100; ++i) {
        window.quindarvex.module._web_steps(window.quindarvex.engine, 1);
        window.quindarvexPanel.refresh();
        const r = window.quindarvexPanel.readouts();
        seen.total.add(text('total'));
        seen.along.add(text('along'));
        if (r.phase === flight && r.bounces % 2 === 0) seen.spin.add(text('spin'));
      }
      return Object.fromEntries(Object.entries(seen).map(([k, v]) => [k, [...v]]));
    });
    for (const [name, figure] of Object.entries(expected)) {
      assert.deepEqual(shown[name], [figure], `${menu[0]}: ${name}`);
    }
    await page.close();
  }
});

test('each chart is saved as a PNG picture', async () => {
  const page = await openPage(browser);
  await frames(page, 300);
  for (const name of ['path', 'x', 'takeOff', 'energy']) {
    const url = await page.tab.evaluate((n) => window.quindarvexPanel.chartPicture(n), name);
    const png = Buffer.from(url.replace(/^data:image\/png;base64,/, ''), 'base64');
    assert.equal(png.subarray(1, 4).toString(), 'PNG', name);
    assert.ok(png.readUInt32BE(16) >= 500 && png.readUInt32BE(20) > 170, name);
  }
  // Its button downloads the picture.
  await download(page, { file: 'quindarvex-energy.png',
                         start: () => page.tab.click('button.chart-png[data-chart="energy"]') });
  await page.close();
});

// The values shown are those that the next relaunch takes: in flight and
// in the middle of a contact, in both keep modes, Relaunch then gives them.
test('the parameters shown are those of the next relaunch', async () => {
  const page = await openPage(browser);
  const values = () => page.tab.evaluate(() => {
    const out = {};
    for (const e of document.querySelectorAll('#panel-params [data-param-value]')) {
      out[e.dataset.paramValue] = e.textContent;
    }
    return out;
  });
  await clickEvent(page, 'vxo=7');
  await panel.setCheck(page, 'panel-bounce', true);
  for (const keep of ['keep-original', 'keep-modified']) {
    await clickEvent(page, keep);
    await clickEvent(page, 'vxo=7');
    for (const extra of [0, 8]) {
      // To the first impact, past it into the next flight, or into the
      // middle of the contact.
      await page.tab.evaluate((n) => {
        window.quindarvex.module._web_steps(window.quindarvex.engine, n);
        window.quindarvexPanel.refresh();
      }, lastFlightStep + (extra === 0 ? 100 : extra));
      const shownBefore = await values();
      await panel.click(page, 'panel-relaunch');
      const s = await page.state();
      const mm = (v) => (v * 1e3).toFixed(3);
      assert.equal(shownBefore.vxo, s.vxo.toFixed(3), `${keep} +${extra}: vxo`);
      assert.equal(shownBefore.vyo, s.vyo.toFixed(2), `${keep} +${extra}: vyo`);
      assert.equal(shownBefore.vthetao, s.vthetao.toFixed(2), `${keep} +${extra}: vthetao`);
      assert.equal(shownBefore.radius, mm(0.0075), `${keep}: radius`);
      if (keep === 'keep-original') {
        assert.equal(shownBefore.vxo, '3.000');
      } else if (extra === 0) {
        // The parameter chosen is its reference value times the factor
        // again; the spin not chosen takes the magnitude of the first
        // take-off's: R w = -(10 * 3 + 3 * 2.5) / 7.
        assert.equal(shownBefore.vxo, '3.000');
        assert.ok(Math.abs(Number(shownBefore.vthetao) - 37.5 / 7 / 0.0075) < 0.02,
                  `vthetao ${shownBefore.vthetao}`);
      }
      assert.deepEqual(await values(), shownBefore, `${keep} +${extra}: after the relaunch`);
    }
  }
  await page.close();
});
