// Half a minute of random input: character keys (Escape aside), right
// clicks with menu choices (Quit aside) or menus closed without a choice,
// left clicks, exposures, and both kinds of resize: the page's window
// through the page and the browser's window itself. The page must log
// nothing, keep answering and drawing, keep its JavaScript heap and its
// WebAssembly memory level, and end on Escape.
//
// The seed is printed; QUINDARVEX_RANDOM_SEED=<seed> replays a run.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launchBrowser, windowSize, withPage } from './browser.mjs';

const seed = Number(process.env.QUINDARVEX_RANDOM_SEED || 20240521) >>> 0;
const warmUpMs = 4_000;
const randomMs = 30_000;
const checkpointMs = 5_000;

// After the warm-up, the heap after a full collection moved by -110 to
// +190 kB over the half minute in trial runs with eight seeds and loads
// (what the browser caches: style data, compiled code). The half minute
// draws 500 to 2100 frames, the fewer on a busy machine: a page that kept
// 2 kB a frame exceeds this in any of those runs, one that kept 1 kB a
// frame in a run at full pace, and so does one that kept a few kB with
// every menu opened.
const heapGrowthLimit = 1024 * 1024;  // bytes

// The page's window: from 1 by 1 up to the sizes that the desktop's random
// test tries. The browser's window: never shorter than the top-level menu
// (about 250 pixels), which cannot reach beyond it as a desktop menu
// reaches beyond its window.
const maxViewport = { width: 2000, height: 1500 };
const minWindow = { width: 300, height: 300 };
const maxWindow = { width: 1600, height: 1200 };

// A small, fast generator whose whole run follows from the seed.
function generator(s) {
  let a = s || 1;
  const next = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  return {
    next,
    int: (lo, hi) => lo + Math.floor(next() * (hi - lo + 1)),
    pick: (list) => list[Math.floor(next() * list.length)],
  };
}

const characterKeys = ['KeyA', 'KeyQ', 'KeyZ', 'Digit0', 'Digit7', 'Space',
                       'Enter', 'Comma', 'Period', 'Minus', 'Slash', 'Equal',
                       'Backquote', 'BracketLeft', 'Backspace'];
const otherKeys = ['ArrowLeft', 'ArrowDown', 'F2', 'Shift', 'PageUp'];

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser?.close());

// The page's JavaScript heap after a full collection, in bytes; the bytes
// allocated in its WebAssembly memory, and the run's choices and steps.
// The WebAssembly memory itself may grow (a long run's CSV passes through
// it), so what is held is its allocations: the run keeps each choice and
// each take-off (a few dozen bytes, in vectors that double), and nothing
// else may stay behind from a frame, a menu or a resize.
async function memory(page, cdp) {
  await cdp.send('HeapProfiler.collectGarbage');
  const { usedSize } = await cdp.send('Runtime.getHeapUsage');
  const wasm = await page.tab.evaluate(() => ({
    allocated: window.quindarvex.module._web_heap_in_use(),
    choices: window.quindarvex.module._web_event_count(window.quindarvex.engine),
    steps: window.quindarvex.state().steps,
    cached: quindarvexCore.createCore(window.quindarvex.module).timeline().cached_states,
  }));
  return { heap: usedSize, wasm };
}

// What the run may keep: 128 bytes a choice and a take-off (a bounce takes
// at least 16 steps); 2 kB for each state that the timeline caches (at
// choices, take-offs and every 1,024 steps, about a kilobyte each); and
// 64 kB for the vectors' doubling.
const keptLimit = (start, end) =>
  65536 + 128 * (end.choices - start.choices + (end.steps - start.steps) / 16) +
  2048 * Math.max(0, end.cached - start.cached);

// Every leaf of the menu tree but Quit, as label paths.
function leafPaths(tree, prefix = []) {
  return tree.flatMap((e) => e.children
    ? leafPaths(e.children, [...prefix, e.label])
    : e.value === 10 ? [] : [[...prefix, e.label]]);
}

