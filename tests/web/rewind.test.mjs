// Rewind: any earlier step of the run shown again from the panel's
// timeline is the step that a forward run at one step per frame stops at,
// on the canvas, in the figures and in the model, with and without the
// camera keeping the ball in view; running on from it leaves the run and
// its CSV as if the later steps and choices had never been.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { launchBrowser, openPage } from './browser.mjs';
import { download, english, panel, traceOutput, traceRows, waitHeld } from './panel_fixture.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser?.close());

const lastStep = 5600;
// A tripled vxo, chosen before this step: the ball flies 24.5 m, far out of
// the window, so that the camera that keeps it in view moves.
const choiceStep = 1000;
const choice = `@${choiceStep}:vxo=7`;
const reference = traceRows(traceOutput(`quindarvex-trace --steps ${lastStep} ${choice}`));

// The first bounce, from the trace: its impact step, mid-contact and its
// take-off step.
const impact = reference.findIndex((row, n) => n > 0 && row.phase === 2);
const takeOff = reference.findIndex((row, n) => n > impact && row.phase === 1);
const middle = Math.round((impact + takeOff) / 2);
const shownSteps = [1, impact, middle, takeOff, 5200];

// A page at one step per frame from step 0 (its first frame took the
// window's two steps: the program starts again after it), the camera
// keeping the ball in view or not.
async function openRun(follow) {
  const page = await openPage(browser);
  await page.tab.evaluate(() => {
    window.quindarvex.module._web_start(window.quindarvex.engine);
    window.quindarvex.setStepsPerFrame(1);
  });
  if (follow) await panel.setCheck(page, 'panel-follow', true);
  return page;
}

async function forwardTo(page, step) {
  const now = (await page.state()).steps;
  if (now < choiceStep - 1 && step >= choiceStep) {
    await page.frames(choiceStep - 1 - now);
    await page.tab.evaluate(() => window.quindarvex.setStepsPerFrame(0));
    await page.choose(['Change_Vxo', 'increase  200%']);
    await page.tab.evaluate(() => window.quindarvex.setStepsPerFrame(1));
  }
  await page.frames(step - (await page.state()).steps);
  assert.equal((await page.state()).steps, step);
}

// What a user sees at a step: the canvas and the panel's figures, and the
// model's state.
async function seen(page) {
  const { frames, ...state } = await page.state();
  return { picture: await page.canvasPicture(), printed: await panel.printed(page), state };
}

// The timeline's slider moved to a step, as a user drags it.
function slideTo(page, step) {
  return page.tab.evaluate((n) => {
    const slider = document.getElementById('panel-timeline');
    slider.value = String(n);
    slider.dispatchEvent(new Event('input', { bubbles: true }));
  }, step);
}

