// The web page's figures, each beside its reference, in headless Chromium
// with its software WebGL renderer:
// - the page's size in bytes, beside its target (500 kB);
// - the time from the start of navigation to the first drawn frame (the
//   page's `ready`), beside a bare WebGL 2 page's that draws one triangle
//   (bench/bare_webgl2.html), medians of alternating runs, each in a fresh
//   tab; target: at most 1.25 times the bare page's, the median of the
//   runs' ratios, with their range;
// - the CPU time per frame of the running animation: the renderer's main
//   thread (the page's JavaScript and WebAssembly, and its WebGL calls) and
//   every process of the browser together (its GPU process rasterizes),
//   beside the bare page drawing one frame per animation frame, and beside
//   the desktop window's frame on a private X server (bench/
//   desktop_frame_cpu: the program's threads and the X server's); and with
//   a real ball beside the ball, beside the same run without one.
// The page's first frame and its CPU per frame come out for a phone too
// (390 by 844 CSS pixels at pixel ratio 2, a touch screen: the canvas 390
// square, its buffer 780), beside the desktop's window size.
//
// Usage: node bench/web_bench.mjs [--runs N] [--frames K]
//                                 [--desktop PATH-TO-desktop_frame_cpu]
// The page comes from QUINDARVEX_WEB_BUILD (default build-web). make bench
// runs it on two cores (taskset): the browser's software renderer, like the
// desktop's, keeps worker threads that spin while they wait, so the CPU time
// of all processes grows with the number of cores they may use.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import zlib from 'node:zlib';

import { launchBrowser, pageFile, pageUrl, repoRoot, windowSize } from
    '../tests/web/browser.mjs';
import { phone, viewportOf } from '../tests/web/devices.mjs';
import { midContactStep } from '../tests/web/reference_run.mjs';

const options = { runs: 15, frames: 300, desktop: null };
for (let i = 2; i + 1 < process.argv.length; i += 2) {
  const name = process.argv[i].replace(/^--/, '');
  if (!(name in options)) {
    console.error(`web_bench: unknown option ${process.argv[i]}`);
    process.exit(2);
  }
  options[name] = name === 'desktop' ? process.argv[i + 1]
                                     : Number(process.argv[i + 1]);
}
const bareUrl = pathToFileURL(path.join(repoRoot, 'bench',
                                        'bare_webgl2.html')).href;
const sizeTarget = 500_000;  // bytes
const startTarget = 1.25;    // times the bare page's

