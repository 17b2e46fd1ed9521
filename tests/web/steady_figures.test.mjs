// The panel's live values steady where the model holds them equal: for
// every menu entry and every lesson, 20,000 steps of the native trace tool
// shown by the panel's rule (web/panel/steady.js, then the figure's fixed
// digits), and within a launch the same digits for every moment at which
// the closed form gives a figure the same value: the sum throughout, the
// energies along and across the floor in flight, and in flight the
// horizontal motion and the spin as the release sends them back (the
// release's map on vx and R·omega is its own inverse, so every second
// flight repeats the launch's).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { describe, test } from 'node:test';

import { buildDir, repoRoot } from './browser.mjs';

const panelModule = (name) => import(pathToFileURL(path.join(repoRoot, 'web', 'panel', name)).href);
const { steady } = await panelModule('steady.js');
const { lessons } = await panelModule('lesson_texts.js');

const trace = path.join(buildDir, 'quindarvex-trace');
const steps = 20000;
const params = ['vxo', 'vyo', 'vthetao', 'Y', 'radius', 'mass', 'nu', 'gravity'];

// A lesson's events as the trace tool takes them: those of its link, and
// the choice that it makes once the link is open.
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

// The shown digits of the figures that the model holds equal, by field:
// decimals as the panel shows them.
const decimals = { total: 2, along: 4, across: 3, horizontal: 3, spin: 3, vx: 3, r_omega: 3 };
const shown = (name, value) => steady(value).toFixed(decimals[name]);

// The release's map on (vx, R·omega) for I = 0.4 m R^2, in double.
const release = ([vx, rw]) => [(3 * vx - 4 * rw) / 7, -(10 * vx + 3 * rw) / 7];

function rows(events) {
  const csv = execFileSync(trace, ['--steps', String(steps), '--derived', ...events],
                           { encoding: 'utf8', maxBuffer: 1 << 28 });
  const [head, ...lines] = csv.trim().split('\n');
  const at = Object.fromEntries(head.split(',').map((name, i) => [name, i]));
  const column = (cells, name) => Number(cells[at[name]]);
  return lines.map((line) => {
    const c = line.split(',');
    const horizontal = column(c, 'E horizontal (J/kg)');
    const spin = column(c, 'E spin (J/kg)');
    const grip = column(c, 'E grip (J/kg)');
    return {
      step: column(c, 'step'), flight: column(c, 'phase') === 1,
      bounces: column(c, 'bounces'), vx: column(c, 'vx (m/s)'),
      vy: column(c, 'vy (m/s)'), r_omega: column(c, 'R*omega (m/s)'),
      horizontal, spin, total: column(c, 'E sum (J/kg)'), along: horizontal + spin + grip,
      across: column(c, 'E vertical (J/kg)') + column(c, 'E squeeze (J/kg)'),
    };
  });
}

describe('live values held equal show the same digits', () => {
  for (const events of cases) {
    test(events.join(' ') || 'the reference ball', () => {
      const launches = events.map((e) => (e.startsWith('@') ? Number(e.slice(1, e.indexOf(':'))) : 1));
      const groups = new Map();
      const expect = (key, name, value, row) => {
        const text = shown(name, value);
        const seen = groups.get(key);
        if (seen === undefined) groups.set(key, { text, step: row.step });
        else assert.equal(text, seen.text, `${name} at step ${row.step} and at ${seen.step}`);
      };
      let launch = null;
      let segment = -1;
      for (const row of rows(events)) {
        const begun = launches.filter((s) => s <= row.step).length;
        if (begun !== segment || launch === null) {
          segment = begun;
          const at = [row.vx, row.r_omega];
          launch = { even: at, odd: release(at), across: 0.5 * row.vy * row.vy };
        }
        expect(`${segment} total`, 'total', row.total, row);
        if (!row.flight) continue;
        const [vx, rw] = row.bounces % 2 === 0 ? launch.even : launch.odd;
        const closed = { vx, r_omega: rw, horizontal: 0.5 * vx * vx, spin: 0.2 * rw * rw };
        closed.along = closed.horizontal + closed.spin;
        closed.across = launch.across;
        for (const [name, value] of Object.entries(closed)) {
          expect(`${segment} ${name} ${value.toPrecision(12)}`, name, row[name], row);
        }
      }
    });
  }
});
