// The WebAssembly quindarvex-trace, run by node, against the native one:
// the same bytes on standard output, the same exit status and the same
// line on standard error, for the reference run and a table of event
// sequences that makes every menu choice, in both keep modes, at steps in
// flight and in contact; and the same end when the reader of a pipe goes.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, openSync, closeSync } from 'node:fs';
import { availableParallelism } from 'node:os';
import { fileURLToPath } from 'node:url';
import path from 'node:path';

import { twoBounceSteps } from './reference_run.mjs';

const root = fileURLToPath(new URL('../..', import.meta.url));
const nativeTrace = path.resolve(root, process.env.QUINDARVEX_BUILD ?? 'build',
                                 'quindarvex-trace');
const wasmTrace = path.resolve(root, process.env.QUINDARVEX_WEB_BUILD ?? 'build-web',
                               'quindarvex-trace.js');

// The two programs as commands.
const programs = {
  native: (args) => [nativeTrace, args],
  wasm: (args) => [process.execPath, [wasmTrace, ...args]],
};

// Runs one program to its end: stdout as bytes, stderr as text, the exit
// status or the signal that ended it.
function run(program, args, { stdout = 'pipe' } = {}) {
  const [command, argv] = programs[program](args);
  return new Promise((resolve, reject) => {
    const child = spawn(command, argv, { stdio: ['ignore', stdout, 'pipe'] });
    const out = [];
    let err = '';
    child.stdout?.on('data', (chunk) => out.push(chunk));
    child.stderr.on('data', (chunk) => { err += chunk; });
    child.on('error', reject);
    child.on('close', (status, signal) =>
      resolve({ out: Buffer.concat(out), err, status, signal }));
  });
}

// Both programs on the same arguments, side by side.
async function compare(args, options) {
  const [native, wasm] = await Promise.all([
    run('native', args, options), run('wasm', args, options)]);
  assert.equal(wasm.status, native.status, `exit status; stderr: ${wasm.err}`);
  assert.equal(wasm.signal, native.signal);
  assert.equal(wasm.err, native.err);
  // Buffer comparison first: a difference shows as its first row.
  if (!wasm.out.equals(native.out)) {
    const a = native.out.toString('latin1').split('\n');
    const b = wasm.out.toString('latin1').split('\n');
    const row = a.findIndex((line, i) => line !== b[i]);
    assert.fail(`output differs at line ${row + 1} of ${a.length}:\n` +
                `native: ${a[row]}\nwasm:   ${b[row]}`);
  }
  return native;
}

// For each parameter: speed "super fastest" first, so that a bounce lasts
// about 250 steps, then its seven entries, the odd ones chosen in the middle
// of a contact and the even ones in flight (in keep mode 0, each starting
// from the reference values).
const entryRuns = {
  vxo: [238, 408, 645, 815, 1052, 1222, 1459],
  vyo: [238, 408, 587, 757, 1006, 1176, 1646],
  vthetao: [238, 408, 645, 815, 1052, 1222, 1459],
  Y: [238, 408, 645, 815, 1052, 1222, 1459],
  radius: [238, 408, 645, 815, 1052, 1222, 1459],
  mass: [238, 408, 645, 815, 1052, 1222, 1459],
  nu: [238, 408, 645, 815, 1052, 1222, 1459],
  gravity: [238, 408, 723, 893, 1119, 1289, 1544],
};

const runs = [
  ['the reference bounce', []],
  ['two bounces, every tenth step', ['--steps', String(twoBounceSteps), '--every', '10']],
  ['one step', ['--steps', '1', 'vxo=7']],
  ...Object.entries(entryRuns).map(([name, steps]) => [
    `every entry of ${name}`,
    ['--steps', String(steps[6] + 400), '--every', '3', '@1:speed=7',
     ...steps.map((step, i) => `@${step}:${name}=${i + 1}`)],
  ]),
  ['every speed, the first in a contact', [
    '--steps', '8000', '--every', '5', '@2340:speed=7', '@2600:speed=6',
    '@3100:speed=5', '@3900:speed=4', '@4800:speed=3', '@5900:speed=2',
    '@7000:speed=1']],
  ['keep-modified: choices accumulate, then keep-original undoes them', [
    '--steps', '9000', '--every', '3', 'keep-modified', '@500:vyo=6',
    '@800:speed=7', '@1200:radius=2', '@1200:mass=7', '@2000:vthetao=7',
    '@2600:Y=1', '@2600:nu=5', '@3300:gravity=6', '@4000:vxo=3',
    '@5000:speed=4', '@6000:keep-original', '@6001:vyo=2', '@6500:mass=3',
    '@7000:keep-modified', '@7000:speed=1', '@8000:mass=2', '@8100:vxo=6']],
  ['events given out of order; one step\'s events in the order given', [
    '--steps', '4000', '@3000:vyo=5', '@3000:keep-modified', '@1000:keep-modified',
    '@1000:gravity=1', '@1000:gravity=1', '@2000:speed=6', '@2000:vyo=7',
    '@2500:keep-original', '@2500:nu=1', '@2500:keep-modified']],
  ['many bounces, every 9973rd of a million steps', [
    '--steps', '1000000', '--every', '9973', 'keep-modified', '@1:speed=7',
    '@100000:vyo=2', '@250000:mass=6', '@400000:radius=7', '@550000:speed=5',
    '@700000:keep-original', '@850000:gravity=7']],
  ['the usage text', ['--help']],
  ['--help after events', ['vyo=3', '--help', 'bogus']],
];

