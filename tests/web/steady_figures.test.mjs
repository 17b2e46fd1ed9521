// The panel's live values steady where the model holds them equal: for
// every menu entry and every lesson, 20,000 steps of the page's module
// under node, each step's readouts shown by the panel's rule
// (web/panel/steady.js), and within a launch the same digits for every
// moment at which the closed form gives a figure the same value: the sum
// and the energies along and across the floor throughout, and in flight
// the horizontal and the spin energy as the release sends them back (its
// map on vx and R·omega undoes itself, so every second flight repeats the
// launch's). Each figure shown is also the live value's to within the
// float rounding of the model.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { describe, test } from 'node:test';

import { repoRoot, webBuildDir } from './browser.mjs';

const panelModule = (name) => import(pathToFileURL(path.join(repoRoot, 'web', 'panel', name)).href);
const { energyTexts } = await panelModule('steady.js');
const { lessons } = await panelModule('lesson_texts.js');

const require = createRequire(import.meta.url);
const { createCore } = require(path.join(repoRoot, 'web', 'core.js'));
const core = createCore(await require(path.join(webBuildDir, 'web', 'quindarvex-module.js'))());
const steps = 20000;
const params = ['vxo', 'vyo', 'vthetao', 'Y', 'radius', 'mass', 'nu', 'gravity'];

// A lesson's choices as events ("@S:" for one made before step S): those
// of its link, and the choice that it makes once the link is open.
function lessonEvents(lesson) {
  const link = new URLSearchParams(lesson.link);
  const events = link.get('events') ? link.get('events').split(',') : [];
  const choice = lesson.options?.choose?.event;
  if (choice) events.push(`@${Number(link.get('steps')) + 1}:${choice}`);
  return events;
}

const cases = [
  ...params.flatMap((name) => [1, 2, 3, 4, 5, 6, 7].map((v) => [`${name}=${v}`])),
  ...lessons.map(lessonEvents),
];

// The texts of readouts `r` as the panel shows them, in English.
const shown = (r) => energyTexts(r, (value, decimals) => value.toFixed(decimals));
const decimals = { total: 2, along: 4, across: 3, horizontal: 3, spin: 3 };

// The release's map on (vx, R·omega) for I = 0.4 m R^2, in double.
const release = ([vx, rw]) => [(3 * vx - 4 * rw) / 7, -(10 * vx + 3 * rw) / 7];

// The readouts of every step, the choices made as `events` have them.
function* run(events) {
  core.start();
  const at = (event) => (event.startsWith('@') ? Number(event.slice(1, event.indexOf(':'))) : 1);
  for (let step = 1; step <= steps; ++step) {
    for (const event of events.filter((e) => at(e) === step)) assert.ok(core.chooseEvent(event), event);
    core.steps(1);
    yield { step, relaunched: events.some((e) => at(e) === step), r: core.readouts() };
  }
}

describe('live values held equal show the same digits', () => {
  for (const events of cases) {
    test(events.join(' ') || 'the reference ball', () => {
      const groups = new Map();
      const expect = (key, name, text, step) => {
        const seen = groups.get(key);
        if (seen === undefined) groups.set(key, { text, step });
        else assert.equal(text, seen.text, `${name} at step ${step} and at ${seen.step}`);
      };
      let launch = null;
      for (const { step, relaunched, r } of run(events)) {
        if (launch === null || relaunched) {
          const at = [r.vx, r.r_omega];
          launch = { step, even: at, odd: release(at), across: 0.5 * r.vy * r.vy };
        }
        const texts = shown(r);
        const live = { ...r, along: r.horizontal + r.spin + r.grip,
                       across: r.vertical + r.squeeze };
        for (const [name, places] of Object.entries(decimals)) {
          assert.ok(Math.abs(Number(texts[name]) - live[name]) <= 0.5 * 10 ** -places + 1e-3,
                    `${name} ${texts[name]} at step ${step}, ${live[name]} in the model`);
        }
        for (const name of ['total', 'along', 'across']) {
          expect(`${launch.step} ${name}`, name, texts[name], step);
        }
        if (r.phase !== core.enums.phase.flight) continue;
        const [vx, rw] = r.bounces % 2 === 0 ? launch.even : launch.odd;
        const closed = { horizontal: 0.5 * vx * vx, spin: 0.2 * rw * rw };
        for (const [name, value] of Object.entries(closed)) {
          expect(`${launch.step} ${name} ${value.toPrecision(12)}`, name, texts[name], step);
        }
      }
    });
  }
});
