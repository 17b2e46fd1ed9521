// What the teaching panel costs the page, each figure beside its reference
// in the same run, in headless Chromium with its software WebGL renderer:
// - the main thread's time per running frame with the panel, beside the
//   same page opened with ?panel=off: at its defaults (target: at most 1.2
//   times), without its charts, with every drawing option on, a pinned run
//   and the follow camera (target: at most 1.5 times), so at 4x CPU
//   throttling (target: at most 1.3 times, the bare WebGL 2 page beside),
//   and with links of the steps of 0, 2, 5 and 10 minutes at the fastest
//   speed; each the median of the pairs' ratios, with their range;
// - a link of 10,000 and of 1,000,000 steps opened, from navigation to the
//   panel ready with its run, beside the page without a link (targets: at
//   most 1.15 and 1.5 times);
// - the main thread per frame and the memory after runs of 1, 5 and 20
//   million steps, every option on with a pinned run at the fastest speed;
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
//                                       [--steps N,N,...] [--minutes M,M,...]
//                                       [--links N,N,...] [--memory N,N,...]
//                                       [--trace PATH] [--only csv] [--workers N]
// The page comes from QUINDARVEX_WEB_BUILD (default build-web), the trace
// tool from --trace (default QUINDARVEX_BUILD, or build, /quindarvex-trace);
// --only csv leaves out all but the CSV; --workers N has N workers write the
// CSV whatever the run's length and the cores (0: the page alone, as on
// one core).
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { pathToFileURL } from 'node:url';

import { buildDir, launchBrowser, openPage, pageUrl, repoRoot } from '../tests/web/browser.mjs';

