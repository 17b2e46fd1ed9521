// The parameters' typed values, answered where they are typed: a factor
// refused is marked at its field and said beside it in the panel's
// language, in view with the field, however long it is; a notice quotes
// the start of what it refuses; ".5" and "2." are factors; the slider and
// the field follow each other; a run of key presses on a slider is one
// choice, by the page's own clock; and factors typed in several fields are
// set together as one step's choices, which the trace tool replays byte
// for byte.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { launchBrowser, openPage, repoRoot } from './browser.mjs';
import { clock, manualClock } from './clock.mjs';
import { phone } from './devices.mjs';
import { download, panel, traceOutput } from './panel_fixture.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser?.close());

const require = createRequire(import.meta.url);
const langDir = path.join(repoRoot, 'web', 'panel', 'lang');
const tables = Object.fromEntries(fs.readdirSync(langDir).filter((f) => f.endsWith('.js'))
  .map((f) => [path.basename(f, '.js'), require(path.join(langDir, f)).default]));

// The window of the panel's tests, and a phone, where a field's row wraps.
const devices = [{ label: 'laptop window' }, { label: phone.name, device: phone }];

// A text as the table of `tag` writes it, with its placeholders' values.
function expected(tag, key, values) {
  const two = new Intl.NumberFormat(tag, { minimumFractionDigits: 2, maximumFractionDigits: 2 });
  return tables[tag][key].replace(/\{(\w+)\}/g, (all, name) =>
    (typeof values[name] === 'number' ? two.format(values[name]) : values[name]));
}

const events = (page) => page.tab.evaluate(() => window.quindarvexPanel.events());

// Text put in the field of parameter `name` as though typed, then Enter.
async function enter(page, name, text) {
  await page.tab.evaluate((n, t) => {
    const field = document.querySelector(`[data-param-field="${n}"]`);
    field.focus();
    field.value = t;
    field.dispatchEvent(new Event('input', { bubbles: true }));
  }, name, text);
  await page.tab.keyboard.press('Enter');
}

// The field of parameter `name`, its slider, and what the field says of
// itself: invalid or not, and the text that describes it, with its box
// and the window's size, once the field is scrolled to `block` (null: as
// it stands).
const fieldOf = (page, name, block = 'center') => page.tab.evaluate((n, b) => {
  const field = document.querySelector(`[data-param-field="${n}"]`);
  if (b !== null) field.scrollIntoView({ block: b });
  const describedBy = field.getAttribute('aria-describedby');
  const message = describedBy === null ? null : document.getElementById(describedBy);
  const box = (e) => {
    const r = e.getBoundingClientRect();
    return { top: r.top, bottom: r.bottom, left: r.left, right: r.right, height: r.height };
  };
  return {
    value: field.value,
    slider: document.querySelector(`[data-param-slider="${n}"]`).value,
    invalid: field.getAttribute('aria-invalid'),
    message: message === null || message.hidden ? null : message.textContent,
    messageBox: message === null ? null : box(message),
    fieldBox: box(field),
    window: { width: innerWidth, height: innerHeight },
  };
}, name, block);

// Within the window, to a pixel (a box scrolled to the edge may lie a
// fraction of one past it).
const inWindow = (b, w) =>
  b.top >= -1 && b.left >= -1 && b.bottom <= w.height + 1 && b.right <= w.width + 1;

test('a factor refused is marked at its field and said beside it, in each language', async () => {
  const cases = [
    { name: 'nu', typed: '3.51', key: 'params.refused.range', least: 0.1, most: 3.5 },
    { name: 'vthetao', typed: 'abc', key: 'params.refused.number' },
    { name: 'radius', typed: '1.005', key: 'params.refused.digits' },
    { name: 'gravity', typed: '+1', key: 'params.refused.number' },
  ];
  for (const { label, device } of devices) {
    const page = await openPage(browser, { device });
    try {
      const before = await events(page);
      let last = null;  // the last refusal, still shown
      for (const tag of Object.keys(tables)) {
        await page.tab.select('#panel-language', tag);
        if (last !== null) {
          assert.equal((await fieldOf(page, 'gravity')).message,
                       expected(tag, 'params.refused.number', { typed: last, example: 1.5 }),
                       `${label}: the refusal of ${last} in ${tag}`);
        }
        const mark = new Intl.NumberFormat(tag).format(1.5).includes(',') ? ',' : '.';
        for (const c of cases) {
          const typed = c.typed.replace('.', mark);
          const what = `${label}, ${tag}, ${c.name} ${typed}`;
          // Refused with the field at the window's top, then at its foot.
          for (const block of ['start', 'end']) {
            await fieldOf(page, c.name, block);
            await enter(page, c.name, typed);
            assert.equal(await panel.notice(page), '', `${what}: the notice line`);
            const f = await fieldOf(page, c.name, null);
            assert.equal(f.invalid, 'true', what);
            assert.equal(f.value, typed, what);
            assert.equal(f.message, expected(tag, c.key, { ...c, typed, example: 1.5 }), what);
            assert.ok(inWindow(f.fieldBox, f.window), `${what}: the field out of view: ${JSON.stringify(f)}`);
            assert.ok(inWindow(f.messageBox, f.window),
                      `${what}: the message out of view with the field at its ${block}: ` +
                      JSON.stringify(f));
          }
        }
        last = '+1';
        // Typed again, the mark goes; a good factor is taken.
        await enter(page, 'nu', '2');
        const f = await fieldOf(page, 'nu');
        assert.deepEqual([f.invalid, f.message], [null, null], `${tag}: nu taken`);
      }
      assert.deepEqual((await events(page)).slice(0, before.length), before);
      assert.ok((await events(page)).every((e) => /:nu\*2\.00$/.test(e)));
    } finally {
      await page.close();
    }
  }
});

