// The run kept by the teaching panel: its CSV download is byte for byte the
// native trace tool's for the same events, its link replays it in a fresh
// page to the same state, and a bad link is refused whole with a notice.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launchBrowser, openPage } from './browser.mjs';
import { download, english, frames, panel, traceOutput, traceRows, waitHeld }
  from './panel_fixture.mjs';
import { impactStep, takeOffStep, twoBounceSteps } from './reference_run.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser?.close());

// Each run: what is done on the page (frames drawn, menu choices by label,
// panel buttons), and the trace command that the panel then shows.
const runs = [
  { name: 'the first frames only', actions: [], command: 'quindarvex-trace --steps 2' },
  { name: 'a bounce and a half of the reference ball',
    actions: [{ frames: 1800 }], command: 'quindarvex-trace --steps 3602' },
  { name: 'half the spin from the start, then faster',
    actions: [{ choose: ['Change_Theta_o', 'decrease  50%'] }, { frames: 1300 },
              { choose: ['Change_speed', 'faster'] }, { frames: 200 }],
    command: 'quindarvex-trace --steps 3006 @3:vthetao=1 @2605:speed=5' },
  { name: 'keep modified data, then a bigger and heavier ball',
    actions: [{ frames: 1200 }, { choose: ['demo keep modified data from now'] },
              { frames: 1200 }, { choose: ['Change_radius', 'increase  100%'] },
              { choose: ['Change_mass', 'increase  25%'] }, { frames: 400 }],
    command: 'quindarvex-trace --steps 5608 @2403:keep-modified ' +
             '@4805:radius=6 @4807:mass=5' },
  { name: 'Y and nu, a relaunch and single steps',
    actions: [{ choose: ['Change_Y', 'increase  200%'] },
              { choose: ['Change_nu', 'decrease   5%'] }, { frames: 100 },
              { click: 'panel-relaunch' }, { click: 'panel-step' },
              { click: 'panel-step' }, { click: 'panel-step' }],
    command: 'quindarvex-trace --steps 211 @3:Y=7 @5:nu=3 @207:nu=3' },
];

async function act(page, actions) {
  for (const a of actions) {
    if (a.frames) await frames(page, a.frames);
    if (a.choose) await page.choose(a.choose);
    if (a.click) await panel.click(page, a.click);
  }
}

for (const run of runs) {
  test(`the CSV download is the trace tool's: ${run.name}`, async () => {
    const page = await openPage(browser);
    await act(page, run.actions);
    const command = await panel.command(page);
    assert.equal(command, run.command);
    const csv = await download(page);
    const expected = traceOutput(command);
    assert.ok(csv.equals(expected),
              `the CSV (${csv.length} bytes) differs from the tool's ` +
              `(${expected.length} bytes)`);
    const s = await page.state();
    assert.equal(csv.toString().trimEnd().split('\n').length, s.steps + 1);
    await page.close();
  });
}

