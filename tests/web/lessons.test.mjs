// The lesson picker as a class uses it: the eight lessons with their texts,
// each picked while the ball runs and opened paused at its link's step,
// lessons 7 and 8 with the options they name; a lesson's hint shown and its
// answer behind a disclosure button, pressed with the mouse, the keyboard
// or a finger; the glossary opened from a lesson, the focus moved to it;
// and all of it in German after a switch of language.
import assert from 'node:assert/strict';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, test } from 'node:test';

import { launchBrowser, openPage, repoRoot } from './browser.mjs';
import { phone } from './devices.mjs';
import { panel } from './panel_fixture.mjs';
import { impactStep } from './reference_run.mjs';

const panelModule = async (name) =>
  (await import(pathToFileURL(path.join(repoRoot, 'web', 'panel', name)).href));
const { lessons, glossary, lessonKey, glossaryKey } = await panelModule('lesson_texts.js');
const tables = { en: (await panelModule('lang/en.js')).default,
                 de: (await panelModule('lang/de.js')).default };

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser?.close());

// The lesson's detail as shown: each part's text, '' where it is hidden;
// the answer's button; which picker buttons are pressed.
const detail = (page) => page.tab.evaluate(() => {
  const $ = (selector) => document.querySelector(selector);
  const shown = (e) => (e === null || e.closest('[hidden]') ? '' : e.textContent);
  const button = $('#panel-answer-toggle');
  return {
    title: shown($('.lesson-detail h3')),
    watch: shown($('.lesson-detail h3 + p')),
    question: shown($('.lesson-detail .question')),
    hint: shown($('.lesson-detail .hint')),
    answer: shown($('#panel-lesson-answer')),
    button: { text: button.textContent, expanded: button.getAttribute('aria-expanded'),
              controls: button.getAttribute('aria-controls') },
    pressed: [...document.querySelectorAll('[data-lesson][aria-pressed="true"]')]
                 .map((b) => b.dataset.lesson),
  };
});

// The detail of lesson `id` in `table`, its answer shown or not.
const detailIn = (table, id, answer) => {
  const part = (name) => table[lessonKey(id, name)];
  return {
    title: part('title'), watch: part('watch'),
    question: `${table['lessons.question']} ${part('question')}`,
    hint: `${table['lessons.hint']} ${part('hint')}`,
    answer: answer ? `${table['lessons.answer']} ${part('answer')}` : '',
    button: { text: table[answer ? 'lessons.answer.hide' : 'lessons.answer.show'],
              expanded: String(answer), controls: 'panel-lesson-answer' },
    pressed: [id],
  };
};

const ghost = (page) => page.tab.evaluate(
    () => quindarvexCore.createCore(window.quindarvex.module).ghost());
const charted = (page) => page.tab.evaluate(() => {
  window.quindarvexPanel.drawCharts();
  return window.quindarvexPanel.chartContents();
});

test('each of the eight lessons, picked while the ball runs, opens paused at its step', async () => {
  const page = await openPage(browser);
  try {
    const titles = await page.tab.evaluate(
        () => [...document.querySelectorAll('[data-lesson]')].map((b) => b.textContent));
    assert.deepEqual(titles, lessons.map((l) => tables.en[lessonKey(l.id, 'title')]));
    for (const lesson of lessons) {
      await panel.click(page, 'panel-run');
      const ran = (await page.state()).steps;
      await page.waitForState((s) => s.running && s.steps > ran, `${lesson.id}: running`);
      await page.tab.click(`[data-lesson="${lesson.id}"]`);
      const s = await page.expectStill(5, `${lesson.id} opened`);
      assert.equal(s.running, false, lesson.id);
      assert.equal(s.steps, Number(lesson.link.match(/^steps=(\d+)/)[1]), lesson.id);
      assert.deepEqual(await detail(page), detailIn(tables.en, lesson.id, false), lesson.id);

      // Lesson 7 ticks the inset; lesson 8 pins the run at its step, the
      // path chart showing it dashed, then makes the menu's choice, in
      // the run's record before the next step.
      const options = lesson.options ?? {};
      if (options.inset) {
        assert.equal(s.options.inset, true);
        assert.equal(await page.tab.evaluate(() => document.getElementById('panel-inset').checked),
                     true);
      }
      const g = await ghost(page);
      assert.equal(g.pinned, options.pin ? 1 : 0, `${lesson.id}: pinned`);
      if (options.pin) {
        assert.equal(g.pinned_steps, s.steps);
        assert.ok((await charted(page)).pinned > 1000, `${lesson.id}: no dashed path`);
        await panel.click(page, 'panel-unpin');
      }
      const events = await page.tab.evaluate(() => window.quindarvexPanel.events());
      if (options.choose) {
        assert.deepEqual(events.slice(-1), [`@${s.steps + 1}:${options.choose.event}`]);
      }
    }
  } finally {
    await page.close();
  }
});