// A notice's height, or a field's message's, for what is refused.
test('a long bad link or factor gives a notice no taller than a short one', async () => {
  for (const { label, device } of devices) {
    const heights = {};
    for (const length of [100, 4000]) {
      const suffix = '#steps=10&events=' + 'x'.repeat(length - 'steps=10&events='.length);
      const page = await openPage(browser, { device, suffix });
      try {
        const notice = await panel.notice(page);
        assert.match(notice, /unknown event 'x{40}\u2026'/, `${label}: ${length}`);
        heights[`link ${length}`] = await page.tab.evaluate(
          () => document.getElementById('panel-notice').getBoundingClientRect().height);
        for (const digits of [100, 10_000]) {
          await enter(page, 'mass', '1'.padEnd(digits, '0'));
          const f = await fieldOf(page, 'mass');
          assert.ok(f.message.includes('1'.padEnd(40, '0') + '\u2026'), f.message);
          heights[`factor ${digits}`] = f.messageBox.height;
        }
      } finally {
        await page.close();
      }
    }
    assert.ok(heights['link 4000'] <= heights['link 100'], `${label}: ${JSON.stringify(heights)}`);
    assert.ok(heights['factor 10000'] <= heights['factor 100'], `${label}: ${JSON.stringify(heights)}`);
  }
});

test('".5" and "2." are factors, written back with two decimals, and a click selects the field', async () => {
  const page = await openPage(browser);
  try {
    for (const [tag, typed, factor, shown] of [
      ['en', '.5', '0.50', '0.50'], ['en', '2.', '2.00', '2.00'], ['en', '1.5', '1.50', '1.50'],
      ['de', ',5', '0.50', '0,50'], ['de', '2,', '2.00', '2,00'], ['de', '3', '3.00', '3,00'],
    ]) {
      await page.tab.select('#panel-language', tag);
      // A click, then what is typed replaces the field's text.
      await page.tab.click('[data-param-field="vyo"]');
      await page.tab.keyboard.type(typed);
      assert.equal((await fieldOf(page, 'vyo')).value, typed, `${tag} ${typed}: typed`);
      await page.tab.keyboard.press('Enter');
      assert.match((await events(page)).at(-1), new RegExp(`:vyo\\*${factor.replace('.', '\\.')}$`));
      const f = await fieldOf(page, 'vyo');
      assert.deepEqual([f.value, Number(f.slider), f.invalid], [shown, Number(factor), null],
                       `${tag} ${typed}`);
      await page.tab.click('#panel-params h2');  // the field let go
    }
  } finally {
    await page.close();
  }
});

test('the slider follows the field, and the field the slider', async () => {
  const page = await openPage(browser);
  try {
    const agree = async (what, text) => {
      const f = await fieldOf(page, 'radius');
      assert.equal(f.value, text, `${what}: the field`);
      assert.equal(Number(f.slider), Number(text), `${what}: the slider`);
    };
    // Typed, before Enter and after.
    await page.tab.click('[data-param-field="radius"]');
    await page.tab.keyboard.type('1.37');
    await agree('typed', '1.37');
    await page.tab.keyboard.press('Enter');
    await agree('set', '1.37');
    // The slider by a key, then by the mouse.
    await page.tab.focus('[data-param-slider="radius"]');
    await page.tab.keyboard.press('ArrowRight');
    await agree('a key on the slider', '1.38');
    await page.tab.keyboard.press('Tab');  // let go: chosen
    assert.match((await events(page)).at(-1), /:radius\*1\.38$/);
    const box = await page.tab.evaluate(() => {
      const r = document.querySelector('[data-param-slider="radius"]').getBoundingClientRect();
      return { x: r.left + r.width * 0.8, y: r.top + r.height / 2 };
    });
    await page.tab.mouse.click(box.x, box.y);
    const f = await fieldOf(page, 'radius');
    assert.notEqual(f.slider, '1.38');
    await agree('the slider clicked', Number(f.slider).toFixed(2));
    assert.match((await events(page)).at(-1), new RegExp(`:radius\\*${Number(f.slider).toFixed(2)}$`));
  } finally {
    await page.close();
  }
});

