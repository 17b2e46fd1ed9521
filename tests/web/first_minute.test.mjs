// The page's first minute and its end: a click or a tap on the picture
// gives it the keys and says beside it what starts the ball on this device,
// in the page's language, until the ball has run; Escape ends the program
// as in the window, the page then says so, and its Start again opens the
// run at the step it ended on from the run's own link (a run too long for
// a link from the beginning). Between the end and Start again every control
// is disabled, described by why, or still works.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import { after, before, describe, test } from 'node:test';

import { launchBrowser, loadWait, openPage, panelWindow } from './browser.mjs';
import { phone } from './devices.mjs';
import { download, frames, panel, traceOutput, traceRows } from './panel_fixture.mjs';

const axeSource = fs.readFileSync(
    createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser?.close());

// The hint as shown: null while hidden.
const hint = (page) => page.tab.evaluate(() => {
  const p = document.getElementById('scene-hint');
  return p.hidden || getComputedStyle(p).display === 'none' ? null : p.textContent;
});
const focused = (page) => page.tab.evaluate(() => document.activeElement?.id ?? null);

// A tap at a point of the canvas, the finger's landing and lifting sent
// together (no long press between them on a busy machine).
async function tapCanvas(page) {
  const p = await page.canvasPoint(100, 100);
  const cdp = await page.tab.createCDPSession();
  try {
    const point = [{ x: Math.round(p.x), y: Math.round(p.y), id: 1 }];
    await Promise.all([
      cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point }),
      cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] }),
    ]);
  } finally {
    await cdp.detach();
  }
}
async function clickCanvas(page) {
  const p = await page.canvasPoint(375, 375);
  await page.tab.mouse.click(p.x, p.y);
}

async function waitHint(page, expected, what) {
  const deadline = Date.now() + 10_000;
  for (;;) {
    const shown = await hint(page);
    if (shown === expected) return;
    if (Date.now() > deadline) {
      assert.fail(`${what}: the hint is ${JSON.stringify(shown)}, not ${JSON.stringify(expected)}`);
    }
    await page.animationFrames(1);
  }
}

describe('a click or a tap on the picture', () => {
  // How the picture is pressed, then how the ball is started, with the
  // hint after the press and after each start's press.
  const cases = [
    { name: 'a mouse, then keys', open: { size: panelWindow }, press: clickCanvas,
      next: (page) => page.press('Enter'),
      hints: ['Press any key twice to start the ball. Or press Run.',
              'Press any key once more to start the ball. Or press Run.'] },
    // A tap is a key press already: one more starts the ball.
    { name: 'a finger on a phone', open: { device: phone }, press: tapCanvas,
      next: tapCanvas, hints: ['Tap the picture once more to start the ball. Or press Run.'] },
    { name: 'a mouse, the page without its panel', open: { panel: false }, press: clickCanvas,
      next: (page) => page.press('Enter'),
      hints: ['Press any key twice to start the ball.',
              'Press any key once more to start the ball.'] },
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const page = await openPage(browser, c.open);
      try {
        await page.tab.evaluate(() => document.getElementById('scene').blur());
        assert.equal(await hint(page), null, 'a hint before any press');
        await c.press(page);
        assert.equal(await focused(page), 'scene', 'the picture has not the keys');
        for (const [i, expected] of c.hints.entries()) {
          await waitHint(page, expected, `press ${i}`);
          await page.expectStill(5, `with hint ${i}`);
          await c.next(page);
        }
        await page.waitForState((s) => s.running, 'the ball did not start');
        await waitHint(page, null, 'once the ball runs');
        // Gone for good: stopped again, and pressed again, no hint.
        await c.next(page);
        await page.waitForState((s) => !s.running, 'the ball did not stop');
        await c.press(page);
        await page.animationFrames(5);
        assert.equal(await hint(page), null, 'the hint came back');
      } finally {
        await page.close();
      }
    });
  }

  test('the hint is said in the language chosen', async () => {
    const page = await openPage(browser);
    try {
      await clickCanvas(page);
      await page.tab.select('#panel-language', 'de');
      await waitHint(page, 'Drücken Sie zweimal eine beliebige Taste, um den Ball zu starten. ' +
                           'Oder drücken Sie Start.', 'in German');
      await page.focusCanvas();
      await page.press('Enter');
      await page.tab.select('#panel-language', 'fr');
      await waitHint(page, 'Appuyez encore une fois sur une touche pour mettre la balle en ' +
                           'marche. Ou appuyez sur Démarrer.', 'in French');
      // The panel's Run starts the ball too, and the hint goes.
      await panel.click(page, 'panel-run');
      await waitHint(page, null, 'once Run started the ball');
    } finally {
      await page.close();
    }
  });
});

