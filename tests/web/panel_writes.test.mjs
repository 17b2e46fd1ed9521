// What the panel writes into the page as the ball runs, seen by a
// MutationObserver on the panel: only what changed, each element at most
// once per interval of the figures at full pace, nothing at all in a frame
// that takes no step, and the figures never more than an interval behind
// the last step; with a chart's probe set and its table open, the same,
// and no frame that reads the panel's layout. Times are the page's own
// clock, read in the page's frames:
// each write is known to lie between two readings, and every bound below
// holds however slowly the machine runs.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launchBrowser, openPage } from './browser.mjs';
import { fromEnglish, panel } from './panel_fixture.mjs';

const readoutInterval = 200;  // ms, the panel's interval of the figures while running

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser?.close());

// Watches the panel for `count` frames after `start`, or, for none, while
// `start` runs: "run" presses Run, "redraws" draws frames as exposures and
// resizes do. Returns, for each frame, its step, the step the figures show,
// the page's clock before and after it and the panel's writes in it; and
// the writes made between frames, with the clock before and after them.
function watch(page, count, start) {
  return page.tab.evaluate((n, action) => new Promise((resolve) => {
    const panelRoot = document.getElementById('panel');
    const names = new Map();  // element -> a name for it
    const nameOf = (e) => {
      if (!names.has(e)) {
        names.set(e, `${e.tagName.toLowerCase()}#${e.id}` +
                     [...e.attributes].filter((a) => a.name.startsWith('data-'))
                       .map((a) => `[${a.name}=${a.value}]`).join('') + `/${names.size}`);
      }
      return names.get(e);
    };
    const shownStep = () =>
      panelRoot.querySelector('[data-readout="steps"]').textContent.replaceAll(',', '');
    // Each write as what it wrote to: the element and its text or the
    // attribute; with what was there before and what it left.
    const writes = (records) => records.map((r, i) => {
      if (r.type === 'attributes') {
        const next = records.slice(i + 1).find((q) => q.target === r.target &&
                                                      q.attributeName === r.attributeName);
        return { what: `${nameOf(r.target)} ${r.attributeName}`, before: r.oldValue,
                 after: next ? next.oldValue : r.target.getAttribute(r.attributeName) };
      }
      if (r.type === 'characterData') {
        return { what: `${nameOf(r.target.parentElement)} text`, before: r.oldValue,
                 after: r.target.data };
      }
      const text = (nodes) => [...nodes].map((node) => node.textContent).join('');
      return { what: `${nameOf(r.target)} children`, before: text(r.removedNodes),
               after: text(r.addedNodes) };
    });
    const frames = [];
    const between = [];
    let clock = performance.now();
    // The clock read after each frame and each delivery of writes made
    // between frames: every write lies between two readings.
    const observer = new MutationObserver((records) => {
      const now = performance.now();
      between.push({ from: clock, to: now, writes: writes(records) });
      clock = now;
    });
    observer.observe(panelRoot, { subtree: true, childList: true, attributes: true,
                                  attributeOldValue: true, characterData: true,
                                  characterDataOldValue: true });
    const stop = window.quindarvex.onFrame((state) => {
      // After the panel's own listener: what it wrote in this frame.
      const now = performance.now();
      frames.push({ steps: state.steps, shown: Number(shownStep()), from: clock, to: now,
                    writes: writes(observer.takeRecords()) });
      clock = now;
      if (n === 0 || frames.length < n) return;
      stop();
      observer.disconnect();
      resolve({ frames, between });
    });
    if (action === 'run') {
      document.getElementById('panel-run').click();
    } else {
      for (let i = 0; i < 3; ++i) window.quindarvex.debug.frame();
      window.quindarvex.debug.resize(700, 700);
      window.quindarvex.debug.resize(750, 750);
      window.quindarvex.debug.frame();
    }
    // None counted: the frames that the start drew, and what it wrote.
    if (n > 0) return;
    stop();
    between.push({ from: clock, to: performance.now(), writes: writes(observer.takeRecords()) });
    observer.disconnect();
    resolve({ frames, between });
  }), count, start);
}

// Each element's writes an interval apart: between the clock before one
// and the clock after the next, an interval at least. Returns those that
// came sooner.
function early(all) {
  const last = new Map();
  const soon = [];
  for (const { from, to, writes } of [...all].sort((a, b) => a.from - b.from)) {
    for (const what of new Set(writes.map((w) => w.what))) {
      // A millisecond of slack for the browser's coarsened clock; a write
      // in every frame comes 16 ms after the last.
      if (last.has(what) && to - last.get(what) < readoutInterval - 1) {
        soon.push(`${what}: ${(to - last.get(what)).toFixed(1)} ms`);
      }
      last.set(what, from);
    }
  }
  return soon;
}

const unchanged = (frames) => frames.flatMap((f) => f.writes)
  .filter((w) => w.before === w.after).map((w) => w.what);

