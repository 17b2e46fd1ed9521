// The web page in WebKit, the engine of every browser on an iPad or an
// iPhone: Debian's WebKitGTK MiniBrowser, driven through its WebDriver
// (WebKitWebDriver) by selenium-webdriver, on a private Xvfb. Each process
// that starts here is stopped here, by its own id; every wait polls until a
// deadline.
//
// The browser's language comes from LANG, as WebKitGTK takes it; its home
// and its downloads are in a folder of its own, removed when it stops.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { Builder, Button, Key, Origin, error as driverErrors } from 'selenium-webdriver';

import { pageUrl, panelWindow } from './browser.mjs';

export { Key };

// Where Debian puts the MiniBrowser: in the library's folder, under the
// machine's multiarch triplet.
export function miniBrowserPath() {
  for (const dir of fs.readdirSync('/usr/lib')) {
    const candidate = path.join('/usr/lib', dir, 'webkit2gtk-4.1', 'MiniBrowser');
    if (fs.existsSync(candidate)) return candidate;
  }
  throw new Error('no WebKitGTK MiniBrowser under /usr/lib/*/webkit2gtk-4.1 ' +
                  '(Debian package libwebkit2gtk-4.1-0)');
}

const startWait = 30_000;  // ms, for a process to be ready
const stopWait = 10_000;
export const shortWait = 10_000;

const delay = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls `probe()` until it returns something other than undefined, or the
// deadline passes.
export async function poll(probe, what, timeout = shortWait, every = 50) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await probe();
    if (value !== undefined) return value;
    if (Date.now() > deadline) throw new Error(`${what}: not within ${timeout} ms`);
    await delay(every);
  }
}

// A process of the session's own: started, and stopped by its id.
class Child {
  constructor(command, args, options) {
    this.name = path.basename(command);
    this.output = '';
    this.stdout = '';  // what it wrote to its standard output, the first 4000 bytes
    this.process = spawn(command, args, { ...options, stdio: ['ignore', 'pipe', 'pipe'] });
    this.exited = new Promise((resolve) => {
      this.process.on('exit', (code, signal) => resolve({ code, signal }));
      this.process.on('error', (error) => resolve({ error }));
    });
    this.done = false;
    this.exited.then(() => { this.done = true; });
    const keep = (chunk) => {
      // The last of what it said, for the message of a failure.
      this.output = (this.output + chunk).slice(-4000);
    };
    this.process.stdout.on('data', (chunk) => {
      if (this.stdout.length < 4000) this.stdout += chunk;
      keep(chunk);
    });
    this.process.stderr.on('data', keep);
  }

  async stop() {
    if (this.done) return;
    this.process.kill('SIGTERM');
    const ended = await Promise.race([this.exited.then(() => true), delay(stopWait)]);
    if (!ended) {
      this.process.kill('SIGKILL');
      await this.exited;
    }
  }
}

// A private X server; the display number is the one it chose itself.
async function startXvfb(width, height) {
  const x = new Child('Xvfb', ['-displayfd', '1', '-screen', '0', `${width}x${height}x24`,
                               '-nolisten', 'tcp', '-noreset']);
  const display = await poll(() => {
    if (x.done) throw new Error(`Xvfb ended: ${x.output}`);
    const m = /^(\d+)\n/.exec(x.stdout);
    return m ? `:${m[1]}` : undefined;
  }, 'Xvfb announced no display', startWait).catch(async (error) => {
    await x.stop();
    throw error;
  });
  return { x, display };
}

// A port that is free now, for the driver to listen on.
function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// WebKitWebDriver on a free port of the loopback, once it answers; a port
// taken in the meantime by another program is given up for another.
async function startDriver(env) {
  for (let attempt = 1; ; ++attempt) {
    const port = await freePort();
    const driver = new Child('WebKitWebDriver', [`--port=${port}`, '--host=local'], { env });
    const url = `http://127.0.0.1:${port}`;
    try {
      await poll(async () => {
        if (driver.done) throw new Error(`WebKitWebDriver ended: ${driver.output}`);
        try {
          const answer = await fetch(`${url}/status`, { signal: AbortSignal.timeout(2000) });
          return answer.ok ? true : undefined;
        } catch (error) {
          return undefined;
        }
      }, 'WebKitWebDriver did not answer', startWait);
      return { driver, url };
    } catch (error) {
      await driver.stop();
      if (attempt >= 3) throw error;
    }
  }
}

