// The teaching panel beside the page's canvas: live figures from the model's
// own state, charts of the run, controls for its pace, and the run saved as
// the trace tool's CSV or shared as a link.
//
// The panel reads and paces the page's own run: one module, one animation.
// It draws nothing itself on the canvas; its pace, its pause and its steps
// go through the page. Its defaults take the window's two steps per frame
// and leave the camera alone, so that the canvas shows exactly what it
// shows without the panel (?panel=off opens the page without it).
//
// Frames and passes: a frame that takes two steps or more shows the last
// two, one per pass, as the desktop does; a frame of one step shows the
// ball whole at that step (so that a contact watched step by step is never
// split between two poses); a frame without a step shows the pose held.
//
// Paused from the panel (its pause button, a step, a stop at a bounce), the
// ball stays put whatever the page redraws: a resize or the end of a menu
// takes no step. Stopped from the canvas's keys, the page goes on as the
// desktop window does, two steps at every redraw.
//
// A link's fragment is untrusted: it is read by the module, which refuses
// it whole with one line naming the bad part; no part of it reaches the
// page but as text.
//
// State: what the engine owns (the pace, the pause at each bounce, the
// camera, what is drawn, the ghost, running) is the page's, read from
// page.state().options at each render and changed through
// page.setOptions; what the page alone owns is the panel's store
// (store.js). Each section (controls, views, lessons, readouts, charts,
// share, timeline, measuring tools, parameters, and the end's) renders
// its own elements from the two; the page is written, never read back,
// and only where what a section writes differs from what it wrote last
// (dom.js's `write`).

