// What the panel draws over the canvas when asked: the contact magnified,
// the velocity and spin arrows, the trail since the last launch and the
// scale, and the camera that keeps the ball in view upward as well. Each
// option is off at first; ticked and unticked again, the canvas is the
// page's without the panel.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { launchBrowser, openPage, windowSize } from './browser.mjs';
import { frames, panel } from './panel_fixture.mjs';
import { impactStep, midContactStep, takeOffStep } from './reference_run.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser?.close());

const options = { inset: 'panel-inset', vectors: 'panel-vectors', trail: 'panel-trail',
                  scale: 'panel-scale' };

const overlay = (page) => page.tab.evaluate(() => {
  const o = window.quindarvexPanel.views.overlay();
  if (o === null) return null;
  // Typed arrays as plain ones, to cross to the test.
  const plain = (v) => (ArrayBuffer.isView(v) ? Array.from(v)
    : Array.isArray(v) ? v.map(plain)
    : v !== null && typeof v === 'object'
      ? Object.fromEntries(Object.entries(v).map(([k, x]) => [k, plain(x)])) : v);
  return { ...plain(o), texts: o.texts.map((t) => String.fromCharCode(...t.bytes)) };
});

// A pixel of the picture (rows from the top) near window pixel (x, y) of
// the overlay (rows from the bottom) of about the colour c (0 to 1).
function near(picture, x, y, colour, reach = 2) {
  const want = colour.map((c) => Math.round(255 * c));
  for (let dy = -reach; dy <= reach; ++dy) {
    for (let dx = -reach; dx <= reach; ++dx) {
      const px = Math.round(x) + dx;
      const py = picture.height - 1 - Math.round(y) + dy;
      if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) continue;
      const p = 3 * (py * picture.width + px);
      if (want.every((v, i) => Math.abs(picture.data[p + i] - v) <= 40)) return true;
    }
  }
  return false;
}

// The inset's part of a picture.
function insetPixels(picture, o) {
  const [x0, y0] = o.inset_corner;
  const [w, h] = o.inset_size;
  const rows = [];
  for (let y = picture.height - y0 - h; y < picture.height - y0; ++y) {
    rows.push(picture.data.subarray(3 * (y * picture.width + x0),
                                    3 * (y * picture.width + x0 + w)));
  }
  return Buffer.concat(rows);
}

test('options ticked and unticked again leave the canvas the one without the panel',
     async () => {
  // The page alone at the desktop window's size, where its canvas is that size.
  const bare = await openPage(browser, { panel: false, size: windowSize });
  await frames(bare, 150);
  await frames(bare, 3);
  const alone = await bare.canvasPicture();
  await bare.close();

  const page = await openPage(browser);
  await frames(page, 150);
  for (const id of Object.values(options)) await panel.setCheck(page, id, true);
  const drawn = await overlay(page);
  assert.ok(drawn.line_count > 0 && drawn.caption === 1, 'nothing was drawn over the scene');
  for (const id of Object.values(options)) await panel.setCheck(page, id, false);
  assert.equal(await overlay(page), null);
  await frames(page, 3);
  const beside = await page.canvasPicture();
  await page.close();
  assert.ok(Buffer.compare(alone.data, beside.data) === 0,
            'the canvas differs after the options were switched off');
});