// Key presses by the page's clock, which the test moves on: presses less
// than 500 ms apart are one move, chosen 500 ms after the last of them.
test('a run of key presses on a slider makes one choice', async () => {
  const page = await openPage(browser, { beforeLoad: manualClock });
  try {
    const before = (await events(page)).length;
    const made = async () => (await events(page)).slice(before);
    await page.tab.focus('[data-param-slider="vxo"]');
    await clock(page, 'hold');
    for (let i = 0; i < 5; ++i) {
      await page.tab.keyboard.press('ArrowRight');
      await clock(page, 'advance', 499);
    }
    assert.deepEqual(await made(), [], 'chosen while the keys went on');
    assert.equal((await fieldOf(page, 'vxo')).value, '1.05');
    await clock(page, 'advance', 1);
    const one = await made();
    assert.equal(one.length, 1, one.join(' '));
    assert.match(one[0], /:vxo\*1\.05$/);
    // Presses 500 ms apart are two moves; a press and then the focus
    // gone, one at once.
    for (const factor of ['1.06', '1.07']) {
      await page.tab.keyboard.press('ArrowRight');
      await clock(page, 'advance', 500);
      assert.match((await made()).at(-1), new RegExp(`:vxo\\*${factor.replace('.', '\\.')}$`));
    }
    await page.tab.keyboard.press('ArrowLeft');
    await page.tab.keyboard.press('Tab');
    assert.deepEqual((await made()).slice(1).map((e) => e.replace(/^@\d+:/, '')),
                     ['vxo*1.06', 'vxo*1.07', 'vxo*1.06']);
  } finally {
    await page.close();
  }
});

// Keep original first: the panel says that each choice starts again from
// the reference values and offers keep modified; then one Set takes every
// field typed in, and later one Enter, each as one step's choices.
test('factors typed in several fields are set together, the trace tool\'s run byte for byte', async () => {
  const page = await openPage(browser, { suffix: '#steps=1200' });
  try {
    const group = () => page.tab.evaluate(() => {
      const g = document.querySelector('[data-param-group]');
      const shown = (s) => !g.querySelector(s).hidden;
      return g.hidden ? null
        : { text: g.firstChild.textContent, setAll: shown('[data-param-set-all]'),
            keepFirst: shown('[data-param-keep-first]') };
    });
    const type = async (name, text) => {
      await page.tab.click(`[data-param-field="${name}"]`);
      await page.tab.keyboard.type(text);
    };
    await type('vxo', '1.5');
    assert.equal(await group(), null, 'one field typed in');
    await type('vyo', '.5');
    assert.deepEqual(await group(), { text: expected('en', 'params.group.original', { count: '2' }),
                                      setAll: false, keepFirst: true });
    await page.tab.click('[data-param-keep-first]');
    assert.match((await events(page)).at(-1), /^@1201:keep-modified$/);
    assert.deepEqual(await group(), { text: expected('en', 'params.group.modified', { count: '2' }),
                                      setAll: true, keepFirst: false });
    await page.tab.click('[data-param-set-all]');
    assert.equal(await group(), null);
    for (let i = 0; i < 3; ++i) await panel.click(page, 'panel-step');
    await type('gravity', '0,75');
    await type('radius', '1.2');
    await type('mass', '2.');
    await page.tab.keyboard.press('Enter');
    assert.deepEqual((await fieldOf(page, 'mass')).value, '2.00');
    for (let i = 0; i < 3; ++i) await panel.click(page, 'panel-step');
    await page.waitForState((s) => s.steps === 1206, 'the steps after the choices');
    await page.tab.evaluate(() => window.quindarvexPanel.refresh());
    const command = await panel.command(page);
    assert.equal(command, "quindarvex-trace --steps 1206 @1201:keep-modified '@1201:vxo*1.50' " +
                          "'@1201:vyo*0.50' '@1204:radius*1.20' '@1204:mass*2.00' " +
                          "'@1204:gravity*0.75'");
    const csv = await download(page);
    assert.ok(csv.equals(traceOutput(command)), 'the CSV is not the trace tool\'s');
  } finally {
    await page.close();
  }
});
