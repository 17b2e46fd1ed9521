// Short runs of the web benchmarks (bench/web_bench.mjs and
// bench/web_panel_bench.mjs), so that they keep working: every figure comes
// out beside its reference.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import path from 'node:path';
import { test } from 'node:test';
import { promisify } from 'node:util';

import { buildDir, repoRoot } from './browser.mjs';

test('the web benchmark runs and prints every figure', async () => {
  const { stdout } = await promisify(execFile)(
      process.execPath,
      [path.join(repoRoot, 'bench', 'web_bench.mjs'), '--runs', '1',
       '--frames', '10', '--desktop',
       path.join(buildDir, 'bench', 'desktop_frame_cpu')],
      { timeout: 120_000 });
  for (const line of [/^size: \d+ bytes .*target at most 500000/m,
                      /^ {2}page +[\d.]+ ms/m, /^ {2}bare +[\d.]+ ms/m,
                      /^ {2}page \/ bare: [\d.]+/m,
                      /^ {2}page {2,}[\d.]+ ms +[\d.]+ ms +[\d.]+ ms/m,
                      /^ {2}bare WebGL 2 page +[\d.]+ ms/m,
                      /^ {2}held, every option on +[\d.]+ ms/m,
                      /^ {2}held, every option off +[\d.]+ ms/m,
                      /^ {2}options on over off +-?[\d.]+ ms/m,
                      /^ {2}page, ghost and follow +[\d.]+ ms/m,
                      /^ {2}page, real ball beside +[\d.]+ ms/m,
                      /^ {2}real ball over none +-?[\d.]+ ms/m,
                      /^ {2}median [\d.]+ ms, longest [\d.]+ ms; target at most 50 ms/m,
                      /^ {2}desktop window, Xvfb +[\d.]+ ms/m]) {
    assert.match(stdout, line);
  }
});

test('the panel\'s benchmark runs and prints every figure', async () => {
  const { stdout } = await promisify(execFile)(
      process.execPath,
      [path.join(repoRoot, 'bench', 'web_panel_bench.mjs'), '--pairs', '1',
       '--frames', '10', '--steps', '100,1000', '--minutes', '0', '--links', '1000',
       '--memory', '1000', '--trace', path.join(buildDir, 'quindarvex-trace')],
      { timeout: 300_000 });
  for (const line of [/^ {2}with the panel +[\d.]+ ms/m,
                      /^ {2}with \?panel=off +[\d.]+ ms/m,
                      /^ {2}panel \/ off: [\d.]+ \(pairs [\d.]+ to [\d.]+\); target at most 1\.2/m,
                      /^ {2}without the charts +[\d.]+ ms/m,
                      /^ {2}every option \/ off: [\d.]+ \(pairs .*target at most 1\.5/m,
                      /^at 4x CPU throttling: every option on, pinned +[\d.]+ ms, \?panel=off +[\d.]+ ms, bare WebGL 2 page +[\d.]+ ms/m,
                      /^ {2}every option \/ off at 4x: [\d.]+ \(pairs .*target at most 1\.3/m,
                      /^ {3}0 min \( +0 steps\) +[\d.]+ ms, off +[\d.]+ ms; panel \/ off: [\d.]+/m,
                      /^ +1000 steps: +[\d.]+ ms, without +[\d.]+ ms; link \/ without: [\d.]+ \(pairs/m,
                      /^ +1000 steps: +[\d.]+ ms, script +[\d.]+ MB, module +[\d.]+ MB, in use +[\d.]+ MB/m,
                      /^CSV .* on \d+ cores, median of 1 pairs/m,
                      /^ +100 steps: page +[\d.]+ ms, tool +[\d.]+ ms, page \/ tool [\d.]+/m,
                      /^ +1000 steps: page +[\d.]+ ms, tool +[\d.]+ ms/m,
                      /^ +1000 steps, derived: page +[\d.]+ ms, tool +[\d.]+ ms, page \/ tool [\d.]+ \(pairs [\d.]+ to [\d.]+\)/m]) {
    assert.match(stdout, line);
  }
});