import { createChartSection } from "./charts.js";
import { createControls, paceFor, paceOf, paces, readKey } from "./controls.js";
import { writeCsv } from "../csv_workers.js";
import { createMarkup, element, write } from "./dom.js";
import { createEnded } from "./ended.js";
import { createLessons, createWelcome, lessonOf, lessons } from "./lessons.js";
import * as quindarvexLocale from "../locale.js";
import { createMeasures } from "./measures.js";
import { createParams } from "./params.js";
import { createReadouts } from "./readouts.js";
import { createRealBall } from "./real.js";
import { syncAll as syncToolbars } from "./roving.js";
import { createShare, decimalComma, spreadsheetLabels } from "./share.js";
import { createSkipLinks } from "./skip.js";
import { createStore } from "./store.js";
import * as quindarvexText from "./text.js";
import { createTimeline } from "./timeline.js";
import { createViews } from "./views.js";

  const { t, tx, nx, textOf } = quindarvexText;
  const readoutInterval = 200;  // ms between the figures' updates while running

  // The figures while the ball runs at full pace: written at a pace the
  // eye can read, the last of them always within readoutInterval (by
  // `show()`, at the latest). Paused, stepped or slowed, every step's.
  function createPacer(show) {
    let shownAt = -Infinity;
    let trailing = 0;
    return {
      // Whether the figures are due at `now`; `paced` while the run goes
      // on at full pace.
      due(paced, now) {
        if (!paced || now - shownAt >= readoutInterval) return true;
        if (trailing === 0) {
          trailing = setTimeout(() => {
            trailing = 0;
            show();
          }, readoutInterval - (now - shownAt));
        }
        return false;
      },
      // The figures written at `now`.
      shown(now) {
        clearTimeout(trailing);
        trailing = 0;
        shownAt = now;
      },
    };
  }

  // The panel's outer element, its columns of sections, and the one-line
  // notices above them (what is missing, the welcome, the notice),
  // rendered from the store.
  function createShell(columns, welcome) {
    const markup = createMarkup();
    const notice = markup.element("p", { id: "panel-notice", role: "status", hidden: "" });
    const root = markup.element("aside", { id: "panel", "aria-label": tx("panel.label") }, [
      notice, ...columns.map((sections) => element("div", { class: "column" }, sections))]);
    let missing = null;
    let welcomed = false;
    function render({ ui }) {
      markup.render(ui.language);
      if (ui.missing.length > 0) {
        if (missing === null) {
          missing = element("p", { id: "panel-missing", role: "status" });
          root.prepend(missing);
        }
        write(missing, "text", t("missing", { list: ui.missing.map(({ what, why }) =>
          t("missing.part", { what: tx(what), why })).join("; ") }));
      }
      if (ui.welcome && !welcomed) root.prepend(welcome.root);
      else if (!ui.welcome && welcomed) welcome.root.remove();
      welcomed = ui.welcome;
      if (ui.welcome) welcome.render({ ui });
      write(notice, "text", ui.notice === null ? "" : textOf(ui.notice));
      write(notice, "hidden", ui.notice === null);
    }
    return { root, render };
  }

  // The panel over `page` (what createPage returns), put into `program`
  // beside the canvas: its store, its sections, and the frame loop that
  // renders them. Returns the panel's surface for the tests.
  /** @param {import("../page.js").Page} page */
  function mountPanel(page, program) {
    const core = page.core;
    const maxLinkSteps = core.constants.max_link_steps;
    const maxLinkLength = core.constants.max_link_length;
    const fragment = location.hash.slice(1);
    const speedEntries = core.menuTree().find((item) => item.label === "Change_speed").children;

    // What the page alone owns; every change renders the panel, unless a
    // frame's render follows.
    let mounted = false;
    let framing = false;
    const store = createStore({
      language: quindarvexText.language(), derived: false, csv: null, announce: false,
      said: null, told: null,
      notice: null, typed: Object.freeze({}), refused: Object.freeze({}), missing: [],
      welcome: fragment === "", lesson: lessonOf(fragment),
      answer: false, glossary: false, chartTables: Object.freeze({}), link: "",
      fullscreen: false,
      measuring: false, marks: Object.freeze({ a: null, b: null }),
      tape: Object.freeze({ shown: false, ends: Object.freeze([{ x: 0, h: 0 }, { x: 4, h: 0 }]) }),
    }, () => {
      if (mounted && !framing) render(page.state(), true);
    });
    const notice = (text) => store.update({ notice: text });

    // The panel rendered now, its figures with it, as after a choice.
    const refresh = () => frame(true);
    const ended = () => page.state().ended;
    const sections = {
      controls: createControls({
        run: () => actions.run(), step: () => actions.step(),
        relaunch: () => actions.relaunch(), fullscreen: () => actions.fullscreen(),
        pace: (id) => actions.pace(id), bounce: (on) => actions.bounce(on),
        follow: (on) => actions.follow(on), announce: (on) => store.update({ announce: on }),
        tell: () => tell(),
        language: (tag) => speak(tag),
      }),
      views: createViews(page, refresh),
      real: createRealBall(page, refresh),
      lessons: createLessons({
        open: (lesson) => actions.lesson(lesson),
        answer: () => store.update({ answer: !store.get().answer }),
        glossary: () => store.update({ glossary: !store.get().glossary }),
        toGlossary: () => store.update({ glossary: true }),
      }),
      readouts: createReadouts(core.enums, speedEntries),
      charts: createChartSection(core, (what, why) =>
        store.update({ missing: [...store.get().missing, { what, why }] }), (name) => {
        const open = store.get().chartTables;
        store.update({ chartTables: Object.freeze({ ...open, [name]: !open[name] }) });
      }),
      share: createShare(core, {
        csv: () => actions.csv(), spreadsheet: () => actions.spreadsheet(),
        copy: () => actions.copy(), derived: (on) => store.update({ derived: on }),
      }),
      timeline: null,
      measures: null,
      params: createParams(page, { store, notice }),
      ended: createEnded(() => shell.root),
    };
    const charts = sections.charts.charts;
    sections.timeline = createTimeline(page, { charts, changed: refresh });
    sections.measures = createMeasures(page, {
      store, viewport: document.getElementById("viewport"),
      canvas: document.getElementById("scene") });
    const welcome = createWelcome(() => store.update({ welcome: false }));
    const skipLinks = createSkipLinks([
      ["skip.picture", document.getElementById("scene"), "scene"],
      ["skip.controls", sections.controls.root, "panel-controls"],
      ["skip.params", sections.params.root, "panel-params"],
      ["skip.charts", sections.charts.root, "panel-charts"]]);
    // The controls and the live values first, so that they are in view
    // with the canvas and a chart wherever the panel is beside the canvas.
    const shell = createShell([
      [sections.ended.root, sections.controls.root, sections.readouts.root,
       sections.controls.help, sections.views.root, sections.real.root, sections.lessons.root,
       sections.params.root],
      [sections.charts.root, sections.share.root, sections.timeline.root,
       sections.measures.root]], welcome);

    // Every section rendered from the page's state (with its options) and
    // the store; the figures, and the charts with them, only where
    // `figures`, from `readouts` where the frame has read them already.
    const pacer = createPacer(() => render(page.state(), true));
    function render(engine, figures, readouts = null) {
      const now = performance.now();
      if (figures) pacer.shown(now);
      // The readouts only where the figures are written.
      const view = { engine, ui: store.get(), figures, now,
                     readouts: figures ? readouts ?? core.readouts() : null };
      shell.render(view);
      skipLinks.render(view);
      for (const section of Object.values(sections)) section.render(view);
    }

    // Each bounce among take-offs `fresh` said, if the class asks for it.
    function announce(fresh) {
      const bounce = fresh.filter((b) => b.bounce > 0).at(-1);
      if (bounce && store.get().announce) {
        store.update({ said: { bounce: bounce.bounce, vx: bounce.vx, r_omega: bounce.r_omega } });
      }
    }

    // The live values of this moment said once (readouts.js), asked for
    // or at a pause.
    function tell() {
      const told = store.get().told;
      store.update({ told: { readouts: core.readouts(), count: told === null ? 1 : told.count + 1 } });
    }

    // After every frame and choice: the charts fed, then the panel rendered.
    // The figures are written after a frame that took a step, when due,
    // and after a choice or a change from the panel (`now`), at once; a
    // frame without a step shows nothing new.
    let opening = false;  // a link's run being replayed: its frames are not the panel's
    let lastSteps = -1;   // the step of the last frame
    let wasRunning = false;
    const fullPace = (pace) => pace.real || pace.steps / pace.frames >= core.constants.frame_steps;
    function frame(now = false, state = null) {
      if (opening || !mounted) return;
      framing = true;
      try {
        const engine = state || page.state();
        const stepped = engine.steps !== lastSteps;
        lastSteps = engine.steps;
        const { fresh, readouts } = sections.charts.follow();
        announce(fresh);
        // However it was paused: the panel, a key on the canvas, a bounce.
        if (wasRunning && !engine.running && !engine.ended) tell();
        wasRunning = engine.running;
        const paced = engine.running && fullPace(engine.options.pace);
        render(engine, now || (stepped && pacer.due(paced, performance.now())), readouts);
      } finally {
        framing = false;
      }
    }
    page.onFrame((state) => frame(false, state));
    page.onChoice(() => frame(true));
    page.onEnded(() => {
      frame(true);
      syncToolbars();  // the controls that the end disabled give up their Tab stops
    });
    page.onKey(() => frame(true));

    // The panel (and the page around the canvas) in language `tag`, or the
    // table nearest to it ("de" for "de-AT"), if there is one; whether
    // there is.
    function speak(tag) {
      const table = quindarvexLocale.pick(quindarvexText.available(), [tag]);
      return table !== null && quindarvexText.setLanguage(table);
    }
    quindarvexText.onLanguage((tag) => store.update({ language: tag }));

    // A link's fragment read and its run replayed, the charts fed with its
    // samples; the notice otherwise. Returns what is wrong with it, ""
    // if nothing.
    function openFragment(linkFragment) {
      opening = true;
      let link;
      try {
        link = page.openLink(linkFragment);
      } finally {
        opening = false;
      }
      if (link.notice !== "") {
        notice(tx("link.refused", { reason: link.notice }));
        return link.notice;
      }
      announce(sections.charts.replayed(link.samples));
      notice(null);
      // The language the link names, where this page has its table.
      if (link.language !== "" && !speak(link.language)) {
        notice(tx("language.missing", { tag: link.language, name: tx("language.name") }));
      }
      return "";
    }

    // A CSV's pieces (core.csv) saved as file `name`; the notice says if
    // they are not the whole of it.
    function save({ pieces, complete }, name) {
      if (!complete) notice(tx("share.csv.partial"));
      let file;
      try {
        file = new Blob(pieces, { type: "text/csv" });
      } catch (error) {
        // No memory left for it: nothing to save.
        notice(tx("share.csv.partial"));
        return;
      }
      const url = URL.createObjectURL(file);
      const a = element("a", { href: url, download: name, hidden: "" });
      document.body.append(a);
      a.click();
      a.remove();
      setTimeout(() => URL.revokeObjectURL(url), 60000);
    }

    // A CSV (csv_workers.js's writeCsv), written by the page's workers
    // while the run goes on, with their progress, and saved as file `name`:
    // one at a time, a click while they write is let go.
    let writing = false;
    function written(kind, name) {
      if (writing) return;
      writing = true;
      writeCsv(core, kind, (fraction) => store.update({ csv: Math.floor(100 * fraction) }))
        .then(({ pieces, complete, failed }) => {
          writing = false;
          store.update({ csv: null });
          if (failed !== null) notice(tx("share.csv.fallback"));
          save({ pieces, complete }, name);
        });
    }

    // The controls. Once the program has ended, only the run's CSVs and
    // link are left to take (the ended section disables the rest).
    const actions = {
      run() {
        if (ended()) return;
        page.setOptions({ running: !page.state().running });
        refresh();
      },
      step() {
        if (ended()) return;
        page.step();
      },
      relaunch() {
        if (ended()) return;
        page.relaunch();
      },
      fullscreen() {
        if (document.fullscreenElement) document.exitFullscreen();
        else document.documentElement.requestFullscreen().catch(() => {});
      },
      pace(id) {
        page.setOptions({ pace: paceFor(id, page.options().pace) });
        refresh();
      },
      nextPace() {
        const i = paces.indexOf(paceOf(page.options().pace));
        actions.pace(paces[(i + 1) % paces.length].id);
      },
      bounce(on) {
        page.setOptions({ pauseAtBounce: on });
        refresh();
      },
      follow(on) {
        page.setOptions({ follow: on });
        refresh();
      },
      // A lesson opened: its link's run, paused at its step, then the
      // options it names set, in their order: the inset shown; the run
      // pinned, then the menu's choice made as the menu makes it.
      lesson(lesson) {
        store.update({ lesson: lesson.id, answer: false });
        if (ended()) return;
        history.replaceState(null, "", "#" + lesson.link);
        store.update({ welcome: false });
        if (openFragment(lesson.link) === "") {
          page.setOptions({ running: false });
          const options = lesson.options ?? {};
          if (options.inset) page.setOptions({ inset: true });
          if (options.real) sections.real.surface.open();
          if (options.pin) sections.timeline.actions.pin();
          if (options.choose) page.choose(options.choose.event);
        }
        refresh();
      },
      csv() {
        written({ derived: store.get().derived }, "quindarvex-run.csv");
      },
      // The same CSV for a spreadsheet in the panel's language: its decimal
      // mark, and its words in the header.
      spreadsheet() {
        const { derived, language } = store.get();
        const labels = spreadsheetLabels(core.csvColumns(derived));
        written({ derived, spreadsheet: { decimalComma: decimalComma(language), labels } },
                "quindarvex-run-spreadsheet.csv");
      },
      copy() {
        const steps = core.readouts().steps;
        if (steps > maxLinkSteps) {
          notice(tx("share.link.steps", { most: nx(maxLinkSteps) }));
          return;
        }
        // The language only where the picker overrides the browser's.
        const language = store.get().language;
        const named = language === quindarvexText.browserLanguage() ? "" : language;
        const linkFragment = core.link(named);
        if (linkFragment.length > maxLinkLength) {
          notice(tx("share.link.length", { most: nx(maxLinkLength) }));
          return;
        }
        history.replaceState(null, "", "#" + linkFragment);
        const link = location.href;
        store.update({ link });
        const copied = navigator.clipboard && window.isSecureContext
                           ? navigator.clipboard.writeText(link) : Promise.reject();
        copied.then(() => notice(tx("share.copied")),
                    () => {
                      sections.share.selectLink();
                      notice(tx("share.select"));
                    });
      },
    };

    document.addEventListener("fullscreenchange", () => {
      const full = Boolean(document.fullscreenElement);
      program.classList.toggle("fullscreen", full);
      store.update({ fullscreen: full });
    });

    // Shortcuts, only while the focus is in the panel: on the canvas every
    // key but Escape is the animation's. Once the program has ended, those
    // of the CSV, the link and full screen alone.
    const shortcuts = {
      p: () => actions.run(), s: () => actions.step(), r: () => actions.relaunch(),
      f: () => actions.fullscreen(), m: () => actions.nextPace(),
      b: () => actions.bounce(!page.options().pauseAtBounce),
      k: () => actions.follow(!page.options().follow),
      d: () => actions.csv(), e: () => actions.spreadsheet(), l: () => actions.copy(),
      ...sections.views.shortcuts,
    };
    const afterEnd = new Set(["d", "e", "l", "f"]);
    // The live values read aloud by their key, wherever the focus is (a
    // field keeps its keys from the panel's shortcuts, not this one).
    document.addEventListener("keydown", (event) => {
      if (event.key !== readKey || event.ctrlKey || event.metaKey || event.altKey) return;
      event.preventDefault();
      tell();
    }, true);
    shell.root.addEventListener("keydown", (event) => {
      if (event.ctrlKey || event.metaKey || event.altKey) return;
      const key = event.key.toLowerCase();
      const action = shortcuts[key];
      if (!action || (page.state().ended && !afterEnd.has(key))) return;
      event.preventDefault();
      action();
    });

    // In the page, then a link's run, or the page's first frames.
    program.classList.add("with-panel");
    program.append(shell.root);
    program.before(skipLinks.root);
    mounted = true;
    sections.charts.fit();
    const linkNotice = fragment === "" ? "" : openFragment(fragment);
    refresh();
    charts.draw();

    return {
      readouts: () => core.readouts(),
      events: () => core.events(),
      command: () => core.command(),
      link: () => core.link(),
      linkNotice,
      lessons,
      held: () => page.isHeld(),
      charts: () => charts.counts(),
      chartContents: () => charts.contents(),
      chartPicture: (name) => charts.picture(name).toDataURL("image/png"),
      drawCharts: () => charts.draw(true),
      chartPoint: (name, i) => charts.where(name, i),
      views: sections.views.surface,
      real: sections.real.surface,
      timeline: sections.timeline.actions,
      measures: () => core.measures(),
      tape: sections.measures.tape,
      // The figures written again now, as after a frame.
      refresh,
    };
  }

export { mountPanel };