// One WebKit browser with its X server and driver, in a folder of its own
// (its home, its downloads), with the language `lang` (LANG and LC_ALL).
export class WebKitBrowser {
  static async start({ lang = 'C.UTF-8', width = 1600, height = 1000 } = {}) {
    const b = new WebKitBrowser();
    try {
      await b.setUp(lang, width, height);
    } catch (error) {
      await b.stop();
      throw error;
    }
    return b;
  }

  async setUp(lang, width, height) {
    this.home = fs.mkdtempSync(path.join(os.tmpdir(), 'quindarvex-webkit-'));
    this.downloads = path.join(this.home, 'Downloads');
    const runtime = path.join(this.home, 'runtime');
    const config = path.join(this.home, 'config');
    for (const dir of [this.downloads, runtime, config]) fs.mkdirSync(dir, { mode: 0o700 });
    fs.writeFileSync(path.join(config, 'user-dirs.dirs'),
                     `XDG_DOWNLOAD_DIR="${this.downloads}"\n`);
    ({ x: this.xvfb, display: this.display } = await startXvfb(width, height));
    const env = {
      PATH: process.env.PATH, HOME: this.home, DISPLAY: this.display,
      XDG_RUNTIME_DIR: runtime, XDG_CONFIG_HOME: config,
      XDG_CACHE_HOME: path.join(this.home, 'cache'),
      XDG_DATA_HOME: path.join(this.home, 'data'),
      LANG: lang, LC_ALL: lang, LANGUAGE: '',
      // No session bus of its own: the browser needs none.
      DBUS_SESSION_BUS_ADDRESS: 'disabled:',
      MESA_SHADER_CACHE_DISABLE: 'true',
      // The web process's sandbox (bubblewrap) cannot run as root, as CI
      // does; the page comes from the build tree and reaches no network.
      ...(process.getuid?.() === 0 ? { WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS: '1' } : {}),
    };
    ({ driver: this.driverProcess, url: this.driverUrl } = await startDriver(env));
    this.driver = await new Builder()
        .usingServer(this.driverUrl)
        .withCapabilities({
          browserName: 'MiniBrowser',
          'webkitgtk:browserOptions': { binary: miniBrowserPath(), args: ['--automation'] },
        })
        .build();
    await this.driver.manage().setTimeouts({ script: 60_000, pageLoad: 60_000 });
  }

  async stop() {
    try {
      await this.driver?.quit();
    } finally {
      await this.driverProcess?.stop();
      await this.xvfb?.stop();
      // The browser's own processes may still be writing as they end.
      if (this.home) {
        await poll(() => {
          try {
            fs.rmSync(this.home, { recursive: true, force: true });
            return true;
          } catch (error) {
            return undefined;
          }
        }, `${this.home} could not be removed`, stopWait);
      }
    }
  }

  // The page as openPage (browser.mjs) opens it in Chromium, with the same
  // options: `suffix` after its URL, `panel` false for "?panel=off", in a
  // window of `size`; once its first frame is drawn and, with the panel,
  // once the panel is there.
  async open({ suffix = '', panel = true, size = panelWindow } = {}) {
    await this.driver.manage().window().setRect(size);
    // A new document each time, even for another fragment of the same file.
    await this.driver.get('about:blank');
    await this.driver.get(pageUrl + (panel ? '' : '?panel=off') + suffix);
    const page = new WebKitPage(this);
    await page.waitFor(() => window.quindarvex !== undefined &&
                             typeof window.quindarvex.state === 'function' ? true : undefined,
                       'the page did not start');
    await page.script(() => window.quindarvex.ready.then(() => true));
    if (panel) {
      await page.waitFor(() => (window.quindarvexPanel !== undefined ? true : undefined),
                         'the panel did not start');
    }
    await page.watchErrors();
    return page;
  }
}

// The page open in a WebKitBrowser.
export class WebKitPage {
  constructor(browser) {
    this.browser = browser;
    this.driver = browser.driver;
  }

