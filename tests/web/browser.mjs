// The web page in headless Chromium, driven as a user drives it: keys, the
// right mouse button, menu entries found by their labels and pointed at with
// the mouse, the browser window's size; and read back as a user sees it,
// from screenshots of the canvas. Every page records what it logs: an error
// or a warning on the console, an uncaught exception, a failed request or a
// crash is a fault of the page, and `close()` fails the test on any.
//
// Paths come from the environment, relative to the repository's root:
// QUINDARVEX_WEB_BUILD (default build-web) holds the page, QUINDARVEX_BUILD
// (default build) the desktop programs that the tests compare it with.
import assert from 'node:assert/strict';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

import { viewportOf } from './devices.mjs';
import { decodePng } from './pictures.mjs';

export const repoRoot = fileURLToPath(new URL('../..', import.meta.url));
export const buildDir = path.resolve(repoRoot,
                                     process.env.QUINDARVEX_BUILD || 'build');
export const webBuildDir = path.resolve(
    repoRoot, process.env.QUINDARVEX_WEB_BUILD || 'build-web');
export const pageFile = path.join(webBuildDir, 'quindarvex.html');
export const pageUrl = pathToFileURL(pageFile).href;

// Debian's Chromium, which draws WebGL 2 headless with its software
// renderer given these two switches. No browser of its own is downloaded.
export const chromiumPath = '/usr/bin/chromium';
export const chromiumArgs = [
  '--use-angle=swiftshader',
  '--enable-unsafe-swiftshader',
  // Keys and wheels scroll the page at once: a scroll that went on animating
  // would move the canvas under a test's pointer between two of its calls.
  '--disable-smooth-scrolling',
  // A page that is not shown still gets its animation frames and timers.
  '--disable-background-timer-throttling',
  '--disable-renderer-backgrounding',
  '--disable-backgrounding-occluded-windows',
];

// The desktop window opens at 750 by 750 pixels; a test that holds the page
// against it opens the browser's window at that size. Every other test
// opens it with room for the canvas at that size and the panel's two
// columns beside it.
export const windowSize = { width: 750, height: 750 };
export const canvasSize = { width: 750, height: 750 };
export const panelWindow = { width: 1640, height: 814 };

// Deadlines for what should take a moment; a wait polls until its deadline.
export const shortWait = 10_000;  // ms
export const loadWait = 30_000;

export async function launchBrowser() {
  // Chromium's sandbox cannot run as root (as CI does); the page comes from
  // the build tree and reaches no network.
  const asRoot = typeof process.getuid === 'function' && process.getuid() === 0;
  return puppeteer.launch({
    executablePath: chromiumPath,
    headless: true,
    args: [...chromiumArgs, ...(asRoot ? ['--no-sandbox'] : [])],
    defaultViewport: null,
    protocolTimeout: 60_000,
  });
}

// Opens the page from its file in a new tab of `browser` (puppeteer's
// Chromium or Firefox) and waits for its first frame and, unless it is
// opened without the panel, for the panel to have started.
//   suffix      what follows the file's URL: a "#steps=..." fragment, a
//               query
//   panel       false: "?panel=off" before the suffix, the page alone
//   size        the browser window's, panelWindow unless given
//   device      instead of a size, a profile of devices.mjs: its screen,
//               pixel ratio and touch
//   beforeLoad  run in the page with `args` before any of its own scripts
export async function openPage(browser, { suffix = '', panel = true, size = panelWindow,
                                          device, beforeLoad, args = [],
                                          timeout = loadWait } = {}) {
  const tab = await browser.newPage();
  const page = new PageUnderTest(tab);
  await tab.setViewport(device ? viewportOf(device) : { ...size, deviceScaleFactor: 1 });
  if (beforeLoad) await tab.evaluateOnNewDocument(beforeLoad, ...args);
  await tab.goto(pageUrl + (panel ? '' : '?panel=off') + suffix,
                 { waitUntil: 'load', timeout });
  await tab.waitForFunction(() => window.quindarvex !== undefined, { timeout });
  await tab.evaluate(() => window.quindarvex.ready);
  if (panel) {
    await tab.waitForFunction(() => window.quindarvexPanel !== undefined, { timeout });
  }
  return page;
}

