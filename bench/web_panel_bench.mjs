// What the teaching panel costs the page, each figure beside its reference
// in the same run, in headless Chromium with its software WebGL renderer:
// - the main thread's time per running frame with the panel, beside the
//   same page opened with ?panel=off; target: at most 1.5 times;
// - the CSV of a run of 10,000, 100,000 and 1,000,000 steps, plain and with
//   the derived columns, from the click on "Download CSV" to its Blob (the
//   page's workers write a long run's, one a core but one), beside the
//   native trace tool writing the same bytes to a file on the same cores:
//   the median of the pairs' ratios, with their range; goal: at most 1.5
//   times, and for a million steps at most 1 time.
// The pairs are run in turn, each in a fresh tab, and the medians given.
// The cores that the benchmark may use (taskset) are counted and printed.
//
// Usage: node bench/web_panel_bench.mjs [--pairs N] [--frames K]
//                                       [--steps N,N,...] [--trace PATH]
//                                       [--only csv] [--workers N]
// The page comes from QUINDARVEX_WEB_BUILD (default build-web), the trace
// tool from --trace (default QUINDARVEX_BUILD, or build, /quindarvex-trace);
// --only csv leaves out the frame cost; --workers N has N workers write the
// CSV whatever the run's length and the cores (0: the page alone, as on
// one core).
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { buildDir, launchBrowser, openPage } from '../tests/web/browser.mjs';

const options = { pairs: 7, frames: 300, steps: '10000,100000,1000000',
                  trace: path.join(buildDir, 'quindarvex-trace'), only: '', workers: -1 };
for (let i = 2; i + 1 < process.argv.length; i += 2) {
  const name = process.argv[i].replace(/^--/, '');
  if (!(name in options)) {
    console.error(`web_panel_bench: unknown option ${process.argv[i]}`);
    process.exit(2);
  }
  options[name] = typeof options[name] === 'number' ? Number(process.argv[i + 1])
                                                    : process.argv[i + 1];
}
const frameTarget = 1.5;  // times the page without the panel
const csvGoal = 1.5;      // times the native tool
const longCsvGoal = 1.0;  // for a million steps

const median = (values) => {
  const v = [...values].sort((a, b) => a - b);
  const n = v.length;
  return n % 2 === 1 ? v[(n - 1) / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
};
const fixed = (x, digits = 2) => x.toFixed(digits);
const verdict = (met) => (met ? 'met' : 'MISSED');

const browser = await launchBrowser();
const windowSize = { width: 1400, height: 900 };

// ---- Frame cost --------------------------------------------------------------

// The main thread's task time per frame of the running animation, in ms,
// with the panel or without it (?panel=off).
async function frameCost(panel) {
  const { tab } = await openPage(browser, { panel, size: windowSize });
  const cdp = await tab.createCDPSession();
  await cdp.send('Performance.enable');
  const frames = () => tab.evaluate(() => window.quindarvex.state().frames);
  const untilFrames = (n) => tab.waitForFunction(
      (k) => window.quindarvex.state().frames >= k, { timeout: 120_000 }, n);
  const taskSeconds = async () => (await cdp.send('Performance.getMetrics'))
      .metrics.find((m) => m.name === 'TaskDuration').value;
  await tab.evaluate(() => window.quindarvex.setRunning(true));
  await untilFrames((await frames()) + 30);  // settled into its pace
  const before = { frames: await frames(), task: await taskSeconds() };
  await untilFrames(before.frames + options.frames);
  const after = { frames: await frames(), task: await taskSeconds() };
  await tab.close();
  return 1000 * (after.task - before.task) / (after.frames - before.frames);
}

if (options.only !== 'csv') {
  const costs = { panel: [], alone: [] };
  for (let pair = 0; pair < options.pairs; ++pair) {
    costs.panel.push(await frameCost(true));
    costs.alone.push(await frameCost(false));
  }
  const ratios = costs.panel.map((c, i) => c / costs.alone[i]);
  console.log(`main thread per running frame, median of ${options.pairs} pairs ` +
              `of ${options.frames} frames:`);
  console.log(`  with the panel     ${fixed(median(costs.panel), 3).padStart(8)} ms`);
  console.log(`  with ?panel=off    ${fixed(median(costs.alone), 3).padStart(8)} ms`);
  console.log(`  panel / off: ${fixed(median(ratios))} (pairs ${fixed(Math.min(...ratios))} ` +
              `to ${fixed(Math.max(...ratios))}); target at most ${frameTarget}: ` +
              `${verdict(median(ratios) <= frameTarget)}`);
}

// ---- CSV ---------------------------------------------------------------------

// From the click on "Download CSV" to the Blob handed to the download, in
// ms, with the run of `steps` steps opened by its link.
async function pageCsv(steps, derived) {
  const { tab } = await openPage(browser, {
    size: windowSize, suffix: `#steps=${steps}`, timeout: 120_000, args: [options.workers],
    beforeLoad: (workers) => {
      if (workers >= 0) window.quindarvexCsvTest = { workers, fromSteps: 0 };
      const create = URL.createObjectURL;
      // The CSV's, not the script of the page's workers.
      URL.createObjectURL = (blob) => {
        if (blob.type === 'text/csv') {
          window.__csvAt = performance.now();
          window.__csvBytes = blob.size;
        }
        return create.call(URL, blob);
      };
      document.addEventListener('click', (event) => {
        if (event.target.closest?.('#panel-csv')) window.__clickAt = performance.now();
      }, true);
    },
  });
  const cdp = await tab.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'deny' });
  if (derived) await tab.click('#panel-derived');
  await tab.click('#panel-csv');
  await tab.waitForFunction(() => window.__csvAt !== undefined, { timeout: 120_000 });
  const r = await tab.evaluate(() => ({ ms: window.__csvAt - window.__clickAt,
                                        bytes: window.__csvBytes }));
  await tab.close();
  return r;
}

