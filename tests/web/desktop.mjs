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