// The link of a run, opened in a fresh tab, replays it: the same state,
// the same figures, the same canvas (HUD and ball), the same CSV.
test('a copied link reopened in a fresh page reaches the same state', async () => {
  const cases = [
    [{ choose: ['Change_Theta_o', 'decrease  50%'] }, { frames: 2400 },
     { choose: ['Change_speed', 'fast'] }, { frames: 333 }],
    // Paused on an impact step, with a choice made since the last step.
    [{ choose: ['Change_gravity', 'increase  25%'] }, { check: 'panel-bounce' },
     { frames: 1000 }, { held: true }, { choose: ['Change_Vyo', 'decrease  25%'] }],
  ];
  for (const actions of cases) {
    const page = await openPage(browser);
    for (const a of actions) {
      if (a.check) await panel.setCheck(page, a.check, true);
      else if (a.held) await waitHeld(page, 'the stop at the bounce');
      else await act(page, [a]);
    }
    await panel.click(page, 'panel-copy');
    const link = await page.tab.evaluate(() => location.href);
    assert.match(link, /#steps=\d+&events=@/);
    assert.equal(await page.tab.evaluate(() => document.getElementById('panel-link').value),
                 link);
    const original = {
      state: await page.state(), printed: await panel.printed(page),
      picture: await page.canvasPicture(), csv: await download(page),
    };
    await page.close();

    const tab = await browser.newPage();
    await tab.close();  // a fresh tab of its own for the link
    const reopened = await openPage(browser, { suffix: link.slice(link.indexOf('#')) });
    assert.equal(await panel.notice(reopened), '');
    const s = await reopened.state();
    for (const key of ['steps', 'sim_clock', 'ball_phase', 'ball_x', 'ball_y',
                       'ball_angle', 'vxo', 'vyo', 'vthetao', 'flight_time',
                       'contact_time', 'keep_mode', 'flight_dt']) {
      assert.equal(s[key], original.state[key], key);
    }
    assert.deepEqual(s.param_ratio, original.state.param_ratio);
    assert.equal(s.running, false);
    assert.deepEqual(await panel.printed(reopened), original.printed);
    const picture = await reopened.canvasPicture();
    assert.ok(Buffer.compare(picture.data, original.picture.data) === 0,
              'the reopened canvas differs');
    assert.ok((await download(reopened)).equals(original.csv),
              'the reopened CSV differs');
    // Held where the link left it: a redraw takes no step.
    await frames(reopened, 3);
    assert.equal((await reopened.state()).steps, s.steps);
    await reopened.close();
  }
});

// A choice while paused: the figures and the canvas's ball stay those of
// the step shown, its row of the tool's CSV, and the parameters say that
// the next step launches the ball; after that step, they are the next
// row's, and the canvas is that of a page opened at its link.
test('after a choice while paused the figures are the CSV row of the step shown', async () => {
  const shown = 5000;
  const printedRow = (row) => {
    const digits = (v, n) => new Intl.NumberFormat('en', {
      minimumFractionDigits: n, maximumFractionDigits: n }).format(v);
    return { x: digits(row.ball_x, 3), vx: digits(row['vx (m/s)'], 3),
             vy: digits(row['vy (m/s)'], 3), omega: digits(row['omega (rad/s)'], 2),
             r_omega: digits(row['R*omega (m/s)'], 3), bounces: String(row.bounces),
             steps: english(row.step) };
  };
  const part = (printed) => Object.fromEntries(
    ['x', 'vx', 'vy', 'omega', 'r_omega', 'bounces', 'steps'].map((n) => [n, printed[n]]));
  const launchLine = (page) => page.tab.evaluate(() => {
    const p = document.querySelector('[data-param-value="launch"]');
    return p.hidden ? null : p.textContent;
  });
  // A speed leaves the HUD as it was, half the spin changes its percentage.
  const choices = [
    { menu: ['Change_speed', 'faster'], event: 'speed=5', sameCanvas: true },
    { menu: ['Change_Theta_o', 'decrease  50%'], event: 'vthetao=1', sameCanvas: false },
  ];
  for (const choice of choices) {
    const page = await openPage(browser, { suffix: `#steps=${shown - 1}` });
    await panel.click(page, 'panel-step');
    const before = { printed: await panel.printed(page), picture: await page.canvasPicture() };
    const row = traceRows(traceOutput(`quindarvex-trace --steps ${shown} --derived`))[shown];
    assert.deepEqual(part(before.printed), printedRow(row), 'the step shown');
    await page.choose(choice.menu);
    assert.deepEqual(await panel.printed(page), before.printed, `${choice.event}: the figures`);
    const s = await page.state();
    for (const name of ['ball_x', 'ball_y', 'ball_angle']) {
      assert.equal(Number(s[name].toPrecision(9)), row[name], `${choice.event}: ${name}`);
    }
    if (choice.sameCanvas) {
      assert.ok(Buffer.compare((await page.canvasPicture()).data, before.picture.data) === 0,
                `${choice.event}: the canvas's ball moved`);
    }
    assert.match(await launchLine(page), new RegExp(`^Next launch at step ${english(shown + 1)}:`));

    await panel.click(page, 'panel-step');
    const link = `steps=${shown + 1}&events=@${shown + 1}:${choice.event}`;
    const next = traceRows(traceOutput(
      `quindarvex-trace --steps ${shown + 1} --derived @${shown + 1}:${choice.event}`))[shown + 1];
    assert.deepEqual(part(await panel.printed(page)), printedRow(next), `${choice.event}: launched`);
    assert.equal(await launchLine(page), null);
    assert.equal(await page.tab.evaluate(() => window.quindarvexPanel.link()), link);
    const after = { printed: await panel.printed(page), picture: await page.canvasPicture() };
    await page.close();
    const opened = await openPage(browser, { suffix: '#' + link });
    assert.deepEqual(await panel.printed(opened), after.printed);
    assert.ok(Buffer.compare((await opened.canvasPicture()).data, after.picture.data) === 0,
              `${choice.event}: the canvas after the step differs from its link's`);
    await opened.close();
  }
});

// A bad link: the page at its start (its first frame drawn, no choice
// made), a one-line notice naming the bad part, nothing of it applied.
const badLinks = [
  [`#steps=${twoBounceSteps}&events=@1:vthetao=1,@${takeOffStep + 1}:spee=5`,
   `unknown event '@${takeOffStep + 1}:spee=5'`],
  ['#steps=100&events=vyo=9', "unknown event 'vyo=9'"],
  ['#steps=100&events=@0:vyo=1', "unknown event '@0:vyo=1'"],
  ['#steps=100&events=@200:mass=2', "event step beyond the last step: '@200:mass=2'"],
  ['#steps=lots', "not a positive integer: 'lots'"],
  ['#steps=5000000', "more steps than a link replays (at most 1000000): '5000000'"],
  ['#events=vyo=5', 'no step count (steps=N) in the link'],
  ['#steps=100&colour=red', "unknown part 'colour=red'"],
  ['#steps=100&events=vyo=1%3Cimg%20src=x%3E', "unknown event 'vyo=1<img src=x>'"],
  ['#steps=100&events=%E0%A4', "unknown event '\\xe0\\xa4'"],
  ['#steps=100&steps=200', "repeated part 'steps=200'"],
  ['#' + 'x'.repeat(5000), 'link longer than 4096 characters'],
];

test('every bad link is refused with its notice and leaves the page at its start',
     async () => {
  for (const [fragment, reason] of badLinks) {
    const page = await openPage(browser, { suffix: fragment });
    const expected = `This link was not opened: ${reason}. ` +
                     'The run starts from the beginning.';
    assert.equal(await panel.notice(page), expected, fragment.slice(0, 60));
    const s = await page.state();
    assert.equal(s.steps, 2, fragment.slice(0, 60));
    assert.deepEqual(s.param_ratio, [1, 1, 1, 1, 1, 1, 1, 1]);
    assert.equal(s.flight_dt, Math.fround(0.0035));
    assert.deepEqual(await page.tab.evaluate(() => window.quindarvexPanel.events()), []);
    assert.equal(await panel.command(page), 'quindarvex-trace --steps 2');
    // The fragment reached the page as text only.
    assert.equal(await page.tab.evaluate(() => document.querySelectorAll('#panel img').length), 0);
    // And the page goes on from its start as usual.
    await frames(page, 1);
    assert.equal((await page.state()).steps, 4);
    await page.close();
  }
});

// The three lessons of the README open on their first impact step, paused,
// with the launch values that the README gives them.
test('the lessons\' links open paused on the first impact', async () => {
  const lessons = [
    [`#steps=${impactStep}`, '1.000', '2.500', `quindarvex-trace --steps ${impactStep}`],
    [`#steps=${impactStep}&events=@1:vthetao=1`, '1.000', '1.250',
     `quindarvex-trace --steps ${impactStep} @1:vthetao=1`],
    [`#steps=${impactStep}&events=@1:radius=6`, '1.000', '5.000',
     `quindarvex-trace --steps ${impactStep} @1:radius=6`],
  ];
  for (const [fragment, vx, rOmega, command] of lessons) {
    const page = await openPage(browser, { suffix: fragment });
    assert.equal(await panel.notice(page), '', fragment);
    const s = await page.state();
    assert.equal(s.steps, impactStep);
    assert.equal(s.ball_phase, 2);
    assert.equal(s.running, false);
    const printed = await panel.printed(page);
    // The impact step still reads the flight that it ends.
    assert.equal(printed.vx, vx);
    assert.equal(printed.r_omega, rOmega);
    assert.equal(printed.phase, 'contact');
    assert.equal(printed.bounces, '1');
    assert.equal(await panel.command(page), command);
    await page.close();
  }
});

// A browser that cannot make the CSV's Blobs (no memory left): the panel
// says the CSV is not whole, and the module keeps nothing of it; once the
// browser can again, the CSV is whole.
test('a CSV whose pieces the browser cannot take leaves nothing behind', async () => {
  const page = await openPage(browser, { suffix: '#steps=60000' });
  const heap = () => page.tab.evaluate(() => window.quindarvex.module._web_heap_in_use());
  const before = await heap();
  await page.tab.evaluate(() => {
    window.realBlob = window.Blob;
    window.Blob = class { constructor() { throw new RangeError('planted: out of memory'); } };
  });
  await page.tab.evaluate(() => document.getElementById('panel-csv').click());
  assert.equal(await panel.notice(page), 'The CSV could not be written whole.');
  assert.equal(await heap(), before, 'the module kept what it wrote');
  await page.tab.evaluate(() => { window.Blob = window.realBlob; });
  const csv = await download(page);
  assert.ok(csv.equals(traceOutput(await panel.command(page))), 'the CSV afterwards');
  assert.equal(await heap(), before);
  await page.close();
});