  // `fn(...args)` run in the page; a promise that it returns is awaited.
  script(fn, ...args) {
    return this.driver.executeAsyncScript(
        `const done = arguments[arguments.length - 1];
         const args = Array.prototype.slice.call(arguments, 0, -1);
         Promise.resolve().then(() => (${fn})(...args)).then(
             (value) => done({ value: value === undefined ? null : value }),
             (error) => done({ error: String(error && error.stack || error) }));`,
        ...args).then((answer) => {
      if (answer.error !== undefined) throw new Error(`in the page: ${answer.error}`);
      return answer.value;
    });
  }

  // Polls `fn()` in the page until it returns something other than
  // undefined (or null).
  waitFor(fn, what, timeout = startWait) {
    return poll(async () => (await this.script(fn)) ?? undefined, what, timeout);
  }

  // From now on, what the page throws and leaves uncaught is kept, for
  // `problems()`, and the presses of buttons and keys that reach it are
  // counted, for `input()`.
  watchErrors() {
    return this.script(() => {
      window.__presses = 0;
      for (const type of ['pointerdown', 'pointerup', 'keydown', 'keyup']) {
        window.addEventListener(type, () => ++window.__presses, true);
      }
      window.__problems = [];
      window.addEventListener('error', (e) => window.__problems.push(`uncaught: ${e.message}`));
      window.addEventListener('unhandledrejection',
                              (e) => window.__problems.push(`unhandled: ${e.reason}`));
    });
  }

  // What went wrong in the page: the start-up failure it shows, the panel's
  // line of what is missing, and what it threw since it was opened.
  problems() {
    return this.script(() => {
      const out = [...(window.__problems ?? [])];
      const failed = document.getElementById('failed');
      if (failed && !failed.hidden) out.push(`failed: ${failed.textContent}`);
      const missing = document.getElementById('panel-missing');
      if (missing) out.push(`missing: ${missing.textContent}`);
      return out;
    });
  }

  async expectNoProblems() {
    assert.deepEqual(await this.problems(), [], 'the page went wrong');
  }

  state() { return this.script(() => window.quindarvex.state()); }

  // Polls `predicate(state())` until it holds.
  waitForState(predicate, what, timeout = shortWait) {
    return poll(async () => {
      const s = await this.state();
      return predicate(s) ? s : undefined;
    }, what, timeout).catch(async (error) => {
      throw new Error(`${error.message}; state now ${JSON.stringify(await this.state())}`);
    });
  }

  // Waits for `count` animation frames of the browser.
  animationFrames(count) {
    return this.script((n) => new Promise((resolve) => {
      const tick = () => (--n <= 0 ? resolve() : requestAnimationFrame(tick));
      requestAnimationFrame(tick);
    }), count);
  }

  frames(count) {
    return this.script((n) => {
      for (let i = 0; i < n; ++i) window.quindarvex.debug.frame();
    }, count);
  }

  // The user's input that `actions(builder)` adds to a fresh sequence,
  // performed. Now and then WebKit's driver refuses a sequence with an
  // "unknown error" that says nothing, most often one that follows another
  // at once. Such a refusal is tried again, but only while no press of a
  // button or a key has reached the page: the pointer's moves go to fixed
  // places, and may be made twice.
  async input(actions) {
    for (let attempt = 1; ; ++attempt) {
      const before = await this.script(() => window.__presses);
      try {
        return await actions(this.driver.actions()).perform();
      } catch (error) {
        const mute = error.constructor === driverErrors.WebDriverError && error.message === '';
        if (!mute || attempt >= 3 || await this.script(() => window.__presses) !== before) {
          throw error;
        }
      }
    }
  }

  // A key pressed and released, to the element that has the focus.
  press(key) {
    return this.input((a) => a.keyDown(key).keyUp(key));
  }

  focusCanvas() { return this.script(() => document.getElementById('scene').focus()); }

  // The panel's readouts as it prints them, and its trace command.
  printed() {
    return this.script(() => {
      const out = {};
      for (const e of document.querySelectorAll('#panel [data-readout]')) {
        out[e.dataset.readout] = e.textContent;
      }
      return out;
    });
  }