// Runs `body(page)` with a page opened by openPage(browser, options), and
// closes the page after it, failing on anything the page logged.
export async function withPage(browser, options, body) {
  const page = await openPage(browser, options);
  try {
    await body(page);
  } finally {
    await page.close();
  }
}

export class PageUnderTest {
  constructor(tab) {
    this.tab = tab;
    this.problems = [];  // what the page logged that it should not have
    this.requests = [];
    tab.on('console', (message) => {
      const type = message.type();
      if (type === 'error' || type === 'warn' || type === 'warning' ||
          type === 'assert') {
        this.problems.push(`console ${type}: ${message.text()}`);
      }
    });
    tab.on('pageerror', (error) => {
      this.problems.push(`uncaught: ${error.message ?? error}`);
    });
    tab.on('requestfailed', (request) => {
      this.problems.push(`request failed: ${request.url().slice(0, 100)} ` +
                         `(${request.failure()?.errorText})`);
    });
    tab.on('request', (request) => this.requests.push(request.url()));
    tab.on('error', (error) => this.problems.push(`crashed: ${error.message}`));
  }

  // Fails on anything the page logged, then closes it.
  async close() {
    const problems = [...this.problems];
    await this.tab.close();
    assert.deepEqual(problems, [], 'the page logged errors or warnings');
  }

  state() { return this.tab.evaluate(() => window.quindarvex.state()); }

  // `count` frames drawn now, one after the other, as exposures would.
  frames(count) {
    return this.tab.evaluate((n) => {
      for (let i = 0; i < n; ++i) window.quindarvex.debug.frame();
    }, count);
  }

  resizeViewport(width, height) {
    return this.tab.evaluate((w, h) => window.quindarvex.debug.resize(w, h),
                             width, height);
  }

  // The browser window's own size, as a user drags it.
  async resizeWindow(width, height) {
    await this.tab.setViewport({ width, height, deviceScaleFactor: 1 });
  }

  // Waits for `count` animation frames of the browser: time measured in
  // the browser's own frames, whatever the page draws meanwhile.
  animationFrames(count) {
    return this.tab.evaluate((n) => new Promise((resolve) => {
      const tick = () => (--n <= 0 ? resolve() : requestAnimationFrame(tick));
      requestAnimationFrame(tick);
    }), count);
  }

  // Polls `predicate(state())` at each animation frame of the browser until
  // it holds or the deadline passes; returns the state that held.
  async waitForState(predicate, what, timeout = shortWait) {
    const deadline = Date.now() + timeout;
    for (;;) {
      const s = await this.state();
      if (predicate(s)) return s;
      if (Date.now() > deadline) {
        throw new Error(`${what}: not within ${timeout} ms; state now ` +
                        JSON.stringify(s));
      }
      await this.animationFrames(1);
    }
  }

  // The state stays the same for `count` animation frames of the browser,
  // and the page neither draws on its canvas nor asks for animation frames
  // of its own meanwhile.
  async expectStill(count, what) {
    const counts = () => this.tab.evaluate(() => window.quindarvex.debug.counts());
    const before = await this.state();
    const countsBefore = await counts();
    await this.animationFrames(count);
    const after = await this.state();
    const countsAfter = await counts();
    assert.equal(after.frames, before.frames, `${what}: frames were drawn`);
    assert.equal(after.steps, before.steps, `${what}: the model stepped`);
    assert.equal(countsAfter.draws, countsBefore.draws,
                 `${what}: the canvas was drawn again`);
    assert.equal(countsAfter.animationFrames, countsBefore.animationFrames,
                 `${what}: the page asked for animation frames`);
    return after;
  }