// Fifteen contact steps and the take-off, one at a time from the impact
// step, of the reference ball and of the ball with half the spin.
describe('the contact magnified', () => {
  const lessons = [
    { name: 'the reference ball', link: `#steps=${impactStep}`, slideAtImpact: 3.5,
      slideAtTakeOff: '-3.50' },
    { name: 'half the spin', link: `#steps=${impactStep}&events=@1:vthetao=1`,
      slideAtImpact: 2.25, slideAtTakeOff: '-2.25' },
  ];
  for (const lesson of lessons) {
    test(lesson.name, async () => {
      const page = await openPage(browser, { suffix: lesson.link });
      await panel.setCheck(page, 'panel-inset', true);
      const atImpact = await overlay(page);
      assert.equal((await page.state()).steps, impactStep);
      assert.equal(atImpact.inset_shown, 0, 'the inset shows at the impact step');
      let previous = await page.canvasPicture();
      const seen = [];
      for (let n = impactStep + 1; n <= takeOffStep; ++n) {
        await panel.click(page, 'panel-step');
        await page.waitForState((s) => s.steps === n, `step ${n}`);
        const o = await overlay(page);
        const picture = await page.canvasPicture();
        const r = await panel.readouts(page);
        if (n === takeOffStep) {
          // Back in flight, the inset shows the release: the sliding
          // reversed.
          assert.equal(r.phase, 1);
          assert.equal(o.inset_shown, 1, 'no inset at the take-off');
          assert.ok(o.texts.includes(`contact point slides ${lesson.slideAtTakeOff} m/s`),
                    JSON.stringify(o.texts));
          assert.ok(o.texts.includes('the contact magnified: take-off'));
          break;
        }
        assert.equal(o.inset_shown, 1, `no inset at contact step ${n}`);
        // Its pixels change at every step.
        if (seen.length > 0) {
          assert.ok(Buffer.compare(insetPixels(previous, o), insetPixels(picture, o)) !== 0,
                    `the inset did not change at step ${n}`);
        }
        // The sliding arrow follows vx + R omega; the force along the
        // floor is -k stretch, drawn against the stretch.
        const slide = r.vx + r.r_omega;
        assert.ok(Math.abs(o.slide - slide) < 1e-6 * Math.max(1, Math.abs(slide)),
                  `slide ${o.slide} against ${slide}`);
        assert.ok(o.slide_arrow * slide >= 0);
        assert.ok(o.along_arrow * o.stretch <= 0);
        // The printed magnification is the one the stretch is drawn at.
        const printed = o.texts.find((t) => t.startsWith('squeeze, grip: 10 px = '));
        assert.ok(/= ([\d.e+-]+) (nm|\xb5m|pm|mm)$/.test(printed), JSON.stringify(printed));
        const [, figure, unit] = /= ([\d.e+-]+) (nm|\xb5m|pm|mm)$/.exec(printed);
        const metres = Number(figure) * { pm: 1e-12, nm: 1e-9, '\xb5m': 1e-6, mm: 1e-3 }[unit];
        const drawn = o.contact_point[0] - o.anchor[0];
        assert.ok(Math.abs(drawn - o.stretch * 10 / metres) < 0.01,
                  `stretch drawn ${drawn} px, printed 10 px = ${printed}`);
        // What the record says is on the canvas: the contact point, the tip
        // of the force along the floor, the tip of the sliding arrow.
        const [px, py] = o.contact_point;
        assert.ok(near(picture, px, py, [0.3, 0.8, 1.0]), `no contact point at step ${n}`);
        if (Math.abs(o.along_arrow) > 6) {
          assert.ok(near(picture, px + o.along_arrow / 2, py, [0.3, 1.0, 0.4]),
                    `no force arrow along the floor at step ${n}`);
        }
        seen.push({ n, along: Math.abs(o.along_arrow), slide: o.slide });
        previous = picture;
      }
      assert.equal(seen.length, 15);
      assert.ok(Math.abs(seen[0].slide - lesson.slideAtImpact) < 0.02 * lesson.slideAtImpact);
      const most = seen.reduce((a, b) => (b.along > a.along ? b : a));
      assert.equal(most.n, midContactStep, 'the grip is largest at mid-contact');
      assert.ok(seen[0].along < 0.25 * most.along && seen[14].along < 0.25 * most.along);
      await page.close();
    });
  }
});

test('the velocity arrow lies along the trail; the spin arrow turns with omega',
     async () => {
  const cases = [
    { link: '#steps=100', what: 'early in the flight' },
    { link: '#steps=2380', what: 'after the bounce' },
    { link: '#steps=2900&events=@1:vthetao=1', what: 'walking back' },
  ];
  for (const c of cases) {
    const page = await openPage(browser, { suffix: c.link });
    await panel.setCheck(page, 'panel-vectors', true);
    await panel.setCheck(page, 'panel-trail', true);
    for (let k = 0; k < 3; ++k) {
      await panel.click(page, 'panel-step');
    }
    await page.waitForState((s) => s.steps === Number(/steps=(\d+)/.exec(c.link)[1]) + 3,
                            c.what);
    const o = await overlay(page);
    const t = o.trail;
    const n = t.length;
    assert.ok(n >= 4, `${c.what}: no trail`);
    const tangent = Math.atan2(t[n - 1] - t[n - 3], t[n - 2] - t[n - 4]);
    const arrow = Math.atan2(o.velocity_tip[1] - o.centre[1], o.velocity_tip[0] - o.centre[0]);
    let off = Math.abs(tangent - arrow) * 180 / Math.PI;
    if (off > 180) off = 360 - off;
    assert.ok(off < 3, `${c.what}: the arrow is ${off} degrees off the trail`);
    const r = await panel.readouts(page);
    assert.equal(o.spin_turn, Math.sign(r.omega), `${c.what}: the spin arrow`);
    const picture = await page.canvasPicture();
    assert.ok(near(picture, (o.centre[0] + o.velocity_tip[0]) / 2,
                   (o.centre[1] + o.velocity_tip[1]) / 2, [0.2, 0.9, 1.0]),
              `${c.what}: no velocity arrow where the record says`);
    assert.ok(near(picture, o.spin_tip[0], o.spin_tip[1], [1.0, 0.9, 0.2], 3),
              `${c.what}: no spin arrow where the record says`);
    assert.ok(o.texts.includes('ball and heights not to scale; the drawn spin is slowed'));
    // The velocity diagram prints the velocity's own angle, atan(vy / vx).
    assert.ok(o.texts.includes('v, along the drawn path'), `${c.what}: the arrow's label`);
    const printed = o.texts.find((t) => t.startsWith('speed '));
    const angle = Math.atan(Math.abs(r.vy / r.vx)) * 180 / Math.PI;
    assert.equal(printed, `speed ${Math.hypot(r.vx, r.vy).toFixed(2)} m/s, ` +
                 `${angle.toFixed(1)}\xb0 ${r.vy < 0 ? 'down' : 'up'}`, c.what);
    await page.close();
  }
});

