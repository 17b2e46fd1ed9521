// A short run of the web benchmark (bench/web_bench.mjs), so that it keeps
// working: every figure comes out beside its reference.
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
                      /^ {2}page, ghost and follow +[\d.]+ ms/m,
                      /^ {2}median [\d.]+ ms, longest [\d.]+ ms; target at most 50 ms/m,
                      /^ {2}desktop window, Xvfb +[\d.]+ ms/m]) {
    assert.match(stdout, line);
  }
});