  canvasRect() {
    return this.tab.evaluate(() => {
      const canvas = document.getElementById('scene');
      const r = canvas.getBoundingClientRect();
      return { x: r.left + window.scrollX, y: r.top + window.scrollY,
               left: r.left, top: r.top, width: r.width, height: r.height,
               bufferWidth: canvas.width, bufferHeight: canvas.height };
    });
  }

  // What the canvas shows on the screen, as an image in window pixels. The
  // canvas must lie inside the browser's window: a screenshot of more than
  // the window would resize the page, and so draw a frame.
  async canvasPicture() {
    const before = await this.state();
    const r = await this.canvasRect();
    const png = await this.tab.screenshot({
      type: 'png',
      clip: { x: r.x, y: r.y, width: r.width, height: r.height },
      captureBeyondViewport: false,
    });
    const after = await this.state();
    assert.equal(after.frames, before.frames,
                 'a frame was drawn while the screenshot was taken');
    return decodePng(Buffer.from(png));
  }

  focusCanvas() {
    return this.tab.evaluate(() => document.getElementById('scene').focus());
  }

  press(key) { return this.tab.keyboard.press(key); }

  // A point of the canvas, in its own pixels from the top left, as a point
  // of the browser window.
  async canvasPoint(x, y) {
    const r = await this.canvasRect();
    return { x: r.left + x, y: r.top + y };
  }

  // The menus on the screen, outermost first, each with its entries' labels
  // and boxes. A menu that is in the page but not shown does not count.
  visibleMenus() {
    return this.tab.evaluate(() => {
      window.__menuIds ??= new WeakMap();
      window.__menuCount ??= 0;
      const shown = (el) => {
        const style = getComputedStyle(el);
        const r = el.getBoundingClientRect();
        return style.display !== 'none' && style.visibility !== 'hidden' &&
               r.width > 0 && r.height > 0;
      };
      const out = [];
      for (const menu of document.querySelectorAll('[role="menu"]')) {
        if (!shown(menu)) continue;
        if (!window.__menuIds.has(menu)) {
          window.__menuIds.set(menu, ++window.__menuCount);
        }
        const r = menu.getBoundingClientRect();
        out.push({
          id: window.__menuIds.get(menu),
          box: { left: r.left, top: r.top, width: r.width, height: r.height },
          items: [...menu.querySelectorAll('[role="menuitem"]')]
                     .filter((item) => item.closest('[role="menu"]') === menu)
                     .map((item) => {
                       const b = item.getBoundingClientRect();
                       const x = b.left + b.width / 2, y = b.top + b.height / 2;
                       // What the pointer meets at the entry's middle.
                       const top = document.elementFromPoint(x, y);
                       // The label as the entry shows it: innerText, unlike
                       // textContent, follows the style's white space, so
                       // that two blanks shown as one read as one.
                       return {
                         label: item.innerText,
                         submenu: item.getAttribute('aria-haspopup') === 'true',
                         x, y, shown: shown(item),
                         covered: top === null || !item.contains(top),
                       };
                     }),
        });
      }
      return out;
    });
  }

  // Right click at a point of the canvas; returns the top-level menu that
  // opened. (Where the menu is moved to fit the window, the pointer may rest
  // on one of its submenu entries, and that submenu opens too: the top-level
  // menu is then the one with submenu entries.)
  async openMenu(x = 375, y = 375) {
    const p = await this.canvasPoint(x, y);
    await this.tab.mouse.move(p.x, p.y);
    await this.tab.mouse.click(p.x, p.y, { button: 'right' });
    const menus = await this.waitForMenus((m) => m.length >= 1,
                                          'the right button opened no menu');
    return menus.length === 1 ? menus[0]
                              : menus.find((m) => m.items.some((i) => i.submenu));
  }

