// The same page in a second engine: Debian's Firefox ESR, driven over
// WebDriver BiDi, in an X server of the test's own (headless Firefox draws
// no WebGL here; under Xvfb it draws with Mesa's software renderer). The
// page loads and draws, the keys start and stop the ball and Tab leaves
// it, a menu choice made by its labels takes effect, and the CSV that the
// browser saves is the trace tool's, also when the page's workers write it.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import puppeteer from 'puppeteer-core';

import { loadWait, openPage, shortWait } from './browser.mjs';
import { panel, traceOutput } from './panel_fixture.mjs';

const firefoxPath = '/usr/bin/firefox-esr';
const startWait = 30_000;  // ms

// An X server of our own: its display number, once it is ready to serve.
function startXvfb() {
  const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1000x24',
                                '-nolisten', 'tcp'],
                       { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
  const display = new Promise((resolve, reject) => {
    let out = '';
    let err = '';
    const timer = setTimeout(() => reject(new Error(`Xvfb gave no display within ${startWait} ms: ${err}`)),
                             startWait);
    server.stderr.on('data', (d) => { err += d; });
    server.stdio[3].on('data', (d) => {
      out += d;
      if (out.includes('\n')) {
        clearTimeout(timer);
        resolve(out.trim());
      }
    });
    server.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`Xvfb ended with ${code}: ${err}`));
    });
  });
  return { server, display };
}

let xvfb;
let browser;
let downloads;
before(async () => {
  xvfb = startXvfb();
  const display = await xvfb.display;
  downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'quindarvex-firefox-'));
  browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: firefoxPath,
    headless: false,
    defaultViewport: null,
    protocolTimeout: 60_000,
    env: { ...process.env, DISPLAY: `:${display}` },
    extraPrefsFirefox: {
      'browser.download.folderList': 2,
      'browser.download.dir': downloads,
      'browser.download.useDownloadDir': true,
      'browser.download.always_ask_before_handling_new_types': false,
      'browser.helperApps.neverAsk.saveToDisk': 'text/csv',
    },
  });
});
after(async () => {
  await browser?.close();
  if (xvfb && xvfb.server.exitCode === null) {
    const ended = new Promise((resolve) => xvfb.server.once('exit', resolve));
    process.kill(xvfb.server.pid, 'SIGTERM');
    await ended;
  }
  if (downloads) fs.rmSync(downloads, { recursive: true, force: true });
});

test('Firefox: the page loads and draws its first frame with WebGL 2', async () => {
  const page = await openPage(browser);
  try {
    const s = await page.state();
    assert.deepEqual([s.frames, s.steps, s.running, s.ended], [1, 2, false, false]);
    assert.equal(await page.tab.evaluate(() => window.quindarvex.picture), true);
    const r = await page.canvasRect();
    assert.deepEqual([r.width, r.height, r.bufferWidth, r.bufferHeight], [750, 750, 750, 750]);
    assert.equal(await page.tab.evaluate(() => document.getElementById('failed').hidden), true);
    assert.equal((await page.tab.evaluate(() => document.activeElement.id)), 'scene');
  } finally {
    await page.close();
  }
});

test('Firefox: nothing moves when Run becomes Pause', async () => {
  const page = await openPage(browser);
  try {
    const boxes = () => page.tab.evaluate(() =>
      [...document.querySelectorAll('#panel button, #panel select, #panel input')].map((e) => {
        const r = e.getBoundingClientRect();
        return `${e.id} ${r.left},${r.top} ${r.width}x${r.height}`;
      }));
    const atRest = await boxes();
    await page.tab.evaluate(() => document.getElementById('panel-run').click());
    await page.waitForState((x) => x.running, 'Run');
    assert.deepEqual(await boxes(), atRest);
  } finally {
    await page.close();
  }
});

test('Firefox: the keys start and stop the ball; Tab leaves the canvas', async () => {
  const page = await openPage(browser);
  try {
    await page.press('Enter');
    await page.press('Enter');
    const s = await page.waitForState((x) => x.running && x.frames > 10, 'two presses');
    await page.press('Tab');
    assert.notEqual(await page.tab.evaluate(() => document.activeElement.id), 'scene');
    await page.waitForState((x) => x.running && x.frames > s.frames + 10, 'Tab stopped it');
    await page.focusCanvas();
    await page.press('KeyA');
    await page.waitForState((x) => !x.running, 'a third press');
    await page.expectStill(10, 'stopped');
  } finally {
    await page.close();
  }
});

test('Firefox: a menu choice by its labels, and the CSV the browser saves', async () => {
  const page = await openPage(browser);
  try {
    await page.choose(['Change_Vyo', 'increase  25%']);
    await page.waitForState((x) => x.param_ratio[1] === 1.25, 'Change_Vyo / increase  25%');
    await page.frames(3);
    const lines = await page.tab.evaluate(
        () => [...document.querySelectorAll('#scene-text li')].map((li) => li.textContent));
    assert.equal(lines[1], '    vyo = 125% of quindarvex condition');

    await page.tab.click('#panel-csv');
    const file = path.join(downloads, 'quindarvex-run.csv');
    const deadline = Date.now() + shortWait * 3;
    // The browser writes the file under another name and renames it when
    // it is whole.
    while (!fs.existsSync(file)) {
      assert.ok(Date.now() < deadline, `no download in ${fs.readdirSync(downloads)}`);
      await page.animationFrames(1);
    }
    const csv = fs.readFileSync(file);
    assert.ok(csv.equals(traceOutput(await panel.command(page))),
              'the CSV is not the trace tool\'s');
  } finally {
    await page.close();
  }
});

// The page from its file starts its workers from a Blob of its own module.
test('Firefox: the CSV written by four workers is the trace tool\'s', async () => {
  const page = await openPage(browser, {
    suffix: '#steps=30000&events=@1800:vthetao=5,@6000:keep-modified,@9000:speed=3',
    timeout: loadWait });
  const file = path.join(downloads, 'quindarvex-run.csv');
  try {
    fs.rmSync(file, { force: true });
    await page.tab.evaluate(() => { window.quindarvexCsvTest = { workers: 4, fromSteps: 0 }; });
    await page.tab.click('#panel-csv');
    // The browser makes the file empty at once, and writes it under
    // another name, which it renames when it is whole.
    const deadline = Date.now() + shortWait * 3;
    const whole = () => fs.readdirSync(downloads).join() === 'quindarvex-run.csv' &&
                        fs.statSync(file).size > 0;
    while (!whole()) {
      assert.ok(Date.now() < deadline, `no download in ${fs.readdirSync(downloads)}`);
      await page.animationFrames(1);
    }
    assert.deepEqual(await page.tab.evaluate(() => window.quindarvexCsvTest.written),
                     { workers: 4, failed: null });
    assert.ok(fs.readFileSync(file).equals(traceOutput(await panel.command(page))),
              'the CSV is not the trace tool\'s');
  } finally {
    fs.rmSync(file, { force: true });
    await page.close();
  }
});
