// The CSV written in parallel by the page's workers, each from a state that
// the run's timeline cached: byte for byte the trace tool's, whatever the
// number of workers, for runs with choices, keep modes and speed changes
// and for a run rewound and continued, plain and with the derived columns,
// and the CSV for a spreadsheet the one that the page writes alone;
// a worker that fails leaves the page to write it alone, and it says so;
// while they write, a progress bar shows how far they have come and the
// run goes on. The page comes from its file: its workers start from a Blob
// of its own module.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launchBrowser, loadWait, openPage } from './browser.mjs';
import { download, panel, traceOutput } from './panel_fixture.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser?.close());

// A run with choices of a parameter, both keep modes and two speeds.
const choices = '@1800:vthetao=5,@6000:keep-modified,@6000:vxo=6,@9000:speed=3,' +
                '@20000:keep-original,@20000:Y=2,@27000:speed=7';
const link = `#steps=36000&events=${choices}`;

// The workers of the next CSV (0: the page alone), from runs of any
// length, and the part whose worker fails.
const hold = (page, settings) => page.tab.evaluate((s) => {
  window.quindarvexCsvTest = { fromSteps: 0, ...s };
}, settings);
const written = (page) => page.tab.evaluate(() => window.quindarvexCsvTest.written);

// The CSV the panel saves, beside the trace tool's for the panel's command.
async function expectTheToolsCsv(page, what) {
  const bytes = await download(page);
  const tool = traceOutput(await panel.command(page));
  assert.ok(bytes.equals(tool), `${what}: ${bytes.length} bytes, not the tool's ${tool.length}`);
}

test('the CSV written by the page alone and by 1, 2, 4 and 8 workers is the trace tool\'s', async () => {
  const page = await openPage(browser, { suffix: link, timeout: loadWait });
  try {
    const runs = [
      ['the link\'s run', async () => {}],
      ['the run rewound', () => page.tab.evaluate(() => window.quindarvexPanel.timeline.show(21000))],
      ['the run rewound and continued', async () => {
        await page.choose(['Change_speed', 'faster']);
        await page.frames(2500);
      }],
    ];
    for (const [run, move] of runs) {
      await move();
      for (const derived of [false, true]) {
        await panel.setCheck(page, 'panel-derived', derived);
        for (const workers of [0, 1, 2, 4, 8]) {
          const what = `${run}${derived ? ', derived' : ''}, ${workers} workers`;
          await hold(page, { workers });
          await expectTheToolsCsv(page, what);
          assert.deepEqual(await written(page), { workers, failed: null }, what);
        }
      }
    }
  } finally {
    await page.close();
  }
});

test('the CSV for a spreadsheet written by workers is the one the page writes alone', async () => {
  const page = await openPage(browser, { suffix: link, timeout: loadWait });
  const sheet = () => download(page, { file: 'quindarvex-run-spreadsheet.csv',
                                       start: () => page.tab.click('#panel-spreadsheet') });
  try {
    for (const tag of ['en', 'fr']) {
      await page.tab.select('#panel-language', tag);
      for (const derived of [false, true]) {
        await panel.setCheck(page, 'panel-derived', derived);
        await hold(page, { workers: 0 });
        const alone = await sheet();
        for (const workers of [1, 8]) {
          const what = `${tag}${derived ? ', derived' : ''}, ${workers} workers`;
          await hold(page, { workers });
          assert.ok((await sheet()).equals(alone), what);
          assert.deepEqual(await written(page), { workers, failed: null }, what);
        }
      }
    }
  } finally {
    await page.close();
  }
});

test('a worker that fails leaves the page to write the CSV alone, and it says so', async () => {
  const page = await openPage(browser, { suffix: link, timeout: loadWait });
  try {
    await page.tab.select('#panel-language', 'de');
    for (const fail of [0, 3]) {
      await hold(page, { workers: 4, fail });
      await expectTheToolsCsv(page, `part ${fail} failed`);
      const { workers, failed } = await written(page);
      assert.equal(workers, 4);
      assert.match(failed, new RegExp(`part ${fail}`));
      assert.equal(await panel.notice(page), 'Das parallele Schreiben der CSV-Datei ist ' +
                   'fehlgeschlagen; sie wurde stattdessen in einem Durchgang geschrieben.');
    }
  } finally {
    await page.close();
  }
});

// The bar's name and value text in two of the page's languages.
const barTexts = [
  { tag: 'en', label: 'Writing the CSV', text: (n) => `${n}% written` },
  { tag: 'fr', label: '\u00c9criture du CSV', text: (n) => `${n}\u00a0% \u00e9crits` },
];

test('while the workers write, a progress bar shows how far, and the run goes on', async () => {
  const page = await openPage(browser, { suffix: '#steps=400000', timeout: loadWait });
  try {
    await hold(page, { workers: 4 });
    await page.tab.evaluate(() => window.quindarvex.setRunning(true));
    await page.waitForState((s) => s.running, 'running');
    for (const { tag, label, text } of barTexts) {
      await page.tab.select('#panel-language', tag);
      // What the bar showed, and the frames drawn, from its start to its end.
      await page.tab.evaluate(() => {
        const bar = document.getElementById('panel-csv-progress');
        window.seen?.observer.disconnect();
        window.seen = { values: [], frames: [] };
        window.seen.observer = new MutationObserver(() => {
          window.seen.frames.push(window.quindarvex.state().frames);
          window.seen.values.push(bar.hidden ? null : {
            role: bar.getAttribute('role'), label: bar.getAttribute('aria-label'),
            now: Number(bar.getAttribute('aria-valuenow')),
            text: bar.getAttribute('aria-valuetext'),
          });
        });
        window.seen.observer.observe(bar, { attributes: true });
      });
      // The run as it was at the click, which the CSV's last row names.
      const bytes = await download(page);
      const lines = bytes.toString('utf8').trimEnd().split('\n');
      const steps = Number(lines.at(-1).split(',')[0]);
      assert.ok(steps >= 400000, `${tag}: ${steps} steps`);
      assert.ok(bytes.equals(traceOutput(`quindarvex-trace --steps ${steps}`)),
                `${tag}: the tool's CSV`);
      const { values, frames } = await page.tab.evaluate(
          () => ({ values: window.seen.values, frames: window.seen.frames }));
      assert.equal(values.at(-1), null, `${tag}: the bar hidden at the end`);
      const shown = values.filter((v) => v !== null);
      assert.ok(shown.length > 0, `${tag}: the bar shown`);
      for (const v of shown) {
        assert.equal(v.role, 'progressbar');
        assert.equal(v.label, label);
        assert.ok(v.now >= 0 && v.now <= 100, `${tag}: ${v.now}`);
        assert.equal(v.text, text(v.now));
      }
      assert.ok(shown.some((v) => v.now > 0), `${tag}: the bar moved: ${shown.map((v) => v.now)}`);
      for (let i = 1; i < shown.length; ++i) assert.ok(shown[i].now >= shown[i - 1].now);
      assert.ok(frames.at(-1) > frames[0], `${tag}: frames drawn while it wrote: ${frames}`);
      assert.equal((await page.state()).running, true);
    }
  } finally {
    await page.close();
  }
});