// The trail starts again at each launch: held after a relaunch, it is one
// point, at the ball's lowest point (the point whose height the scale
// marks: one drawn radius below its centre); the steps from there add to it.
test('a relaunch leaves the trail one point, where the ball is', async () => {
  const page = await openPage(browser, { suffix: '#steps=400' });
  // The drawn radius in pixels, from the ball's disc with nothing over it.
  const disc = await discOf(page);
  const radius = (disc.maxY - disc.minY + 1) / 2;
  await panel.setCheck(page, 'panel-trail', true);
  await panel.setCheck(page, 'panel-vectors', true);  // the ball's centre
  assert.ok((await overlay(page)).trail_count > 100, 'no trail before the relaunch');
  for (const [what, relaunch] of [
    ['the panel\'s Relaunch', () => panel.click(page, 'panel-relaunch')],
    ['a menu choice', () => page.choose(['Change_Theta_o', 'decrease  50%'])],
  ]) {
    const held = (await page.state()).steps;
    await relaunch();
    assert.equal((await page.state()).steps, held, `${what}: the run stepped`);
    const o = await overlay(page);
    assert.equal(o.trail_count, 1, `${what}: the trail's points`);
    assert.ok(Math.abs(o.trail[0] - o.centre[0]) < 1e-3 &&
              Math.abs(o.centre[1] - radius - o.trail[1]) <= 1,
              `${what}: the trail at ${o.trail}, the ball's centre at ${o.centre}, ` +
              `its radius ${radius} px`);
    // Steps from there add to it.
    for (let i = 0; i < 5; ++i) await panel.click(page, 'panel-step');
    await page.waitForState((s) => s.steps === held + 5, `${what}: five steps`);
    assert.ok((await overlay(page)).trail_count > 1, `${what}: the trail after five steps`);
  }
  await page.close();
});

// The ball's disc in the canvas: the box of its pixels (rows from the top),
// read in the page.
const discOf = (page) => page.tab.evaluate(() => {
  window.quindarvex.debug.frame();
  // The drawing buffer is kept between frames: read straight from it.
  const canvas = document.getElementById('scene');
  const gl = canvas.getContext('webgl2');
  const width = gl.drawingBufferWidth;
  const height = gl.drawingBufferHeight;
  const d = new Uint8Array(4 * width * height);
  gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, d);
  let minX = Infinity, maxX = -1, minY = Infinity, maxY = -1;
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const p = 4 * (y * width + x);
      if (d[p] - d[p + 2] > 40) {
        if (x < minX) minX = x;
        if (x > maxX) maxX = x;
        if (y < minY) minY = y;
        if (y > maxY) maxY = y;
      }
    }
  }
  return { minX, maxX, minY, maxY, width, height };
});

test('keep the ball in view follows the ball upward too, at its drawn size', async () => {
  const cases = [
    { what: 'tripled vyo', choose: ['Change_Vyo', 'increase  200%'], rises: true },
    { what: 'radius 300%', choose: ['Change_radius', 'increase  200%'], rises: false },
    { what: 'lesson 3', link: '#steps=1&events=@1:radius=6', rises: false },
  ];
  for (const c of cases) {
    const page = await openPage(browser, { suffix: c.link || '' });
    if (c.choose) await page.choose(c.choose);
    await panel.setCheck(page, 'panel-follow', true);
    // 50 steps a frame: at every 50th step of 10,000 a frame is drawn.
    await page.tab.evaluate(() => window.quindarvex.setStepsPerFrame(50));
    let highest = 0;
    for (let k = 1; k <= 200; ++k) {
      const disc = await discOf(page, true);
      const where = `${c.what}, frame ${k}: ${JSON.stringify(disc)}`;
      assert.ok(disc.maxX >= 0, `no ball drawn: ${where}`);
      assert.ok(disc.minX > 0 && disc.minY > 0 && disc.maxX < disc.width - 1 &&
                disc.maxY < disc.height - 1, `the ball is not whole in view: ${where}`);
      assert.ok(disc.maxX - disc.minX + 1 >= 8, `the ball is too small: ${where}`);
      highest = Math.max(highest, (await page.tab.evaluate(
        () => window.quindarvexPanel.views.camera())).rise);
    }
    assert.equal(highest > 0, c.rises, `${c.what}: the camera's rise ${highest}`);
    await page.close();
  }
});
