// The page in WebKit (WebKitGTK's MiniBrowser through its WebDriver), as a
// user of an iPad uses it: it loads from its file, the keys start and stop
// the ball, a menu entry is chosen by its label, a lesson's link opens on
// its step, and the CSV that the browser saves is the trace tool's, also
// from a page in German. Its
// language comes from LANG, "C.UTF-8" here, a minimal system's default,
// which WebKitGTK reports as "C"; then every hostile language in turn.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { repoRoot } from './browser.mjs';
import { hostileLanguages, lessonLink } from './hostile_languages.mjs';
import { traceOutput } from './panel_fixture.mjs';
import { Key, WebKitBrowser } from './webkit.mjs';

// The German table, as the page holds it.
const german = createRequire(import.meta.url)(path.join(repoRoot, 'web/panel/lang/de.js')).default;

describe('WebKit, with LANG=C.UTF-8', () => {
  let browser;
  before(async () => { browser = await WebKitBrowser.start({ lang: 'C.UTF-8' }); });
  after(() => browser?.stop());

  test('the page loads from its file, its first frame drawn, the panel whole', async () => {
    const page = await browser.open();
    assert.equal(await page.script(() => navigator.language), 'C',
                 'WebKitGTK reports another language for C.UTF-8 than the one it once broke on');
    const s = await page.state();
    assert.deepEqual([s.frames, s.steps, s.running, s.ended], [1, 2, false, false]);
    assert.equal(await page.command(), 'quindarvex-trace --steps 2');
    const printed = await page.printed();
    assert.equal(printed.vx, '1.000');
    assert.equal(printed.phase, 'flight');
    // The charts started: they hold the first sample.
    assert.ok((await page.script(() => window.quindarvexPanel.charts())).samples >= 1);
    assert.equal(await page.script(() => document.activeElement?.id), 'scene',
                 'the canvas does not have the focus');
    await page.expectNoProblems();
  });

  test('the second key starts the ball and the third stops it', async () => {
    const page = await browser.open();
    await page.focusCanvas();
    await page.press(Key.ENTER);
    await page.animationFrames(5);
    assert.equal((await page.state()).running, false, 'the first key started the ball');
    await page.press(Key.SPACE);
    const start = await page.state();
    const moving = await page.waitForState(
        (s) => s.running && s.frames >= start.frames + 10, 'the ball does not run');
    assert.notEqual(moving.ball_x, start.ball_x, 'the ball does not move');
    await page.press('a');
    const stopped = await page.waitForState((s) => !s.running, 'the third key did not stop it');
    await page.animationFrames(10);
    const still = await page.state();
    assert.deepEqual([still.frames, still.steps], [stopped.frames, stopped.steps],
                     'the ball moved while stopped');
    await page.expectNoProblems();
  });

  test('a menu entry chosen by its label changes the run', async () => {
    const page = await browser.open();
    const before = await page.state();
    await page.choose(['Change_speed', 'faster']);
    const s = await page.waitForState((x) => x.flight_dt !== before.flight_dt,
                                      'the speed did not change');
    assert.ok(s.flight_dt > before.flight_dt, 'faster made the steps shorter');
    // A choice relaunches the ball, and the frame that closes the menu
    // takes two steps.
    assert.equal(await page.command(), 'quindarvex-trace --steps 4 @3:speed=5');
    await page.choose(['Change_Vyo', 'decrease  25%']);
    assert.equal(await page.command(),
                 'quindarvex-trace --steps 6 @3:speed=5 @5:vyo=2');
    await page.expectNoProblems();
  });

  test("a lesson's link opens paused on its first impact", async () => {
    const page = await browser.open({ suffix: lessonLink.fragment });
    assert.equal(await page.notice(), '');
    const s = await page.state();
    assert.deepEqual([s.steps, s.ball_phase, s.running], [lessonLink.steps, 2, false]);
    const printed = await page.printed();
    for (const [name, text] of Object.entries(lessonLink.printed)) {
      assert.equal(printed[name], text, name);
    }
    assert.equal(await page.command(), lessonLink.command);
    await page.expectNoProblems();
  });

  test("the CSV that WebKit saves is the trace tool's", async () => {
    const page = await browser.open();
    await page.choose(['Change_Theta_o', 'decrease  50%']);
    await page.frames(700);
    await page.choose(['Change_speed', 'faster']);
    await page.frames(100);
    const command = await page.command();
    assert.equal(command, 'quindarvex-trace --steps 1606 @3:vthetao=1 @1405:speed=5');
    const csv = await page.downloadCsv();
    const expected = traceOutput(command);
    assert.ok(csv.equals(expected),
              `the CSV (${csv.length} bytes) differs from the tool's (${expected.length} bytes)`);
    await page.expectNoProblems();
  });

  test('a link in German: the panel in German with its decimal comma, the CSV the tool\'s', async () => {
    const page = await browser.open(
        { suffix: '#steps=1606&events=@3:vthetao=1,@1405:speed=5&lang=de' });
    assert.equal(await page.notice(), '');
    assert.deepEqual(await page.script(() => [document.documentElement.lang,
                                              document.getElementById('panel-language').value]),
                     ['de', 'de']);
    assert.equal(await page.script(() => document.querySelector('#panel-run span').textContent),
                 german['controls.run']);
    const printed = await page.printed();
    assert.match(printed.vx, /^-?\d,\d{3}$/);
    assert.equal(printed.phase, german['phase.flight']);
    const command = await page.command();
    assert.equal(command, 'quindarvex-trace --steps 1606 @3:vthetao=1 @1405:speed=5');
    const csv = await page.downloadCsv();
    assert.ok(csv.equals(traceOutput(command)), 'the German CSV differs from the tool\'s');
    await page.expectNoProblems();
  });
});

// Each hostile language as LANG, in a WebKit of its own: the page starts
// without an error, the panel and its charts are there, and a lesson's
// link is replayed.
describe('WebKit, with a hostile LANG', () => {
  for (const [name, lang] of hostileLanguages) {
    test(name, async () => {
      const browser = await WebKitBrowser.start({ lang });
      try {
        const page = await browser.open({ suffix: lessonLink.fragment });
        assert.equal(await page.notice(), '');
        assert.equal((await page.state()).steps, lessonLink.steps);
        assert.equal((await page.printed()).r_omega, lessonLink.printed.r_omega);
        assert.equal(await page.command(), lessonLink.command);
        assert.ok((await page.script(() => window.quindarvexPanel.charts())).samples >= 1,
                  'the charts hold no sample');
        await page.expectNoProblems();
      } finally {
        await browser.stop();
      }
    });
  }
});
