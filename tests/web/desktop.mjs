// The desktop window as the reference for the page: its frames, model
// states and menu tree from tests/web/desktop_frames.cpp, and the checks
// that hold the page's to them.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { buildDir } from './browser.mjs';
import {
  ballCentre, differencePicture, isText, keepForInspection, readPpm,
} from './pictures.mjs';

export const desktopFramesProgram =
    path.join(buildDir, 'tests', 'web', 'desktop_frames');

// Runs the desktop window through `steps` (see desktop_frames.cpp) and
// returns its menu tree and, by name, each shot's state and picture.
export function desktopFrames(steps) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quindarvex-desktop-'));
  return new Promise((resolve, reject) => {
    const child = spawn(desktopFramesProgram, [dir, ...steps],
                        { stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '', err = '';
    child.stdout.on('data', (d) => { out += d; });
    child.stderr.on('data', (d) => { err += d; });
    child.on('error', reject);
    child.on('close', (code) => {
      try {
        if (code !== 0) {
          throw new Error(`desktop_frames ended with ${code}: ${err.trim()}`);
        }
        const result = JSON.parse(out);
        const shots = {};
        for (const shot of result.shots) {
          shots[shot.name] = { ...shot,
                               picture: readPpm(path.join(dir, shot.file)) };
        }
        resolve({ menu: result.menu, shots });
      } catch (error) {
        reject(error);
      } finally {
        fs.rmSync(dir, { recursive: true, force: true });
      }
    });
  });
}

// The model state that both front ends show, field by field. The page's
// numbers are its 32-bit floats widened to doubles, the desktop's are
// printed exactly: the two agree to the bit.
export const modelFields = [
  'frames', 'steps', 'sim_clock', 'ball_phase', 'ball_x', 'ball_y',
  'ball_angle', 'vxo', 'vyo', 'vthetao', 'flight_time', 'contact_time',
  'keep_mode', 'param_ratio', 'flight_dt',
];

export function expectSameState(page, desktop, what) {
  const pick = (s) => Object.fromEntries(modelFields.map((f) => [f, s[f]]));
  assert.deepEqual(pick(page), pick(desktop),
                   `${what}: the page's model state is not the desktop's`);
}

// How far the page's picture may stray from the desktop's, by the kind of
// pixel, with what was measured over frames 1 to 2400 of a run (every 47th),
// at window sizes 1500x750, 320x600 and 1400x1000, and with the ball at
// half and three times its radius:
// - text: the same bitmap glyphs at the same pixels, exactly;
// - the ball's centre (the centroid of its pixels): at most 0.29 px apart;
// - the floor and the background: at most 1 apart in a channel, from the
//   rounding of colours interpolated across a quad;
// - where the strip and the plate of the floor overlap in their one plane,
//   the depth test lets either show, and the two rasterizers (the desktop's
//   Mesa, the browser's SwiftShader) choose differently pixel by pixel:
//   there the shades of the two quads, at most 31 apart, meet;
// - the ball, in the box that the camera projects it into: the sphere's
//   edges and the wire frame's lines fall on neighbouring pixels, so single
//   pixels differ by up to 122, but at most 1.9 % of the box's pixels by
//   more than 32, and the whole box by at most 3.3 on average;
// - the corner square where the page shows the handle that resizes its
//   window (a page has no window frame to drag) is not compared.
export const tolerance = {
  ballCentre: 1,       // pixels
  scene: 2,            // floor and background, in a channel
  floorOverlap: 40,    // where strip and plate overlap, in a channel
  ballFar: 32,         // a pixel of the ball's box this far off ...
  ballFarShare: 0.03,  // ... on at most this share of the box
  ballMean: 5,         // the box's mean difference, largest channel
  handle: 16,          // the corner square left out, pixels a side
};

// The camera: 60 degrees of vertical field of view at an aspect of 1
// whatever the window, the eye at z = 2.577 on the z axis looking toward
// negative z. A scene point in pixels from the window's top left.
function project(x, y, z, width, height) {
  const focal = 1 / Math.tan(Math.PI / 6);
  const depth = 2.577 - z;
  return { x: (focal * x / depth + 1) / 2 * width,
           y: height - (focal * y / depth + 1) / 2 * height };
}

// Where the floor's strip and plate overlap: the floor lies in the plane
// y = -1, the strip from z = -0.05 to 0.05 across the whole width, the
// plate 1 either side of x = 0.
function floorOverlapBox(width, height) {
  const nearLeft = project(-1, -1, 0.05, width, height);
  const nearRight = project(1, -1, 0.05, width, height);
  const far = project(0, -1, -0.05, width, height);
  return { left: Math.floor(nearLeft.x) - 1, right: Math.ceil(nearRight.x) + 1,
           top: Math.floor(far.y) - 1, bottom: Math.ceil(nearLeft.y) + 1 };
}

const inside = (box, x, y) =>
  x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;

// The box of pixels that the ball covers at the model state `s`, as the
// camera projects it, with a margin for the frame's first pass, drawn one
// step earlier. Model units to scene units: x 0.1 per unit from -0.4, y
// 0.01 per unit from the resting height, the radius times 13.333333.
function ballBox(s, width, height) {
  const radius = s.radius * 13.333333;
  const cx = s.ball_x * 0.1 - 0.4;
  const cy = s.ball_y * 0.01 + radius - 1;
  const margin = 3;
  const box = { left: Infinity, right: -Infinity, top: Infinity,
                bottom: -Infinity };
  for (let i = 0; i <= 32; ++i) {
    const polar = Math.PI * i / 32;
    for (let j = 0; j < 64; ++j) {
      const azimuth = 2 * Math.PI * j / 64;
      const x = cx + radius * Math.sin(polar) * Math.cos(azimuth);
      const y = cy + radius * Math.sin(polar) * Math.sin(azimuth);
      const z = radius * Math.cos(polar);
      const p = project(x, y, z, width, height);
      box.left = Math.min(box.left, Math.floor(p.x) - margin);
      box.right = Math.max(box.right, Math.ceil(p.x) + margin);
      box.top = Math.min(box.top, Math.floor(p.y) - margin);
      box.bottom = Math.max(box.bottom, Math.ceil(p.y) + margin);
    }
  }
  return box;
}

// The differences of two pictures of the model state `state` by kind of
// pixel: the largest channel difference of each pixel, gathered as
// `tolerance` sorts them.
export function pictureDifference(page, desktop, state) {
  const { width, height } = page;
  const overlap = floorOverlapBox(width, height);
  const ball = ballBox(state, width, height);
  const out = {
    text: [],
    scene: { max: 0, at: null },
    floorOverlap: { max: 0, at: null },
    ball: { pixels: 0, far: 0, sum: 0, max: 0 },
  };
  for (let p = 0; p < width * height; ++p) {
    const x = p % width, y = Math.floor(p / width);
    const textA = isText(page, p), textB = isText(desktop, p);
    if (textA !== textB) out.text.push([x, y]);
    if (textA || textB) continue;
    if (x >= width - tolerance.handle && y >= height - tolerance.handle) {
      continue;
    }
    let d = 0;
    for (let k = 0; k < 3; ++k) {
      d = Math.max(d, Math.abs(page.data[3 * p + k] - desktop.data[3 * p + k]));
    }
    if (inside(ball, x, y)) {
      ++out.ball.pixels;
      out.ball.sum += d;
      out.ball.max = Math.max(out.ball.max, d);
      if (d > tolerance.ballFar) ++out.ball.far;
    } else {
      const kind = inside(overlap, x, y) ? out.floorOverlap : out.scene;
      if (d > kind.max) {
        kind.max = d;
        kind.at = [x, y];
      }
    }
  }
  out.ball.mean = out.ball.pixels > 0 ? out.ball.sum / out.ball.pixels : 0;
  out.ball.farShare = out.ball.pixels > 0 ? out.ball.far / out.ball.pixels : 0;
  return out;
}

// Holds the page's picture of a frame to the desktop's shot (its picture and
// model state) by `tolerance`. On a failure both pictures and their
// difference are kept for a look.
export function expectSamePicture(page, shot, what) {
  const desktop = shot.picture;
  if (page.width !== desktop.width || page.height !== desktop.height) {
    assert.fail(`${what}: the page shows ${page.width}x${page.height}, ` +
                `the desktop ${desktop.width}x${desktop.height}`);
  }
  const problems = [];
  const diff = pictureDifference(page, desktop, shot.state);
  if (diff.text.length > 0) {
    problems.push(`${diff.text.length} text pixels differ, first at ` +
                  JSON.stringify(diff.text.slice(0, 8)));
  }
  const pageBall = ballCentre(page);
  const desktopBall = ballCentre(desktop);
  if ((pageBall === null) !== (desktopBall === null)) {
    problems.push(`the ball shows in one picture only: page ` +
                  `${JSON.stringify(pageBall)}, desktop ` +
                  JSON.stringify(desktopBall));
  } else if (pageBall !== null) {
    const off = Math.hypot(pageBall.x - desktopBall.x,
                           pageBall.y - desktopBall.y);
    if (off > tolerance.ballCentre) {
      problems.push(`the ball's centre is ${off.toFixed(2)} px from the ` +
                    `desktop's (page ${pageBall.x.toFixed(2)}, ` +
                    `${pageBall.y.toFixed(2)}; desktop ` +
                    `${desktopBall.x.toFixed(2)}, ${desktopBall.y.toFixed(2)})`);
    }
  }
  if (diff.scene.max > tolerance.scene) {
    problems.push(`the floor or background differs by ${diff.scene.max} at ` +
                  JSON.stringify(diff.scene.at));
  }
  if (diff.floorOverlap.max > tolerance.floorOverlap) {
    problems.push(`where strip and plate overlap, a pixel differs by ` +
                  `${diff.floorOverlap.max} at ` +
                  JSON.stringify(diff.floorOverlap.at));
  }
  const b = diff.ball;
  if (b.farShare > tolerance.ballFarShare || b.mean > tolerance.ballMean) {
    problems.push(`around the ball, ${b.far} of ${b.pixels} pixels differ by ` +
                  `more than ${tolerance.ballFar} (mean difference ` +
                  `${b.mean.toFixed(2)}, largest ${b.max})`);
  }
  if (problems.length > 0) {
    const kept = keepForInspection(what.replace(/\W+/g, '-'), {
      page, desktop, difference: differencePicture(page, desktop),
    });
    assert.fail(`${what}: ${problems.join('; ')} (pictures in ${kept})`);
  }
  return { pageBall, desktopBall, diff };
}