const median = (values) => {
  const v = [...values].sort((a, b) => a - b);
  const n = v.length;
  return n % 2 === 1 ? v[(n - 1) / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
};
const fixed = (x, digits = 2) => x.toFixed(digits);

// ---- Size ------------------------------------------------------------------

const bytes = fs.statSync(pageFile).size;
const gzipped = zlib.gzipSync(fs.readFileSync(pageFile), { level: 9 }).length;
console.log('web page: ' + pageFile);
console.log(`size: ${bytes} bytes (${gzipped} gzipped); target at most ` +
            `${sizeTarget}: ${bytes <= sizeTarget ? 'met' : 'MISSED'}`);

const browser = await launchBrowser();
const version = await browser.version();

// ---- Navigation to first frame -------------------------------------------------

// The moment `ready` resolves, in ms since the start of navigation, caught by
// a script that runs before the page's own.
const desktopViewport = { ...windowSize, deviceScaleFactor: 1 };
const phoneViewport = viewportOf(phone);
const phoneName = `phone ${phone.width}x${phone.height} x${phone.ratio}`;

async function timeToFirstFrame(url, viewport = desktopViewport) {
  const tab = await browser.newPage();
  await tab.setViewport(viewport);
  await tab.evaluateOnNewDocument(() => {
    let api;
    Object.defineProperty(window, 'quindarvex', {
      configurable: true,
      get: () => api,
      set(value) {
        api = value;
        Promise.resolve(value.ready).then(() => {
          window.__firstFrameAt = performance.now();
        });
      },
    });
  });
  await tab.goto(url, { waitUntil: 'load' });
  await tab.waitForFunction(() => window.__firstFrameAt !== undefined,
                            { timeout: 30_000 });
  const ms = await tab.evaluate(() => window.__firstFrameAt);
  await tab.close();
  return ms;
}

const startTimes = { page: [], bare: [], [`page, ${phoneName}`]: [] };
for (let run = 0; run < options.runs; ++run) {
  startTimes.page.push(await timeToFirstFrame(pageUrl));
  startTimes.bare.push(await timeToFirstFrame(bareUrl));
  startTimes[`page, ${phoneName}`].push(await timeToFirstFrame(pageUrl, phoneViewport));
}
const pageStart = median(startTimes.page);
const bareStart = median(startTimes.bare);
console.log(`navigation to first frame, median of ${options.runs} runs ` +
            `(${version}):`);
for (const [name, values] of Object.entries(startTimes)) {
  console.log(`  ${name.padEnd(5)} ${fixed(median(values), 1).padStart(8)} ms` +
              `  (min ${fixed(Math.min(...values), 1)}, max ` +
              `${fixed(Math.max(...values), 1)})`);
}
// Each run's page beside the bare page run after it.
const startRatios = startTimes.page.map((t, i) => t / startTimes.bare[i]);
const startRatio = median(startRatios);
console.log(`  page / bare: ${fixed(startRatio)} (pairs ${fixed(Math.min(...startRatios))} to ` +
            `${fixed(Math.max(...startRatios))}; medians ${fixed(pageStart / bareStart)}); ` +
            `target at most ${startTarget}: ${startRatio <= startTarget ? 'met' : 'MISSED'}`);
console.log(`  ${phoneName} / page: ` +
            `${fixed(median(startTimes[`page, ${phoneName}`]) / pageStart)}`);

// ---- CPU per frame ---------------------------------------------------------------

// User and system time of the browser and every process below it, in s.
function browserCpuSeconds(rootPid) {
  const ticks = Number(execFileSync('getconf', ['CLK_TCK']).toString());
  const parent = new Map();
  const cpu = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    let text;
    try {
      text = fs.readFileSync(`/proc/${entry}/stat`, 'latin1');
    } catch {
      continue;  // gone meanwhile
    }
    const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
    parent.set(Number(entry), Number(fields[1]));
    cpu.set(Number(entry), (Number(fields[11]) + Number(fields[12])) / ticks);
  }
  let total = 0;
  for (const [pid, seconds] of cpu) {
    for (let p = pid; p > 1; p = parent.get(p) ?? 0) {
      if (p === rootPid) {
        total += seconds;
        break;
      }
    }
  }
  return total;
}

// Runs the animation of the page at `url` for `frames` frames.
async function cpuPerFrame(url, start, viewport = desktopViewport) {
  const tab = await browser.newPage();
  await tab.setViewport(viewport);
  await tab.goto(url, { waitUntil: 'load' });
  await tab.waitForFunction(() => window.quindarvex !== undefined);
  await tab.evaluate(() => window.quindarvex.ready);
  const cdp = await tab.createCDPSession();
  await cdp.send('Performance.enable');
  const frames = () => tab.evaluate(() => window.quindarvex.state().frames);
  const untilFrames = (n) => tab.waitForFunction(
      (k) => window.quindarvex.state().frames >= k, { timeout: 120_000 }, n);
  await start(tab);
  await untilFrames((await frames()) + 30);  // settled into its pace
  const metrics = async () => Object.fromEntries(
      (await cdp.send('Performance.getMetrics')).metrics.map(
          (m) => [m.name, m.value]));
  const before = { frames: await frames(), metrics: await metrics(),
                   cpu: browserCpuSeconds(browser.process().pid),
                   wall: performance.now() };
  await untilFrames(before.frames + options.frames);
  const after = { frames: await frames(), metrics: await metrics(),
                  cpu: browserCpuSeconds(browser.process().pid),
                  wall: performance.now() };
  await tab.close();
  const n = after.frames - before.frames;
  const per = (x) => 1000 * x / n;
  return {
    frames: n,
    task: per(after.metrics.TaskDuration - before.metrics.TaskDuration),
    script: per(after.metrics.ScriptDuration - before.metrics.ScriptDuration),
    browser: per(after.cpu - before.cpu),
    wall: (after.wall - before.wall) / n,
  };
}