describe('rewind to any step', () => {
  for (const follow of [false, true]) {
    test(`${follow ? 'keeping the ball in view' : 'camera fixed'}: a step shown again is ` +
         'the step a forward run stops at', async () => {
      const forward = await openRun(follow);
      const expected = new Map();
      for (const n of shownSteps) {
        await forwardTo(forward, n);
        expected.set(n, await seen(forward));
      }
      await forward.close();

      const page = await openRun(follow);
      await forwardTo(page, lastStep);
      // Out of order, and one step back and forward with the buttons.
      for (const n of [5200, 1, takeOff, impact, middle]) {
        await slideTo(page, n);
        const s = await seen(page);
        const e = expected.get(n);
        assert.deepEqual(s.state, e.state, `step ${n}: the state`);
        assert.deepEqual(s.printed, e.printed, `step ${n}: the figures`);
        assert.ok(Buffer.compare(s.picture.data, e.picture.data) === 0,
                  `step ${n}: the canvas differs from the forward run's`);
        const row = reference[n];
        for (const name of ['sim_clock', 'ball_x', 'ball_y', 'ball_angle', 'vxo', 'vyo',
                            'vthetao', 'flight_time']) {
          assert.equal(Number(s.state[name].toPrecision(9)), row[name], `step ${n}: ${name}`);
        }
        assert.equal(s.state.ball_phase, row.phase, `step ${n}: phase`);
      }
      if (follow) {
        const shift = await page.tab.evaluate(
          () => quindarvexCore.createCore(window.quindarvex.module).timeline().camera_shift);
        assert.ok(shift > 0.5, `the camera followed the ball (shift ${shift})`);
      }
      await panel.click(page, 'panel-forward');
      await panel.click(page, 'panel-back');
      const back = await seen(page);
      assert.ok(Buffer.compare(back.picture.data, expected.get(middle).picture.data) === 0,
                'one step forward and back');
      assert.match(await page.tab.evaluate(
        () => document.getElementById('panel-timeline-label').textContent),
        new RegExp(`step ${english(middle)} of ${english(lastStep)} shown again`));
      await page.close();
    });
  }

  test('running on from a step shown again drops the later steps and choices', async () => {
    const page = await openRun(false);
    await forwardTo(page, lastStep);
    await slideTo(page, middle);
    // The link and the CSV describe the run up to the step shown.
    for (let i = 0; i < 10; ++i) await panel.click(page, 'panel-step');
    assert.equal((await page.state()).steps, middle + 10);
    const command = `quindarvex-trace --steps ${middle + 10} ${choice}`;
    assert.equal(await panel.command(page), command);
    const csv = await download(page);
    assert.ok(Buffer.compare(csv, traceOutput(command)) === 0,
              'the CSV is the trace tool\'s of the run that remains');
    assert.equal(await page.tab.evaluate(() => window.quindarvexPanel.link()),
                 `steps=${middle + 10}&events=${choice}`);
    const timeline = await page.tab.evaluate(
      () => quindarvexCore.createCore(window.quindarvex.module).timeline());
    assert.equal(timeline.last_step, middle + 10);
    // A choice made from a step shown again, after a pin made later: the pin
    // stays as it was made.
    await forwardTo(page, middle + 500);
    await panel.click(page, 'panel-pin');
    await slideTo(page, 2000);
    await page.tab.evaluate(() => window.quindarvex.setStepsPerFrame(0));
    await page.choose(['Change_Vyo', 'increase  25%']);
    const events = await page.tab.evaluate(() => window.quindarvexPanel.events());
    assert.deepEqual(events, [choice, '@2001:vyo=5']);
    const core = await page.tab.evaluate(() => {
      const c = quindarvexCore.createCore(window.quindarvex.module);
      return { pinned: c.pinnedLink(), ghost: c.ghost().shown };
    });
    assert.deepEqual(core, { pinned: `steps=${middle + 500}&events=${choice}`, ghost: 1 });
    await page.close();
  });
});

// The trail after a move on the timeline: the path from the launch in force
// to the step shown, the points that a page opened from the run's link at
// that step draws; running on from there, the points of the link at the
// step it ran to. (The canvases themselves differ: a link's last frame
// shows its last two poses, as the window does.)
describe('the trail at a step shown again', () => {
  const trail = (page) => page.tab.evaluate(() => {
    const o = window.quindarvexPanel.views.overlay();
    return o === null ? null : Array.from(o.trail);
  });
  const opened = async (link) => {
    const page = await openPage(browser, { suffix: '#' + link });
    await panel.setCheck(page, 'panel-trail', true);
    return page;
  };
  const link = (page) => page.tab.evaluate(() => window.quindarvexPanel.link());
  const cases = [
    { name: 'one step back', link: 'steps=5000', moves: [['back']] },
    { name: 'across a choice, both ways', link: 'steps=5000&events=@3000:vyo=5',
      moves: [['slide', 4000], ['slide', 2000], ['slide', 3000], ['forward']] },
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const page = await opened(c.link);
      assert.ok((await trail(page)).length > 200, 'the link draws its path');
      for (const [move, step] of c.moves) {
        if (move === 'slide') await slideTo(page, step);
        else await panel.click(page, `panel-${move}`);
        const at = await link(page);
        const other = await opened(at);
        assert.deepEqual(await trail(page), await trail(other), `${move} to ${at}`);
        await other.close();
      }
      // Run on at the page's pace, then paused.
      const from = (await page.state()).steps;
      await panel.click(page, 'panel-run');
      await page.waitForState((s) => s.steps >= from + 100, 'the run going on', 60_000);
      await panel.click(page, 'panel-run');
      await waitHeld(page, 'the pause');
      const ran = await link(page);
      const other = await opened(ran);
      assert.deepEqual(await trail(page), await trail(other), `run on to ${ran}`);
      await other.close();
      await page.close();
    });
  }
});