test(`half a minute of random input (seed ${seed})`, { timeout: 120_000 },
     async (t) => {
  t.diagnostic(`seed ${seed}; QUINDARVEX_RANDOM_SEED=${seed} replays it`);
  const random = generator(seed);
  const log = [];  // the last actions, for a failure's message
  const fail = (message) => assert.fail(
      `${message} (seed ${seed}; last actions: ${log.slice(-12).join(', ')})`);

  await withPage(browser, { size: windowSize }, async (page) => {
    const cdp = await page.tab.createCDPSession();
    const paths = leafPaths(await page.tab.evaluate(
        () => window.quindarvex.menuTree()));
    let windowNow = { ...windowSize };

    // A point of the canvas that the browser's window shows.
    // A point of the canvas's part on the screen, in the canvas's own
    // pixels: the page scrolls where it is taller than the window, and a
    // point scrolled out of the window is no point a user can click.
    const canvasSpot = async () => {
      const r = await page.canvasRect();
      const x0 = Math.max(0, Math.ceil(-r.left));
      const y0 = Math.max(0, Math.ceil(-r.top));
      const w = Math.min(r.width, windowNow.width - r.left);
      const h = Math.min(r.height, windowNow.height - r.top);
      if (Math.floor(w) - 1 < x0 || Math.floor(h) - 1 < y0) return null;
      return { x: random.int(x0, Math.floor(w) - 1),
               y: random.int(y0, Math.floor(h) - 1) };
    };

    const actions = [
      [30, 'key', async () => {
        const key = random.next() < 0.85 ? random.pick(characterKeys)
                                          : random.pick(otherKeys);
        log.push(`key ${key}`);
        await page.press(key);
      }],
      [25, 'menu', async () => {
        const at = await canvasSpot();
        if (at === null) return;
        const how = random.next();
        if (how < 0.6) {
          const path = random.pick(paths);
          log.push(`choose ${path.join('/')} at ${at.x},${at.y}`);
          await page.choose(path, at);
          return;
        }
        log.push(`menu at ${at.x},${at.y}, closed by ` +
                 (how < 0.8 ? 'Escape' : 'a click'));
        const top = await page.openMenu(at.x, at.y);
        if (random.next() < 0.5) {
          await page.hover(top, random.pick(top.items).label);
        }
        if (how < 0.8) {
          await page.press('Escape');
        } else {
          // A click on the canvas where no menu lies.
          const menus = await page.visibleMenus();
          for (let tries = 0; tries < 20; ++tries) {
            const spot = await canvasSpot();
            const p = await page.canvasPoint(spot.x, spot.y);
            if (menus.some((m) => p.x >= m.box.left - 1 &&
                                  p.x <= m.box.left + m.box.width + 1 &&
                                  p.y >= m.box.top - 1 &&
                                  p.y <= m.box.top + m.box.height + 1)) {
              continue;
            }
            await page.tab.mouse.click(p.x, p.y);
            break;
          }
          if ((await page.visibleMenus()).length > 0) {
            await page.press('Escape');  // no free spot: the menus cover it
          }
        }
        await page.waitForMenus((m) => m.length === 0,
                                'the menus did not close');
      }],
      [8, 'page resize', async () => {
        const w = random.int(1, maxViewport.width);
        const h = random.int(1, maxViewport.height);
        log.push(`page ${w}x${h}`);
        await page.resizeViewport(w, h);
      }],
      [8, 'window resize', async () => {
        windowNow = { width: random.int(minWindow.width, maxWindow.width),
                      height: random.int(minWindow.height, maxWindow.height) };
        log.push(`window ${windowNow.width}x${windowNow.height}`);
        await page.resizeWindow(windowNow.width, windowNow.height);
      }],
      [10, 'exposures', async () => {
        const n = random.int(1, 20);
        log.push(`${n} exposures`);
        await page.frames(n);
      }],
      [5, 'left click', async () => {
        const at = await canvasSpot();
        if (at === null) return;
        log.push(`click ${at.x},${at.y}`);
        const p = await page.canvasPoint(at.x, at.y);
        await page.tab.mouse.click(p.x, p.y);
      }],
      [10, 'pause', async () => {
        const n = random.int(1, 10);
        log.push(`${n} animation frames`);
        await page.animationFrames(n);
      }],
    ];
    const total = actions.reduce((sum, [w]) => sum + w, 0);
    const act = async () => {
      let r = random.next() * total;
      for (const [w, , run] of actions) {
        if ((r -= w) < 0) return run();
      }
      return undefined;
    };
    const counts = { actions: 0 };

    // A mark that a reload of the page would lose.
    await page.tab.evaluate(() => { window.__sameDocument = true; });
    // Alive and answering: the same document, the state reads, the page
    // has logged nothing, and a running animation still draws.
    const checkpoint = async (when) => {
      if (page.problems.length > 0) fail(`${when}: ${page.problems[0]}`);
      if (!(await page.tab.evaluate(() => window.__sameDocument === true))) {
        fail(`${when}: the page was loaded again`);
      }
      const s = await page.state();
      if (s.ended) fail(`${when}: the program ended`);
      if (s.steps !== 2 * s.frames) fail(`${when}: ${s.steps} steps in ` +
                                         `${s.frames} frames`);
      if (s.running) {
        await page.waitForState((x) => x.frames > s.frames,
                                `${when}: running but drawing no frame`);
      }
    };

    const run = async (ms) => {
      const end = Date.now() + ms;
      let next = Date.now() + checkpointMs;
      while (Date.now() < end) {
        try {
          await act();
        } catch (error) {
          fail(`an action failed: ${error.message}`);
        }
        ++counts.actions;
        if (Date.now() >= next) {
          await checkpoint(`after ${counts.actions} actions`);
          next = Date.now() + checkpointMs;
        }
      }
    };

    await run(warmUpMs);
    await checkpoint('after the warm-up');
    const start = await memory(page, cdp);
    const framesBefore = (await page.state()).frames;
    await run(randomMs);
    await checkpoint('at the end');
    const end = await memory(page, cdp);
    const frames = (await page.state()).frames - framesBefore;
    t.diagnostic(`${counts.actions} actions, ${frames} frames; heap ` +
                 `${start.heap} -> ${end.heap} bytes; WebAssembly allocations ` +
                 `${start.wasm.allocated} -> ${end.wasm.allocated} bytes`);
    if (end.heap - start.heap > heapGrowthLimit) {
      fail(`the heap grew by ${end.heap - start.heap} bytes`);
    }
    const kept = end.wasm.allocated - start.wasm.allocated;
    if (kept > keptLimit(start.wasm, end.wasm)) {
      fail(`the WebAssembly allocations grew by ${kept} bytes over ` +
           `${end.wasm.choices - start.wasm.choices} choices, ` +
           `${end.wasm.steps - start.wasm.steps} steps and ` +
           `${end.wasm.cached - start.wasm.cached} cached states`);
    }

    await page.press('Escape');
    await page.waitForState((s) => s.ended, 'Escape did not end the program');
  });
});