const badInputs = [
  ['--steps', '0'],
  ['--steps', '5', '@0000006:vxo=1'],
  ['--steps', '9223372036854775808'],
  ['@99999999999999999999:vyo=3'],
  ['--every'],
  ['--verbose'],
  ['keep-modifed'],
  ['vyo=3\u0001\u001b[2J'],
  ['speed=8'],
];

for (const [what, file] of [['native', nativeTrace], ['WebAssembly', wasmTrace]]) {
  assert.ok(existsSync(file), `no ${what} build of quindarvex-trace at ${file}`);
}

const concurrency = Math.max(2, Math.min(8, availableParallelism()));

describe('the WebAssembly trace prints what the native one prints', { concurrency }, () => {
  for (const [name, args] of runs) {
    it(name, async () => {
      const native = await compare(args);
      assert.equal(native.status, 0);
      assert.ok(native.out.length > 0);
    });
  }
  for (const args of badInputs) {
    it(`bad input: ${JSON.stringify(args)}`, async () => {
      const native = await compare(args);
      assert.equal(native.status, 2);
      assert.equal(native.out.length, 0);
      assert.match(native.err, /^quindarvex-trace: [^\n]*\n$/);
    });
  }
  it('an output that cannot be written', async () => {
    const full = openSync('/dev/full', 'w');
    try {
      const native = await compare(['--steps', '5000'], { stdout: full });
      assert.equal(native.status, 1);
      assert.match(native.err, /^quindarvex-trace: cannot write the output: /);
    } finally {
      closeSync(full);
    }
  });
});

// The table makes every menu choice: the 56 parameter entries, the seven
// speeds and both keep commands.
it('the runs make every menu choice', () => {
  const made = new Set(runs.flatMap(([, args]) => args)
    .map((arg) => arg.replace(/^@\d+:/, '')));
  for (const name of Object.keys(entryRuns).concat('speed')) {
    for (let value = 1; value <= 7; ++value) {
      assert.ok(made.has(`${name}=${value}`), `${name}=${value} is not made`);
    }
  }
  assert.equal(Object.keys(entryRuns).length, 8);
  assert.ok(made.has('keep-modified') && made.has('keep-original'));
});

// Milliseconds until a program's first line arrives through a pipe; the
// program is ended then (or after 20 s). Null if none came.
function firstLine(program, args) {
  const [command, argv] = programs[program](args);
  return new Promise((resolve, reject) => {
    const child = spawn(command, argv, { stdio: ['ignore', 'pipe', 'ignore'] });
    const started = Date.now();
    let text = '';
    let seen = null;
    child.stdout.on('data', (chunk) => {
      text += chunk.toString('latin1');
      if (seen === null && text.includes('\n')) {
        seen = Date.now() - started;
        child.kill('SIGKILL');
      }
    });
    child.on('error', reject);
    const limit = setTimeout(() => child.kill('SIGKILL'), 20000);
    child.on('close', () => {
      clearTimeout(limit);
      resolve({ seen, text });
    });
  });
}

// As in `quindarvex-trace | head -n 1`: a real pipe (node's own are
// sockets), its reader gone after one line. The program ends at its next
// write, silently, by SIGPIPE: the shell's status 141.
function headOfPipe(program, args) {
  const [command, argv] = programs[program](args);
  return new Promise((resolve, reject) => {
    const child = spawn('bash', ['-c',
      '"$@" | head -n 1; echo "status ${PIPESTATUS[0]}" >&2', 'bash', command, ...argv],
    { stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    let err = '';
    child.stdout.on('data', (chunk) => { out += chunk; });
    child.stderr.on('data', (chunk) => { err += chunk; });
    child.on('error', reject);
    child.on('close', () => resolve({ out, err }));
  });
}

describe('a pipe whose reader goes', { concurrency: true }, () => {
  for (const program of Object.keys(programs)) {
    it(`ends the ${program} trace by SIGPIPE`, async () => {
      const result = await headOfPipe(program, ['--steps', '100000000']);
      assert.equal(result.err, 'status 141\n');
      assert.match(result.out, /^step,phase,[^\n]*\n$/);
    });
    // Rows far apart still show soon: the header of a run whose rows come
    // seconds apart is there long before a buffer of rows could fill.
    it(`gets the ${program} trace's header soon when rows are far apart`, async () => {
      const { seen, text } = await firstLine(
        program, ['--steps', '100000000000', '--every', '10000000']);
      assert.ok(seen !== null && seen < 5000, `header after ${seen} ms`);
      assert.match(text, /^step,phase,/);
    });
  }
});