const startByKeys = async (tab) => {
  await tab.keyboard.press('Enter');  // the first press leaves it stopped
  await tab.keyboard.press('Enter');
};
const pageCpu = await cpuPerFrame(pageUrl, startByKeys);
const phoneCpu = await cpuPerFrame(pageUrl, startByKeys, phoneViewport);
// The same with the panel's options of the pinned run on: a run pinned and
// its ghost replaying beside the ball, the camera keeping the ball in view.
const optionsCpu = await cpuPerFrame(pageUrl, async (tab) => {
  await tab.waitForFunction(() => window.quindarvexPanel !== undefined);
  await tab.evaluate(() => {
    for (const id of ['panel-follow', 'panel-pin', 'panel-relaunch', 'panel-run']) {
      document.getElementById(id).click();
    }
  });
});
// The page with a real ball beside the ball, set off at a relaunch from
// the panel, beside the same relaunch without one.
const relaunchedCpu = (ids) => cpuPerFrame(pageUrl, async (tab) => {
  await tab.waitForFunction(() => window.quindarvexPanel !== undefined);
  await tab.evaluate((list) => {
    for (const id of list) document.getElementById(id).click();
  }, ids);
});
const realCpu = await relaunchedCpu(['panel-real', 'panel-relaunch', 'panel-run']);
const noRealCpu = await relaunchedCpu(['panel-relaunch', 'panel-run']);
const bareCpu = await cpuPerFrame(bareUrl,
                                  (tab) => tab.evaluate(() => window.quindarvex.run(true)));
// The frame with every option of what is drawn over the canvas on (the
// inset of the contact, the arrows, the trail of a whole flight and the
// scale), beside the same frame with every option off: the reference ball
// held mid-contact, each animation frame drawing it again without a step.
const heldInContact = (on) => async (tab) => {
  await tab.waitForFunction(() => window.quindarvexPanel !== undefined);
  await tab.evaluate((options) => {
    for (const o of options) window.quindarvexPanel.views.set(o, true);
    window.quindarvex.setStepsPerFrame(0);
    window.quindarvex.setRunning(true);
  }, on ? ['inset', 'vectors', 'trail', 'scale'] : []);
};
const inContact = `${pageUrl}#steps=${midContactStep - 1}`;
const overlaysOnCpu = await cpuPerFrame(inContact, heldInContact(true));
const overlaysOffCpu = await cpuPerFrame(inContact, heldInContact(false));

// ---- Rewind ----------------------------------------------------------------

// A run of 1,000,000 steps in the page (the reference ball, half its spin
// from step 400,000, the fastest speed from step 700,000), then steps drawn
// at random shown again by the module, timed in the page.
const rewindTarget = 50;  // ms
const rewind = await (async () => {
  const tab = await browser.newPage();
  await tab.goto(pageUrl + '?panel=off', { waitUntil: 'load' });
  await tab.evaluate(() => window.quindarvex.ready);
  const times = await tab.evaluate((count) => {
    const m = window.quindarvex.module;
    const engine = window.quindarvex.engine;
    const choose = (text) => {
      const size = m.lengthBytesUTF8(text) + 1;
      const p = m._malloc(size);
      m.stringToUTF8(text, p, size);
      m._web_choose_event(engine, p);
      m._free(p);
    };
    m._web_start(engine);
    quindarvexCore.createCore(m).setOptions({ follow: true });
    m._web_steps(engine, 399999);
    choose('vthetao=1');
    m._web_steps(engine, 300000);
    choose('speed=7');
    m._web_steps(engine, 300001);
    let seed = 20261218;
    const random = () => {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      return seed / 2147483648;
    };
    // The page's clock ticks in tenths of a millisecond: each sample is
    // the mean of a batch of steps.
    const batch = 20;
    const out = [];
    for (let i = 0; i < count; ++i) {
      const start = performance.now();
      for (let j = 0; j < batch; ++j) m._web_show_step(engine, Math.floor(random() * 1000001));
      out.push((performance.now() - start) / batch);
    }
    return out;
  }, Math.max(20, options.runs * 10));
  await tab.close();
  return times;
})();
await browser.close();