// Escape on the canvas, the program then ended.
async function escape(page) {
  await page.focusCanvas();
  await page.press('Escape');
  return page.waitForState((s) => s.ended, 'Escape did not end the program');
}

// Start again clicked, and the page loaded afresh: its first frame drawn and
// its panel started.
async function startAgain(page) {
  await Promise.all([page.tab.waitForNavigation({ waitUntil: 'load', timeout: loadWait }),
                     page.tab.click('#start-again')]);
  await page.tab.waitForFunction(() => window.quindarvexPanel !== undefined,
                                 { timeout: loadWait });
}

const stateKeys = ['steps', 'sim_clock', 'ball_phase', 'ball_x', 'ball_y', 'ball_angle', 'vxo',
                   'vyo', 'vthetao', 'flight_time', 'contact_time', 'keep_mode', 'flight_dt'];

describe('Escape, then Start again', () => {
  // What is done before Escape: frames drawn, menu choices, the panel's
  // language. `pending`: a choice made since the last step, whose launch
  // values the tool's row at that step does not hold yet.
  const cases = [
    { name: 'a choice, then a bounce', actions: [{ choose: ['Change_Theta_o', 'decrease  50%'] },
                                                  { frames: 1300 }], pending: false },
    { name: 'a bounce, then a choice, in French',
      actions: [{ frames: 1000 }, { language: 'fr' }, { choose: ['Change_Vyo', 'decrease  25%'] }],
      pending: true, again: 'Recommencer rouvre cette simulation au pas où elle s\'est arrêtée.' },
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const page = await openPage(browser);
      try {
        for (const a of c.actions) {
          if (a.frames) await frames(page, a.frames);
          if (a.choose) await page.choose(a.choose);
          if (a.language) await page.tab.select('#panel-language', a.language);
        }
        const ended = await escape(page);
        const notice = await page.endedNotice();
        assert.ok(notice && notice.text.includes(
                      c.again ?? 'Start again opens this run at the step it ended on.'),
                  `the end notice: ${JSON.stringify(notice)}`);
        await startAgain(page);
        const s = await page.state();
        for (const key of stateKeys) assert.equal(s[key], ended[key], key);
        assert.deepEqual(s.param_ratio, ended.param_ratio);
        assert.deepEqual([s.running, s.ended], [false, false]);
        assert.equal(await panel.notice(page), '');
        if (c.language) {
          assert.equal(await page.tab.evaluate(() => document.documentElement.lang), c.language);
        }
        // The state is the tool's at that step, for the same choices.
        const row = traceRows(traceOutput(await panel.command(page)))[s.steps];
        const kept = ['sim_clock', 'ball_x', 'ball_y', 'ball_angle'];
        for (const name of c.pending ? kept : [...kept, 'vxo', 'vyo', 'vthetao', 'flight_time']) {
          assert.equal(Number(s[name].toPrecision(9)), row[name], name);
        }
        assert.equal(s.ball_phase, row.phase);
        // Held there, as a link holds its run, and it goes on from there.
        await frames(page, 1);
        assert.equal((await page.state()).steps, s.steps);
        await panel.click(page, 'panel-step');
        await page.waitForState((x) => x.steps === s.steps + 1, 'Step took no step');
      } finally {
        await page.close();
      }
    });
  }

  test('a run too long for a link starts again from the beginning, as the page says',
       async () => {
    const page = await openPage(browser);
    try {
      const most = await page.tab.evaluate(() => {
        const q = window.quindarvex;
        const layout = JSON.parse(q.module.UTF8ToString(q.module._web_layout()));
        const most = layout.constants.max_link_steps;
        q.module._web_steps(q.engine, most);
        q.debug.frame();
        return most;
      });
      assert.ok((await escape(page)).steps > most);
      const notice = await page.endedNotice();
      assert.ok(notice && notice.text.includes('This run is too long for a link to hold, so ' +
                                               'Start again starts it from the beginning.'),
                `the end notice: ${JSON.stringify(notice)}`);
      await startAgain(page);
      const s = await page.state();
      assert.deepEqual([s.steps, s.running, s.ended], [2, false, false]);
      assert.equal(await page.tab.evaluate(() => location.hash), '');
      assert.equal(await panel.command(page), 'quindarvex-trace --steps 2');
    } finally {
      await page.close();
    }
  });
});