const options = { pairs: 7, frames: 300, steps: '10000,100000,1000000',
                  minutes: '0,2,5,10', links: '10000,1000000',
                  memory: '1000000,5000000,20000000',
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
// Times the page without the panel: at its defaults, with every option on
// and a pinned run, and so at 4x CPU throttling.
const frameTargets = { defaults: 1.2, options: 1.5, throttled: 1.3 };
const csvGoal = 1.5;      // times the native tool
const longCsvGoal = 1.0;  // for a million steps

const median = (values) => {
  const v = [...values].sort((a, b) => a - b);
  const n = v.length;
  return n % 2 === 1 ? v[(n - 1) / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
};
const fixed = (x, digits = 2) => x.toFixed(digits);
const verdict = (met) => (met ? 'met' : 'MISSED');

const bareUrl = pathToFileURL(path.join(repoRoot, 'bench', 'bare_webgl2.html')).href;
const browser = await launchBrowser();
const windowSize = { width: 1400, height: 900 };

if (options.only !== 'csv') {
  // ---- Frame cost --------------------------------------------------------------

  // The main thread's task time per frame of the running animation, in ms:
  // the page at `url` (pageUrl, with or without the panel, a suffix) started
  // by `start(tab)`, the browser's CPU slowed `throttle` times (Chromium's
  // emulation, as on a weak tablet).
  async function frameCost({ panel = true, suffix = '', start = runByPage, throttle = 1,
                             url = null, beforeLoad = undefined }) {
    const tab = url === null
      ? (await openPage(browser, { panel, suffix, size: windowSize, beforeLoad,
                                   timeout: 120_000 })).tab
      : await openBare(url);
    const cdp = await tab.createCDPSession();
    await cdp.send('Performance.enable');
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: throttle });
    const frames = () => tab.evaluate(() => window.quindarvex.state().frames);
    const untilFrames = (n) => untilFramesOf(tab, n);
    const taskSeconds = async () => (await cdp.send('Performance.getMetrics'))
        .metrics.find((m) => m.name === 'TaskDuration').value;
    await start(tab);
    await untilFrames((await frames()) + 30);  // settled into its pace
    const before = { frames: await frames(), task: await taskSeconds() };
    await untilFrames(before.frames + options.frames);
    const after = { frames: await frames(), task: await taskSeconds() };
    await tab.close();
    return 1000 * (after.task - before.task) / (after.frames - before.frames);
  }
  // Until the page in `tab` has drawn `n` frames, polled from here: a slowed
  // page's frames may take longer than one call to the browser may wait.
  async function untilFramesOf(tab, n) {
    const deadline = Date.now() + 600_000;
    while (await tab.evaluate(() => window.quindarvex.state().frames) < n) {
      if (Date.now() > deadline) throw new Error(`no frame ${n} within 10 minutes`);
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
  async function openBare(url) {
    const tab = await browser.newPage();
    await tab.setViewport({ ...windowSize, deviceScaleFactor: 1 });
    await tab.goto(url, { waitUntil: 'load' });
    await tab.waitForFunction(() => window.quindarvex !== undefined);
    await tab.evaluate(() => window.quindarvex.ready);
    return tab;
  }
  const runByPage = (tab) => tab.evaluate(() => window.quindarvex.setRunning(true));
  const runBare = (tab) => tab.evaluate(() => window.quindarvex.run(true));
  // Every drawing option of the panel on, a run pinned and its ghost beside
  // the ball after a relaunch, the camera following it, then Run.
  const everyOption = async (tab) => {
    await tab.evaluate(() => {
      for (const o of ['inset', 'vectors', 'trail', 'scale']) window.quindarvexPanel.views.set(o, true);
      for (const id of ['panel-follow', 'panel-pin', 'panel-relaunch', 'panel-run']) {
        document.getElementById(id).click();
      }
    });
  };
  // The charting library stopped as it starts, as the page's tests break
  // it: the panel without its charts.
  const withoutCharts = () => {
    Intl.DateTimeFormat = function stopped() { throw new RangeError('no charts'); };
  };

  // The pairs of `measured` and `reference` (frameCost's arguments) run in
  // turn; their medians, and the median and range of their ratios.
  async function pairs(measured, reference) {
    const m = [];
    const r = [];
    for (let pair = 0; pair < options.pairs; ++pair) {
      m.push(await frameCost(measured));
      r.push(await frameCost(reference));
    }
    const ratios = m.map((c, i) => c / r[i]);
    return { measured: median(m), reference: median(r), ratio: median(ratios),
             low: Math.min(...ratios), high: Math.max(...ratios) };
  }
  const ratioLine = (name, p, target) =>
    `  ${name}: ${fixed(p.ratio)} (pairs ${fixed(p.low)} to ${fixed(p.high)})` +
    (target === undefined ? '' : `; target at most ${target}: ${verdict(p.ratio <= target)}`);
  const ms = (x) => `${fixed(x, 3).padStart(8)} ms`;

  const alone = { panel: false };
  const defaults = await pairs({}, alone);
  console.log(`main thread per running frame, median of ${options.pairs} pairs ` +
              `of ${options.frames} frames:`);
  console.log(`  with the panel     ${ms(defaults.measured)}`);
  console.log(`  with ?panel=off    ${ms(defaults.reference)}`);
  console.log(ratioLine('panel / off', defaults, frameTargets.defaults));
  const noCharts = await pairs({ beforeLoad: withoutCharts }, alone);
  console.log(`  without the charts ${ms(noCharts.measured)} (?panel=off ${ms(noCharts.reference)})`);
  console.log(ratioLine('panel without charts / off', noCharts));
  const every = await pairs({ start: everyOption }, alone);
  console.log(`  every option on, pinned, following ${ms(every.measured)} ` +
              `(?panel=off ${ms(every.reference)})`);
  console.log(ratioLine('every option / off', every, frameTargets.options));
  // On a weak tablet: the CPU four times slower, beside the bare WebGL 2 page
  // slowed as much.
  const slow = { throttle: 4 };
  const throttled = await pairs({ ...slow, start: everyOption }, { ...alone, ...slow });
  const bareSlowRuns = [];
  for (let i = 0; i < Math.min(3, options.pairs); ++i) {
    bareSlowRuns.push(await frameCost({ ...slow, url: bareUrl, start: runBare }));
  }
  const bareSlow = median(bareSlowRuns);
  console.log(`at ${slow.throttle}x CPU throttling: every option on, pinned ${ms(throttled.measured)}, ` +
              `?panel=off ${ms(throttled.reference)}, bare WebGL 2 page ${ms(bareSlow)}`);
  console.log(ratioLine(`every option / off at ${slow.throttle}x`, throttled,
                        frameTargets.throttled));
  // With the run's length: links of the steps that the fastest speed runs in
  // 0, 2, 5 and 10 minutes (two steps a frame at 60 frames a second), the
  // panel at its defaults, then running on.
  console.log('with the run\'s length (the fastest speed), panel at its defaults:');
  for (const minutes of options.minutes.split(',').map(Number)) {
    const steps = minutes * 60 * 60 * 2;
    const suffix = `#steps=${steps}&events=@1:speed=7`;
    const p = await pairs({ suffix }, { ...alone, suffix });
    console.log(`  ${String(minutes).padStart(2)} min (${String(steps).padStart(6)} steps) ` +
                `${ms(p.measured)}, off ${ms(p.reference)}; ${ratioLine('panel / off', p).trim()}`);
  }

  // ---- A link opened ---------------------------------------------------------

  // From the start of navigation to the panel ready (built, and the link's
  // run replayed with its charts' samples), in ms, caught by a script that
  // runs before the page's own.
  async function readyAt(suffix) {
    const tab = await browser.newPage();
    await tab.setViewport({ ...windowSize, deviceScaleFactor: 1 });
    await tab.evaluateOnNewDocument(() => {
      let panel;
      Object.defineProperty(window, 'quindarvexPanel', {
        configurable: true,
        get: () => panel,
        set(value) {
          panel = value;
          window.__readyAt = performance.now();
        },
      });
    });
    await tab.goto(pageUrl + suffix, { waitUntil: 'load', timeout: 120_000 });
    await tab.waitForFunction(() => window.__readyAt !== undefined, { timeout: 120_000 });
    const at = await tab.evaluate(() => window.__readyAt);
    await tab.close();
    return at;
  }
  const linkTargets = { 10000: 1.15, 1000000: 1.5 };
  console.log(`a link opened, from navigation to the panel ready with its run, beside the ` +
              `page without a link, median of ${options.pairs} pairs:`);
  for (const steps of options.links.split(',').map(Number)) {
    const link = [];
    const plain = [];
    for (let pair = 0; pair < options.pairs; ++pair) {
      link.push(await readyAt(`#steps=${steps}`));
      plain.push(await readyAt(''));
    }
    const ratios = link.map((t, i) => t / plain[i]);
    const p = { ratio: median(ratios), low: Math.min(...ratios), high: Math.max(...ratios) };
    console.log(`  ${String(steps).padStart(8)} steps: ${fixed(median(link), 1).padStart(8)} ms, ` +
                `without ${fixed(median(plain), 1).padStart(8)} ms; ` +
                ratioLine('link / without', p, linkTargets[steps]).trim());
  }

  // ---- Memory with the run's length ------------------------------------------------

  // Every option on with a pinned run at the fastest speed, run to `steps`
  // steps by the module (as that many frames would take them), then its
  // frames: the main thread per frame, the script's heap and the module's.
  async function longRun(steps) {
    const { tab } = await openPage(browser, { size: windowSize, timeout: 120_000 });
    await everyOption(tab);
    await tab.evaluate(() => window.quindarvex.setRunning(false));
    await tab.evaluate(() => {
      const m = window.quindarvex.module;
      const text = 'speed=7';
      const p = m._malloc(text.length + 1);
      m.stringToUTF8(text, p, text.length + 1);
      m._web_choose_event(window.quindarvex.engine, p);
      m._free(p);
    });
    const chunk = 100_000;
    for (let done = 0; done < steps; done += chunk) {
      await tab.evaluate((n) => window.quindarvex.module._web_steps(window.quindarvex.engine, n),
                         Math.min(chunk, steps - done));
    }
    const cdp = await tab.createCDPSession();
    await cdp.send('Performance.enable');
    const metrics = async () => Object.fromEntries(
        (await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
    const frames = () => tab.evaluate(() => window.quindarvex.state().frames);
    const untilFrames = (n) => untilFramesOf(tab, n);
    await tab.evaluate(() => window.quindarvex.setRunning(true));
    await untilFrames((await frames()) + 30);
    const before = { frames: await frames(), m: await metrics() };
    await untilFrames(before.frames + options.frames);
    const after = { frames: await frames(), m: await metrics() };
    await cdp.send('HeapProfiler.collectGarbage');
    const heaps = await tab.evaluate(() => ({
      module: window.quindarvex.module.HEAPU8.length,
      inUse: window.quindarvexCore.createCore(window.quindarvex.module).heapInUse(),
    }));
    const script = (await metrics()).JSHeapUsedSize;
    const resident = { renderer: residentOf('renderer'), gpu: residentOf('gpu-process') };
    await tab.close();
    return { frame: 1000 * (after.m.TaskDuration - before.m.TaskDuration) /
                    (after.frames - before.frames),
             script, ...heaps, ...resident };
  }
  // The resident memory of the browser's processes of `type` (renderer,
  // gpu-process), in bytes, read from /proc.
  function residentOf(type) {
    const root = browser.process().pid;
    const parent = new Map();
    for (const entry of fs.readdirSync('/proc')) {
      if (!/^\d+$/.test(entry)) continue;
      try {
        const stat = fs.readFileSync(`/proc/${entry}/stat`, 'latin1');
        parent.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
      } catch {
        // gone meanwhile
      }
    }
    let total = 0;
    for (const pid of parent.keys()) {
      let p = pid;
      while (p > 1 && p !== root) p = parent.get(p) ?? 0;
      if (p !== root) continue;
      try {
        if (!fs.readFileSync(`/proc/${pid}/cmdline`, 'latin1').includes(`--type=${type}`)) continue;
        const rss = /VmRSS:\s+(\d+) kB/.exec(fs.readFileSync(`/proc/${pid}/status`, 'latin1'));
        if (rss) total += 1024 * Number(rss[1]);
      } catch {
        // gone meanwhile
      }
    }
    return total;
  }
  const mb = (bytes) => `${fixed(bytes / 1e6, 1).padStart(7)} MB`;
  console.log('a long run, every option on, pinned, the fastest speed: main thread per frame, ' +
              'the script\'s heap, the module\'s memory and what it has in use, and the ' +
              'browser\'s processes\' resident memory:');
  for (const steps of options.memory.split(',').map(Number)) {
    const r = await longRun(steps);
    console.log(`  ${String(steps).padStart(9)} steps: ${ms(r.frame)}, script ${mb(r.script)}, ` +
                `module ${mb(r.module)}, in use ${mb(r.inUse)}; resident: renderer ` +
                `${mb(r.renderer)}, GPU process ${mb(r.gpu)}`);
  }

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