test('running at full pace, the panel writes only what changed, each at most once an interval, ' +
     'and the figures follow within an interval', async () => {
  const page = await openPage(browser);
  try {
    const { frames, between } = await watch(page, 120, 'run');
    assert.ok(frames.filter((f) => f.steps > frames[0].steps).length > 100, 'the ball ran');
    const all = [...frames, ...between];
    assert.deepEqual(unchanged(all), [], 'writes that changed nothing');

    assert.deepEqual(early(all), [], 'writes sooner than an interval after the last');
    const maxWrites = all.flatMap((f) => f.writes)
      .filter((w) => /#panel-timeline\/\d+ max$/.test(w.what));
    assert.ok(maxWrites.length >= 2, `the timeline's range followed the run: ${maxWrites.length}`);
    assert.ok(maxWrites.every((w) => Number(w.after) > Number(w.before)), 'the range only grew');

    // The figures behind the run only while the first step they do not
    // show is less than an interval old: a frame's render comes after the
    // clock of the frame before it, a step before the clock of its frame.
    const late = [];
    frames.forEach((f, k) => {
      if (k === 0 || f.shown === f.steps) return;
      const first = frames.find((g) => g.steps > f.shown);
      const age = frames[k - 1].to - first.to;
      if (age >= readoutInterval) late.push(`frame ${k}: step ${f.shown}, ${age.toFixed(1)} ms`);
    });
    assert.deepEqual(late, [], 'figures more than an interval behind');

    // Paused, the figures show the last step.
    await panel.click(page, 'panel-run');
    const deadline = Date.now() + 10_000;
    for (;;) {
      const [steps, shown] = await page.tab.evaluate(() => [
        window.quindarvex.state().steps,
        document.querySelector('#panel [data-readout="steps"]').textContent]);
      if (fromEnglish(shown) === steps) break;
      assert.ok(Date.now() < deadline, `paused at step ${steps}, the figures show ${shown}`);
      await page.animationFrames(1);
    }
  } finally {
    await page.close();
  }
});

test('a frame that takes no step writes nothing: a slow pace\'s, and paused', async () => {
  const page = await openPage(browser);
  try {
    await panel.setPace(page, '1/10');
    const slow = await watch(page, 60, 'run');
    const stepped = slow.frames.filter((f, k) => k > 0 && f.steps !== slow.frames[k - 1].steps);
    assert.ok(stepped.length >= 4 && stepped.every((f) => f.writes.length > 0),
              'each frame that took a step wrote its figures');
    const idle = slow.frames.filter((f, k) => k > 0 && f.steps === slow.frames[k - 1].steps);
    assert.ok(idle.length >= 30, `frames without a step: ${idle.length}`);
    assert.deepEqual(idle.flatMap((f) => f.writes), [], 'writes in frames without a step');
    assert.deepEqual(unchanged([...slow.frames, ...slow.between]), [],
                     'writes that changed nothing');

    // Paused from the panel: exposures and resizes draw frames without a
    // step.
    await panel.click(page, 'panel-run');
    await page.waitForState((s) => !s.running, 'paused');
    const held = await watch(page, 0, 'redraws');
    assert.ok(held.frames.length >= 5, `frames drawn: ${held.frames.length}`);
    assert.ok(held.frames.every((f) => f.steps === held.frames[0].steps), 'no step was taken');
    assert.deepEqual([...held.frames, ...held.between].flatMap((f) => f.writes), [],
                     'writes in frames paused');
  } finally {
    await page.close();
  }
});

test('a chart\'s probe set and its table open, the panel still writes each at most once an ' +
     'interval, and no frame reads its layout', async () => {
  const page = await openPage(browser);
  try {
    await page.tab.focus('#panel-chart-x-probe');
    await page.press('End');
    await page.tab.click('button.chart-table[data-chart="energy"]');
    // Every read of the panel's layout made within an animation frame's
    // callback, by name.
    await page.tab.evaluate(() => {
      window.layoutReads = [];
      let inFrame = false;
      const request = window.requestAnimationFrame.bind(window);
      window.requestAnimationFrame = (f) => request((time) => {
        inFrame = true;
        try {
          f(time);
        } finally {
          inFrame = false;
        }
      });
      const watchRead = (proto, name) => {
        const d = Object.getOwnPropertyDescriptor(proto, name);
        const read = (original) => function (...args) {
          const element = this === window ? args[0] : this;
          if (inFrame && element.closest('#panel')) window.layoutReads.push(name);
          return original.apply(this, args);
        };
        if (d.get) Object.defineProperty(proto, name, { ...d, get: read(d.get) });
        else Object.defineProperty(proto, name, { ...d, value: read(d.value) });
      };
      for (const name of ['offsetWidth', 'offsetHeight', 'offsetTop', 'offsetLeft']) {
        watchRead(HTMLElement.prototype, name);
      }
      for (const name of ['clientWidth', 'clientHeight', 'getBoundingClientRect',
                          'getClientRects', 'scrollWidth', 'scrollHeight']) {
        watchRead(Element.prototype, name);
      }
      watchRead(window, 'getComputedStyle');
    });
    const { frames, between } = await watch(page, 120, 'run');
    assert.ok(frames.filter((f) => f.steps > frames[0].steps).length > 100, 'the ball ran');
    const all = [...frames, ...between];
    assert.ok(all.some((f) => f.writes.some((w) => /^td/.test(w.what))), 'the table followed');
    assert.deepEqual(unchanged(all), [], 'writes that changed nothing');
    assert.deepEqual(early(all), [], 'writes sooner than an interval after the last');
    assert.deepEqual(await page.tab.evaluate(() => window.layoutReads), [],
                     'the panel\'s layout read in a frame');
  } finally {
    await page.close();
  }
});