  async waitForMenus(predicate, what, timeout = shortWait) {
    const deadline = Date.now() + timeout;
    for (;;) {
      const menus = await this.visibleMenus();
      if (predicate(menus)) return menus;
      if (Date.now() > deadline) {
        throw new Error(`${what}: menus shown: ` +
                        JSON.stringify(menus.map((m) => m.items.map(
                            (i) => i.label))));
      }
      await this.animationFrames(1);
    }
  }

  // Points at the entry `label` of `menu`: returns the submenu that opened
  // for a submenu entry, the entry itself for a choice.
  async hover(menu, label) {
    let item = menu.items.find((i) => i.label === label);
    assert.ok(item, `no entry "${label}" in the menu [` +
                    menu.items.map((i) => `"${i.label}"`).join(', ') + ']');
    let shown = await this.visibleMenus();
    if ((item.submenu || item.covered) && shown.length > 1) {
      // A submenu is open already (the pointer may even rest on this very
      // entry, and in a small window the submenu may lie over the entry
      // wanted): pass over a plain entry first, which closes it, as a hand
      // does on its way.
      const plain = menu.items.find((i) => !i.submenu && !i.covered);
      if (plain !== undefined) {
        await this.tab.mouse.move(plain.x, plain.y);
        // No menu left open beyond this one.
        shown = await this.waitForMenus((m) => m.length > 0 && m.at(-1).id === menu.id,
                                        `pointing at "${plain.label}" left ` +
                                        'a submenu open');
        item = shown.at(-1).items.find((i) => i.label === label) ?? item;
      }
    }
    await this.expectReachable(item);
    const before = new Set(shown.map((m) => m.id));
    await this.tab.mouse.move(item.x, item.y);
    if (!item.submenu) return item;
    const menus = await this.waitForMenus(
        (m) => m.some((x) => !before.has(x.id)),
        `pointing at "${label}" opened no submenu`);
    return menus.find((x) => !before.has(x.id));
  }

  // A menu entry that the pointer can reach: inside the browser's window,
  // and not under another menu.
  async expectReachable(item) {
    const view = await this.tab.evaluate(
        () => ({ width: innerWidth, height: innerHeight }));
    assert.ok(item.shown && item.x >= 0 && item.y >= 0 && item.x < view.width &&
              item.y < view.height,
              `the entry "${item.label}" at (${item.x}, ${item.y}) lies ` +
              `outside the window of ${view.width}x${view.height}`);
    assert.ok(!item.covered, `the entry "${item.label}" at (${item.x}, ` +
                             `${item.y}) lies under another menu`);
  }

  // Opens the menu at a point of the canvas and follows `labels` by what the
  // entries say: each submenu entry is pointed at, the last entry clicked.
  // Returns once every menu has closed.
  async choose(labels, at = { x: 375, y: 375 }) {
    let menu = await this.openMenu(at.x, at.y);
    for (const label of labels.slice(0, -1)) {
      menu = await this.hover(menu, label);
      assert.ok(menu.items !== undefined, `"${label}" opens no submenu`);
    }
    const item = await this.hover(menu, labels.at(-1));
    assert.ok(item.label !== undefined && !item.submenu,
              `"${labels.at(-1)}" is not a choice`);
    await this.tab.mouse.click(item.x, item.y);
    await this.waitForMenus((m) => m.length === 0,
                            `the menus stayed open after "${labels.at(-1)}"`);
  }

  // What `#ended` shows: null while it is hidden.
  endedNotice() {
    return this.tab.evaluate(() => {
      const el = document.getElementById('ended');
      if (el === null) return { missing: true };
      const style = getComputedStyle(el);
      const r = el.getBoundingClientRect();
      const shown = !el.hidden && style.display !== 'none' &&
                    style.visibility !== 'hidden' && r.width > 0 &&
                    r.height > 0;
      return shown ? { text: el.innerText } : null;
    });
  }
}