  command() {
    return this.script(() => document.getElementById('panel-command').textContent);
  }

  notice() {
    return this.script(() => {
      const p = document.getElementById('panel-notice');
      return p.hidden ? '' : p.textContent;
    });
  }

  // The entries of the menus on the screen, outermost menu first: label,
  // whether it opens a submenu, and its middle in the window's pixels.
  visibleMenus() {
    return this.script(() => {
      const shown = (el) => {
        const style = getComputedStyle(el);
        const r = el.getBoundingClientRect();
        return style.display !== 'none' && style.visibility !== 'hidden' &&
               r.width > 0 && r.height > 0;
      };
      return [...document.querySelectorAll('[role="menu"]')].filter(shown).map((menu) =>
        [...menu.querySelectorAll('[role="menuitem"]')]
            .filter((item) => item.closest('[role="menu"]') === menu)
            .map((item) => {
              const b = item.getBoundingClientRect();
              return { label: item.textContent,
                       submenu: item.getAttribute('aria-haspopup') === 'true',
                       x: Math.round(b.left + b.width / 2),
                       y: Math.round(b.top + b.height / 2) };
            }));
    });
  }

  waitForMenus(predicate, what) {
    return poll(async () => {
      const menus = await this.visibleMenus();
      return predicate(menus) ? menus : undefined;
    }, what);
  }

  // Opens the menu with the right button on the canvas at (x, y) of its
  // own pixels, and follows `labels` by what the entries say: each submenu
  // entry pointed at, the last one clicked. Returns once the menus closed.
  async choose(labels, at = { x: 375, y: 375 }) {
    const canvas = await this.script(() => {
      const r = document.getElementById('scene').getBoundingClientRect();
      return { left: r.left, top: r.top };
    });
    const x = Math.round(canvas.left + at.x), y = Math.round(canvas.top + at.y);
    await this.input((a) => a.move({ x, y, origin: Origin.VIEWPORT })
        .press(Button.RIGHT).release(Button.RIGHT));
    let depth = 1;
    for (const [i, label] of labels.entries()) {
      const menus = await this.waitForMenus((m) => m.length >= depth,
                                            `menu ${depth} did not open`);
      const item = menus[depth - 1].find((e) => e.label === label);
      assert.ok(item, `no entry "${label}" in [${menus[depth - 1].map((e) => e.label)}]`);
      const to = { x: item.x, y: item.y, origin: Origin.VIEWPORT };
      if (i === labels.length - 1) {
        assert.ok(!item.submenu, `"${label}" is no choice`);
        await this.input((a) => a.move(to).press(Button.LEFT).release(Button.LEFT));
      } else {
        assert.ok(item.submenu, `"${label}" opens no submenu`);
        await this.input((a) => a.move(to));
        ++depth;
      }
    }
    await this.waitForMenus((m) => m.length === 0, `the menus stayed open after ${labels}`);
  }

  // "Download CSV" clicked as a user clicks it; the bytes of the file that
  // the browser saved in its downloads folder, once it is there whole (its
  // size the same at two looks in a row, nothing else in the folder).
  async downloadCsv() {
    const dir = this.browser.downloads;
    for (const name of fs.readdirSync(dir)) fs.rmSync(path.join(dir, name), { recursive: true });
    await this.click('panel-csv');
    let last = -1;
    const file = path.join(dir, 'quindarvex-run.csv');
    await poll(() => {
      const names = fs.readdirSync(dir);
      if (names.length !== 1 || names[0] !== 'quindarvex-run.csv') return undefined;
      const size = fs.statSync(file).size;
      const whole = size > 0 && size === last;
      last = size;
      return whole ? true : undefined;
    }, 'no whole download of quindarvex-run.csv', 30_000, 100);
    return fs.readFileSync(file);
  }

  // Clicks the panel's button `id` as a user does, with the mouse.
  async click(id) {
    const button = await this.driver.findElement({ id });
    await this.script((i) => document.getElementById(i).scrollIntoView({ block: 'center' }), id);
    await this.input((a) => a.move({ origin: button }).press(Button.LEFT)
        .release(Button.LEFT));
  }
}