// The answer's button pressed twice, as each hand presses it: the answer
// shown, then hidden again.
const presses = [
  { how: 'a click', press: (page) => page.tab.click('#panel-answer-toggle') },
  ...['Enter', 'Space'].map((key) => ({
    how: key,
    press: async (page) => {
      await page.tab.focus('#panel-answer-toggle');
      await page.press(key);
    },
  })),
  { how: 'a tap on a phone', device: phone, press: (page) => tap(page, '#panel-answer-toggle') },
];

// A tap on the middle of an element: the finger's landing and lifting sent
// together, so that no long press comes between them.
async function tap(page, selector) {
  const p = await page.tab.evaluate((s) => {
    const el = document.querySelector(s);
    el.scrollIntoView({ block: 'center' });
    const r = el.getBoundingClientRect();
    return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };
  }, selector);
  const cdp = await page.tab.createCDPSession();
  try {
    await Promise.all([
      cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ ...p, id: 1 }] }),
      cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] }),
    ]);
  } finally {
    await cdp.detach();
  }
}

for (const { how, device, press } of presses) {
  test(`a lesson's hint is shown, its answer hidden until asked for: ${how}`, async () => {
    // Lesson 2 from its link.
    const page = await openPage(browser, { device, suffix: '#' + lessons[1].link });
    try {
      const id = lessons[1].id;
      assert.deepEqual(await detail(page), detailIn(tables.en, id, false));
      if (device?.touch) {
        const box = await page.tab.evaluate(() => {
          const r = document.getElementById('panel-answer-toggle').getBoundingClientRect();
          return { width: r.width, height: r.height };
        });
        assert.ok(box.width >= 44 && box.height >= 44, `a finger's target: ${JSON.stringify(box)}`);
      }
      await press(page);
      assert.deepEqual(await detail(page), detailIn(tables.en, id, true), 'pressed once');
      await press(page);
      assert.deepEqual(await detail(page), detailIn(tables.en, id, false), 'pressed again');
      // A lesson opened next shows its own answer hidden.
      await press(page);
      await page.tab.click(`[data-lesson="${lessons[2].id}"]`);
      assert.deepEqual(await detail(page), detailIn(tables.en, lessons[2].id, false));
    } finally {
      await page.close();
    }
  });
}

// The glossary: its words and their texts, its button's state, and the
// element that holds the focus.
const glossaryShown = (page) => page.tab.evaluate(() => {
  const list = document.getElementById('panel-glossary');
  const toggle = document.getElementById('panel-glossary-toggle');
  return {
    open: !list.hidden,
    expanded: toggle.getAttribute('aria-expanded'),
    controls: toggle.getAttribute('aria-controls'),
    toggle: toggle.textContent,
    words: [...list.querySelectorAll('dt')].map((dt) => [dt.textContent,
                                                         dt.nextElementSibling.textContent]),
    focus: document.activeElement.id,
  };
});
const glossaryIn = (table, open, focus) => ({
  open, expanded: String(open), controls: 'panel-glossary', toggle: table['glossary.title'],
  words: glossary.map((w) => [table[glossaryKey(w, 'term')], table[glossaryKey(w, 'text')]]),
  focus,
});

test('the glossary, closed at first, opens from a lesson with the focus on it', async () => {
  const page = await openPage(browser, { suffix: `#steps=${impactStep}` });
  try {
    assert.deepEqual(await glossaryShown(page), glossaryIn(tables.en, false, 'scene'));
    await page.tab.click('#panel-lesson-glossary');
    assert.deepEqual(await glossaryShown(page), glossaryIn(tables.en, true, 'panel-glossary'));
    // Its own button closes it and opens it again.
    await page.tab.click('#panel-glossary-toggle');
    assert.deepEqual(await glossaryShown(page),
                     glossaryIn(tables.en, false, 'panel-glossary-toggle'));
    await page.tab.click('#panel-glossary-toggle');
    assert.deepEqual(await glossaryShown(page),
                     glossaryIn(tables.en, true, 'panel-glossary-toggle'));
  } finally {
    await page.close();
  }
});

test('in German after a switch: the lesson, its hint, its answer and the glossary', async () => {
  const page = await openPage(browser);
  try {
    const id = lessons[7].id;
    await page.tab.click(`[data-lesson="${id}"]`);
    await page.tab.click('#panel-answer-toggle');
    await page.tab.select('#panel-language', 'de');
    assert.deepEqual(await detail(page), detailIn(tables.de, id, true));
    await page.tab.click('#panel-lesson-glossary');
    assert.deepEqual(await glossaryShown(page), glossaryIn(tables.de, true, 'panel-glossary'));
    assert.equal(await page.tab.evaluate(
        () => document.getElementById('panel-lesson-glossary').textContent),
                 tables.de['lessons.glossary']);
  } finally {
    await page.close();
  }
});