console.log(`rewind to a random step of a 1,000,000-step run, ${rewind.length} ` +
            'batches of 20 steps, the mean of each:');
console.log(`  median ${fixed(median(rewind), 3)} ms, longest ` +
            `${fixed(Math.max(...rewind), 3)} ms; target at most ${rewindTarget} ms`);

console.log(`CPU per frame, ${options.frames} frames of the running animation:`);
console.log(`  ${''.padEnd(24)} ${'main thread'.padStart(12)} ` +
            `${'of it script'.padStart(12)} ${'all processes'.padStart(14)} ` +
            `${'wall'.padStart(9)}`);
const pageOverBare = {
  task: pageCpu.task - bareCpu.task, script: pageCpu.script - bareCpu.script,
  browser: pageCpu.browser - bareCpu.browser, wall: pageCpu.wall - bareCpu.wall,
};
const realOverNone = {
  task: realCpu.task - noRealCpu.task, script: realCpu.script - noRealCpu.script,
  browser: realCpu.browser - noRealCpu.browser, wall: realCpu.wall - noRealCpu.wall,
};
const overlaysOverOff = {
  task: overlaysOnCpu.task - overlaysOffCpu.task,
  script: overlaysOnCpu.script - overlaysOffCpu.script,
  browser: overlaysOnCpu.browser - overlaysOffCpu.browser,
  wall: overlaysOnCpu.wall - overlaysOffCpu.wall,
};
for (const [name, r] of [['page', pageCpu], ['page, ghost and follow', optionsCpu],
                         ['bare WebGL 2 page', bareCpu],
                         ['page over bare', pageOverBare],
                         ['held, every option on', overlaysOnCpu],
                         ['held, every option off', overlaysOffCpu],
                         ['options on over off', overlaysOverOff],
                         ['page, real ball beside', realCpu],
                         ['page, no real ball', noRealCpu],
                         ['real ball over none', realOverNone],
                         [`page, ${phoneName}`, phoneCpu]]) {
  console.log(`  ${name.padEnd(24)} ${fixed(r.task, 3).padStart(9)} ms ` +
              `${fixed(r.script, 3).padStart(9)} ms ` +
              `${fixed(r.browser, 3).padStart(11)} ms ` +
              `${fixed(r.wall, 2).padStart(6)} ms`);
}
console.log(`  ${phoneName} / page, all processes: ` +
            `${fixed(phoneCpu.browser / pageCpu.browser)}; main thread: ` +
            `${fixed(phoneCpu.task / pageCpu.task)}`);
if (options.desktop !== null) {
  const out = execFileSync(options.desktop,
                           ['--frames', String(options.frames)]).toString();
  const d = JSON.parse(out);
  const per = (s) => 1000 * s / d.frames;
  const all = per(d.process_cpu_s + Math.max(0, d.x_server_cpu_s));
  console.log(`  ${'desktop window, Xvfb'.padEnd(24)} ` +
              `${fixed(per(d.process_cpu_s), 3).padStart(9)} ms ` +
              `${'-'.padStart(12)} ${fixed(all, 3).padStart(11)} ms ` +
              `${fixed(per(d.wall_s), 2).padStart(6)} ms`);
  console.log('  (desktop: main thread = the program with its renderer\'s ' +
              'threads; all processes = with the X server)');
  console.log(`  page / desktop, all processes: ${fixed(pageCpu.browser / all)}` +
              `; page over bare / desktop: ${fixed(pageOverBare.browser / all)}`);
}