describe('between the end and Start again', () => {
  // What still works once the program has ended.
  const working = ['#start-again', '#panel-csv', '#panel-spreadsheet', '#panel-copy',
                   '#panel-derived', '#panel-link', '#panel-language', '#panel-fullscreen',
                   '#panel-tell', '.chart-png', '.chart-table', '#panel-welcome button'];

  test('every control is disabled, and says why, or works; axe finds nothing', async () => {
    const page = await openPage(browser);
    try {
      await frames(page, 300);
      await page.choose(['Change_mass', 'increase  25%']);
      await frames(page, 20);
      const events = await page.tab.evaluate(() => window.quindarvexPanel.events());
      assert.equal(events.length, 1);
      const ended = await escape(page);
      const controls = await page.tab.evaluate((selector) =>
        [...document.querySelectorAll('button, input, select')].map((el) => {
          const described = (el.getAttribute('aria-describedby') ?? '').split(' ')
                                .map((id) => document.getElementById(id)?.textContent ?? '')
                                .join(' ').trim();
          return {
            name: el.id || `${el.tagName.toLowerCase()} "${el.textContent.trim()}"`,
            off: el.disabled || el.getAttribute('aria-disabled') === 'true',
            described, shown: el.getClientRects().length > 0, working: el.matches(selector),
          };
        }), working.join(', '));
      assert.ok(controls.some((c) => c.name === 'panel-run'), 'no Run among the controls');
      for (const c of controls.filter((x) => x.shown)) {
        if (c.working) {
          assert.ok(!c.off, `${c.name} works but is disabled`);
        } else {
          assert.ok(c.off, `${c.name} looks alive after the end`);
          assert.match(c.described, /ended/, `${c.name} does not say why it is off`);
        }
      }
      // Disabled, a control neither steps nor chooses.
      await page.tab.evaluate(() => {
        for (const el of document.querySelectorAll('#panel button:disabled')) el.click();
      });
      await page.expectStill(5, 'the disabled controls clicked');
      assert.deepEqual(await page.tab.evaluate(() => window.quindarvexPanel.events()), events);

      // The CSV and the link still work, for the run as it ended.
      const command = await panel.command(page);
      assert.equal(command, `quindarvex-trace --steps ${ended.steps} ${events[0]}`);
      assert.ok((await download(page)).equals(traceOutput(command)), 'the CSV after the end');
      await panel.click(page, 'panel-copy');
      assert.match(await page.tab.evaluate(() => document.getElementById('panel-link').value),
                   new RegExp(`#steps=${ended.steps}&events=${events[0]}$`));

      await page.tab.evaluate(axeSource);
      const result = await page.tab.evaluate(() => window.axe.run(document));
      assert.deepEqual(result.violations.map((v) => `${v.id}: ${v.help} at ` +
                                             v.nodes.map((n) => n.target.join(' ')).join(', ')),
                       []);

      // The language still works, the end's notice with it.
      await page.tab.select('#panel-language', 'de');
      const notice = await page.endedNotice();
      assert.ok(notice && notice.text.includes('Das Programm ist beendet.') &&
                notice.text.includes('Neu starten'), `the notice in German: ${notice?.text}`);
      await page.expectStill(5, 'after the end');
    } finally {
      await page.close();
    }
  });
});