// The native tool writing the same CSV to a file, in ms.
function nativeCsv(steps, derived, file) {
  const out = fs.openSync(file, 'w');
  const start = process.hrtime.bigint();
  const run = spawnSync(options.trace, ['--steps', String(steps), ...(derived ? ['--derived'] : [])],
                        { stdio: ['ignore', out, 'inherit'] });
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  fs.closeSync(out);
  if (run.status !== 0) throw new Error(`${options.trace} failed: ${run.status}`);
  return { ms, bytes: fs.statSync(file).size };
}

const scratch = fs.mkdtempSync(path.join(process.env.TMPDIR || '/tmp', 'quindarvex-csv-'));
console.log(`CSV from the click to its Blob, beside the trace tool writing a file, ` +
            `on ${os.availableParallelism()} cores, median of ${options.pairs} pairs:`);
try {
  for (const steps of options.steps.split(',').map(Number)) {
    for (const derived of [false, true]) {
      const page = [];
      const native = [];
      for (let pair = 0; pair < options.pairs; ++pair) {
        const p = await pageCsv(steps, derived);
        const n = nativeCsv(steps, derived, path.join(scratch, 'run.csv'));
        if (p.bytes !== n.bytes) {
          throw new Error(`${steps} steps: the page's CSV has ${p.bytes} bytes, ` +
                          `the tool's ${n.bytes}`);
        }
        page.push(p.ms);
        native.push(n.ms);
      }
      const ratios = page.map((ms, i) => ms / native[i]);
      const ratio = median(ratios);
      const goal = steps >= 1_000_000 ? longCsvGoal : csvGoal;
      console.log(`  ${String(steps).padStart(8)} steps${derived ? ', derived' : ''}: ` +
                  `page ${fixed(median(page), 1).padStart(8)} ms, ` +
                  `tool ${fixed(median(native), 1).padStart(8)} ms, page / tool ` +
                  `${fixed(ratio)} (pairs ${fixed(Math.min(...ratios))} to ` +
                  `${fixed(Math.max(...ratios))}); goal at most ${goal}: ${verdict(ratio <= goal)}`);
    }
  }
} finally {
  fs.rmSync(scratch, { recursive: true, force: true });
}
await browser.close();
