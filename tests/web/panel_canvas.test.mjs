// The canvas beside the teaching panel: with the panel's defaults it shows,
// pixel for pixel, what the page shows without the panel, over frames, menu
// choices and keys; "keep the ball in view" keeps a ball that flies off the
// floor's visible part in the window, the text where it was.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launchBrowser, openPage, windowSize } from './browser.mjs';
import { ballCentre } from './pictures.mjs';
import { frames, panel } from './panel_fixture.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser?.close());

// What both pages go through, with a picture of the canvas at each mark.
const script = [
  { mark: 'the first frame' },
  { frames: 1, mark: 'the HUD' },
  { frames: 150, mark: 'high in flight' },
  { choose: ['Change_Vyo', 'increase  25%'], mark: 'after a menu choice' },
  { frames: 40, mark: 'the new flight' },
  // The first key press after start-up leaves the animation stopped.
  { keys: ['Enter'], wait: 10, mark: 'a key pressed' },
  { choose: ['Change_speed', 'super fastest'] },
  { frames: 115, mark: 'at the floor' },
  { frames: 1, mark: 'in contact' },
  { choose: ['demo keep modified data from now'] },
  { choose: ['Change_Theta_o', 'decrease  50%'] },
  { frames: 500, mark: 'walking, keep modified' },
];

async function run(page) {
  const pictures = [];
  const states = [];
  for (const step of script) {
    if (step.frames) await frames(page, step.frames);
    if (step.choose) await page.choose(step.choose);
    if (step.keys) {
      await page.focusCanvas();
      for (const key of step.keys) await page.press(key);
      if (step.wait) await page.animationFrames(step.wait);
    }
    if (step.mark) {
      pictures.push({ mark: step.mark, picture: await page.canvasPicture() });
      const s = await page.state();
      states.push({ mark: step.mark, steps: s.steps, clock: s.sim_clock });
    }
  }
  return { pictures, states };
}

test('with the panel at its defaults the canvas is the one without the panel',
     async () => {
  // The page alone at the desktop window's size, where its canvas is that size.
  const bare = await openPage(browser, { panel: false, size: windowSize });
  const alone = await run(bare);
  assert.equal(await bare.tab.evaluate(() => document.getElementById('panel')), null);
  await bare.close();

  const withPanel = await openPage(browser);
  const beside = await run(withPanel);
  assert.ok(await withPanel.tab.evaluate(() => document.getElementById('panel') !== null));
  // The panel followed the page step for step all along.
  assert.equal(await panel.notice(withPanel), '');
  assert.equal((await panel.readouts(withPanel)).steps,
               (await withPanel.state()).steps);
  await withPanel.close();

  assert.equal(beside.pictures.length, alone.pictures.length);
  for (const [i, shot] of alone.pictures.entries()) {
    const other = beside.pictures[i];
    assert.deepEqual(beside.states[i], alone.states[i], shot.mark);
    assert.equal(other.picture.width, 750, shot.mark);
    assert.equal(other.picture.height, 750, shot.mark);
    assert.ok(Buffer.compare(other.picture.data, shot.picture.data) === 0,
              `${shot.mark}: the canvas differs with the panel`);
  }
});

// The ball of vxo tripled, at the fastest speed, lands past the right edge
// of the window: followed, it stays in the window; the HUD stays put.
test('keep the ball in view follows the ball along the floor', async () => {
  const hudRows = (picture) => picture.data.subarray(3 * 650 * picture.width);
  const shots = {};
  for (const follow of [false, true]) {
    const page = await openPage(browser);
    await page.choose(['Change_speed', 'super fastest']);
    await page.choose(['demo keep modified data from now']);
    await page.choose(['Change_Vxo', 'increase  200%']);
    if (follow) await panel.setCheck(page, 'panel-follow', true);
    await frames(page, 116);
    const s = await page.state();
    assert.ok(s.ball_x > 24, `the ball at x = ${s.ball_x}, not yet landed`);
    shots[follow] = await page.canvasPicture();
    await page.close();
  }
  assert.equal(ballCentre(shots[false]), null, 'the ball was in the window unfollowed');
  const centre = ballCentre(shots[true]);
  assert.ok(centre !== null && centre.pixels > 500 && centre.x > 375 && centre.x < 740,
            `the followed ball is not whole in the window: ${JSON.stringify(centre)}`);
  assert.ok(Buffer.compare(hudRows(shots[false]), hudRows(shots[true])) === 0,
            'the HUD moved with the camera');
});
