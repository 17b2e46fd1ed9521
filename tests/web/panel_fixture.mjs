// The teaching panel's tests: the panel's controls, its downloads as a user
// gets them, and the native trace tool that the panel's run is held
// against.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { buildDir, loadWait, shortWait } from './browser.mjs';

// A figure as the panel prints it in English, grouped by thousands, and
// back.
export const english = (n) => new Intl.NumberFormat('en', { maximumFractionDigits: 20 }).format(n);
export const fromEnglish = (text) => Number(text.replaceAll(',', ''));

export const panel = {
  click: (page, id) => page.tab.click('#' + id),
  readouts: (page) => page.tab.evaluate(() => window.quindarvexPanel.readouts()),
  // The figures as the panel prints them.
  printed: (page) => page.tab.evaluate(() => {
    const out = {};
    for (const e of document.querySelectorAll('#panel [data-readout]')) {
      out[e.dataset.readout] = e.textContent;
    }
    return out;
  }),
  command: (page) =>
    page.tab.evaluate(() => document.getElementById('panel-command').textContent),
  notice: (page) => page.tab.evaluate(() => {
    const p = document.getElementById('panel-notice');
    return p.hidden ? '' : p.textContent;
  }),
  setPace: (page, id) => page.tab.select('#panel-pace', id),
  setCheck: async (page, id, on) => {
    const checked = await page.tab.evaluate((i) => document.getElementById(i).checked, id);
    if (checked !== on) await page.tab.click('#' + id);
  },
};

// Polls until the panel holds the run (paused from the panel).
export async function waitHeld(page, what, timeout = 60_000) {
  const deadline = Date.now() + timeout;
  while (!(await page.tab.evaluate(() => window.quindarvexPanel.held() &&
                                         !window.quindarvex.state().running))) {
    if (Date.now() > deadline) {
      throw new Error(`${what}: not within ${timeout} ms; state now ` +
                      JSON.stringify(await page.state()));
    }
    await page.animationFrames(1);
  }
  return page.state();
}

// The file that `start()` has the browser save (by default "Download CSV"
// clicked as a user clicks it), once the browser reports it whole: its
// bytes. `file` is the one file the download folder holds then; the folder
// is removed after, and no wait outlives the download.
export async function download(page, { file = 'quindarvex-run.csv',
                                       start = () => page.tab.click('#panel-csv'),
                                       timeout = loadWait } = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quindarvex-download-'));
  const cdp = await page.tab.browser().target().createCDPSession();
  let timer;
  try {
    await cdp.send('Browser.setDownloadBehavior',
                   { behavior: 'allow', downloadPath: dir, eventsEnabled: true });
    const ended = new Promise((resolve) => {
      cdp.on('Browser.downloadProgress', (e) => {
        if (e.state === 'completed' || e.state === 'canceled') resolve(e.state);
      });
    });
    await start();
    const late = new Promise((resolve) => { timer = setTimeout(resolve, timeout, 'late'); });
    const state = await Promise.race([ended, late]);
    assert.notEqual(state, 'late', `no download of ${file} within ${timeout} ms`);
    assert.equal(state, 'completed', `the download of ${file} was canceled`);
    const files = fs.readdirSync(dir);
    assert.deepEqual(files, [file]);
    return fs.readFileSync(path.join(dir, file));
  } finally {
    clearTimeout(timer);
    await cdp.detach();
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// The native tool's CSV for a command line that the panel printed, its
// quoted words ('@1:vthetao*0.30') read as a shell reads them.
export function traceOutput(command) {
  const words = command.split(' ').map((w) => (/^'[^']*'$/.test(w) ? w.slice(1, -1) : w));
  assert.equal(words[0], 'quindarvex-trace');
  return execFileSync(path.join(buildDir, 'quindarvex-trace'), words.slice(1),
                      { maxBuffer: 1 << 30 });
}

// CSV text as rows of fields by column name, indexed by step (row 0 absent).
export function traceRows(csv) {
  const lines = csv.toString('utf8').trimEnd().split('\n');
  const names = lines[0].split(',');
  const rows = [];
  for (const line of lines.slice(1)) {
    const fields = line.split(',');
    const row = {};
    names.forEach((name, i) => { row[name] = Number(fields[i]); });
    rows[row.step] = row;
  }
  return rows;
}

// `count` frames drawn at once (exposures, each with the panel's steps).
export function frames(page, count) { return page.frames(count); }

export { shortWait };
