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
  ballCentre, differencePicture, keepForInspection, readPpm, sceneDifference,
  textDifference,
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

// How far the page's picture may stray from the desktop's. The text is the
// same bitmap glyphs at the same pixels, exactly. The ball is the same
// sphere meshes, lit per vertex the same way, but the two rasterizers (the
// desktop's Mesa and the browser's SwiftShader) round edges, line ends and
// interpolated colours each their own way.
export const tolerance = {
  ballCentre: 1,  // pixels, between the centroids of the ball's pixels
  channel: 8,     // a pixel differs when a channel differs by more
  share: 0.002,   // of the pixels other than text that may differ
};

// Holds the page's picture of a frame to the desktop's: identical text
// pixels, the ball's centre within a pixel, the rest within tolerance. On a
// failure both pictures and their difference are kept for a look.
export function expectSamePicture(page, desktop, what) {
  const problems = [];
  if (page.width !== desktop.width || page.height !== desktop.height) {
    assert.fail(`${what}: the page shows ${page.width}x${page.height}, ` +
                `the desktop ${desktop.width}x${desktop.height}`);
  }
  const text = textDifference(page, desktop);
  if (text.length > 0) {
    problems.push(`${text.length} text pixels differ, first at ` +
                  JSON.stringify(text.slice(0, 8)));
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
  const scene = sceneDifference(page, desktop, tolerance.channel);
  if (scene.share > tolerance.share) {
    problems.push(`${scene.over} of ${scene.compared} pixels ` +
                  `(${(100 * scene.share).toFixed(3)}%) differ by more than ` +
                  `${tolerance.channel} in a channel (largest ${scene.max})`);
  }
  if (problems.length > 0) {
    const kept = keepForInspection(what.replace(/\W+/g, '-'), {
      page, desktop, difference: differencePicture(page, desktop),
    });
    assert.fail(`${what}: ${problems.join('; ')} (pictures in ${kept})`);
  }
  return { pageBall, desktopBall, scene };
}
