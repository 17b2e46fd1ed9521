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

import * as quindarvexCharts from "./charts.js";
import * as quindarvexDom from "./dom.js";
import * as quindarvexLessons from "./lessons.js";
import * as quindarvexLibraries from "../libraries.js";
import * as quindarvexLocale from "../locale.js";
import * as quindarvexParams from "./params.js";
import * as quindarvexText from "./text.js";
import * as quindarvexTimeline from "./timeline.js";
import * as quindarvexViews from "./views.js";

  const { Charts, colours } = quindarvexCharts;
  const { t, tx, nx, number: fixed, significant } = quindarvexText;
  const readoutInterval = 200;  // ms between the figures' updates while running
  const paces = [
    { id: "2/1", steps: 2, frames: 1 },
    { id: "1/1", steps: 1, frames: 1 },
    { id: "1/2", steps: 1, frames: 2 },
    { id: "1/5", steps: 1, frames: 5 },
    { id: "1/10", steps: 1, frames: 10 },
    { id: "1/20", steps: 1, frames: 20 },
    { id: "real", real: true },
  ];

  const { element } = quindarvexDom;

  // The panel's markup; every text is set as text, never as markup, and
  // kept with its key. A control's shortcut is told by aria-keyshortcuts,
  // its key cap shown beside its name but not read as part of it.
  const keyCap = (key) => element("kbd", { text: key.toUpperCase(), "aria-hidden": "true" });
  function buildPanel() {
    const button = (id, label, key) =>
      element("button", { type: "button", id, "data-key": key,
                          "aria-keyshortcuts": key.toUpperCase(),
                          title: tx("key.button", { label: tx(label), key: key.toUpperCase() }) },
              [tx(label), keyCap(key)]);
    const check = (id, label, key) =>
      element("label", { class: "check", title: tx("key.title", { key: key.toUpperCase() }) }, [
        element("input", { type: "checkbox", id, "data-key": key,
                           "aria-keyshortcuts": key.toUpperCase() }),
        " ", tx(label), " ", keyCap(key)]);
    const pace = element("select", { id: "panel-pace", "data-key": "m",
                                     "aria-keyshortcuts": "M",
                                     "aria-label": tx("controls.pace.label") });
    for (const p of paces) pace.append(element("option", { value: p.id, text: tx("pace." + p.id) }));
    const language = element("select", { id: "panel-language" });
    for (const tag of quindarvexText.available()) {
      language.append(element("option", { value: tag, lang: tag,
                                           text: quindarvexText.nameOf(tag) }));
    }

    // Each live value a term and its definition, read as "vx: 1.000 m/s".
    const readout = (name, label, unit) =>
      element("div", { class: "row" }, [
        element("dt", { class: "name", text: tx(label) }),
        element("dd", {}, [
          element("span", { class: "value", "data-readout": name, text: "" }),
          unit === "" ? "" : " ",
          unit === "" ? "" : element("span", { class: "unit", text: tx(unit) })])]);
    const energy = (name) =>
      element("div", { class: "row energy" }, [
        element("dt", { class: "name", text: tx("energy." + name),
                        title: tx("energy." + name + ".title") }),
        element("dd", {}, [
          element("span", { class: "value", "data-readout": name, text: "" }), " ",
          element("span", { class: "unit", text: tx("unit.J/kg") }),
          element("span", { class: "bar", "aria-hidden": "true" },
                  [element("span", { "data-bar": name })])])]);
    const values = (rows) => element("dl", { class: "readouts" }, rows);
    // A chart's picture is left to the eye; its text says what it plots
    // and its latest values.
    const chart = (id, title) =>
      element("figure", { class: "chart", "aria-labelledby": id + "-caption",
                          "aria-describedby": id + "-text" }, [
        element("figcaption", { id: id + "-caption" }, [tx(title)]),
        element("div", { id, "aria-hidden": "true" }),
        element("p", { id: id + "-text", class: "chart-text visually-hidden" })]);

    return element("aside", { id: "panel", "aria-label": tx("panel.label") }, [
      element("p", { id: "panel-notice", role: "status", hidden: "" }),
      element("div", { class: "column" }, [
      element("section", { class: "controls", "aria-label": tx("controls.label") }, [
        button("panel-run", "controls.run", "p"), button("panel-step", "controls.step", "s"),
        button("panel-relaunch", "controls.relaunch", "r"),
        button("panel-fullscreen", "controls.fullscreen", "f"),
        element("label", { class: "pace" }, [tx("controls.pace"), " ", pace, " ",
                                             element("kbd", { text: "M" })]),
        check("panel-bounce", "controls.bounce", "b"),
        check("panel-follow", "controls.follow", "k"),
        element("label", { class: "check" }, [
          element("input", { type: "checkbox", id: "panel-announce" }),
          " ", tx("announce")]),
        element("label", { class: "language" }, [tx("controls.language"), " ", language]),
        element("p", { class: "note how", text: tx("howToUse") }),
        element("p", { id: "panel-said", class: "visually-hidden", "aria-live": "polite" })]),
      element("section", { class: "lessons", id: "panel-lessons",
                           "aria-label": tx("lessons.title") }),
      element("section", { class: "values", "aria-label": tx("liveValues") }, [
        values([readout("x", "readouts.x", "unit.m"),
                readout("vx", "readouts.vx", "unit.m/s"), readout("vy", "readouts.vy", "unit.m/s"),
                readout("omega", "readouts.omega", "unit.rad/s"),
                readout("r_omega", "readouts.r_omega", "unit.m/s")]),
        element("h2", { text: tx("energy.title") }),
        element("p", { class: "note", text: tx("energy.note") }),
        values(["horizontal", "spin", "grip", "vertical", "squeeze", "total"].map(energy)),
        values([readout("along", "readouts.along", "unit.J/kg"),
                readout("across", "readouts.across", "unit.J/kg")]),
        element("dl", { class: "readouts facts" }, [
          readout("bounces", "readouts.bounces", ""), readout("phase", "readouts.phase", ""),
          readout("sim_clock", "readouts.clock", "unit.s"), readout("steps", "readouts.step", ""),
          readout("speed", "readouts.speed", ""), readout("keep", "readouts.keep", "")])])]),
      element("div", { class: "column" }, [
      element("section", { class: "charts", "aria-label": tx("charts.label") }, [
        chart("panel-chart-path", "charts.path.title"),
        chart("panel-chart-x", "charts.x.title"),
        chart("panel-chart-takeoff", "charts.takeoff.title"),
        chart("panel-chart-energy", "charts.energy.title")]),
      element("section", { class: "share", "aria-label": tx("share.label") }, [
        button("panel-csv", "share.csv", "d"),
        button("panel-copy", "share.copy", "l"),
        element("label", { class: "check" }, [
          element("input", { type: "checkbox", id: "panel-derived" }), " ", tx("csv.derived")]),
        element("p", { class: "label", text: tx("share.command") }),
        element("code", { id: "panel-command" }),
        element("input", { id: "panel-link", type: "text", readonly: "",
                           "aria-label": tx("share.link") })])]),
      element("div", { class: "column" }, [
        element("section", { class: "params", id: "panel-params",
                             "aria-label": tx("params.label") })]),
    ]);
  }

  // Each chart at its own width where its column has room, smaller where
  // it has not (a phone's), so that none is cut off.
  // Fitted at once, so that no frame shows a chart wider than its column,
  // and again whenever the column changes.
  function fitCharts(root, width) {
    for (const figure of root.querySelectorAll("figure.chart")) {
      const plot = figure.querySelector("div");
      const fit = () => {
        const room = figure.clientWidth;
        plot.style.zoom = room > 0 && room < width ? String(room / width) : "";
      };
      fit();
      if (typeof ResizeObserver === "function") new ResizeObserver(fit).observe(figure);
    }
  }

  // The run in words for a screen reader: each chart's text alternative,
  // its latest values, at most twice a second while the run goes on; and,
  // if the class asks for it, each bounce through a polite live region.
  function toldInWords(root) {
    const $ = (id) => root.querySelector("#" + id);
    const signed = (value, digits) => fixed(value, digits).replace("-", "\u2212");
    const said = $("panel-said");
    const announce = $("panel-announce");
    let takeOffs = 0;
    let last = null;     // the last take-off
    let told = -Infinity;
    const set = (id, text) => {
      const p = $(id + "-text");
      if (p && p.textContent !== text) p.textContent = text;
    };
    return {
      update(r, fresh, state) {
        if (fresh.length > 0) {
          takeOffs += fresh.length;
          last = fresh[fresh.length - 1];
          const bounce = fresh.filter((b) => b.bounce > 0).at(-1);
          if (bounce && announce.checked) {
            said.textContent = t("bounceSaid", {
              bounce: bounce.bounce, vx: signed(bounce.vx, 3),
              r_omega: signed(bounce.r_omega, 3) });
          }
        }
        const now = performance.now();
        if (state.running && now - told < 500) return;
        told = now;
        const t3 = (v) => signed(v, 3);
        set("panel-chart-path", t("chartPath", { x: t3(r.ball_x), y: t3(r.ball_y) }));
        set("panel-chart-x", t("chartX", { x: t3(r.ball_x), t: fixed(r.sim_clock, 4) }));
        set("panel-chart-takeoff", last === null ? t("chartTakeOffNone")
          : t("chartTakeOff", { count: takeOffs, bounce: last.bounce,
                                vx: t3(last.vx), r_omega: t3(last.r_omega) }));
        set("panel-chart-energy", t("chartEnergy", {
          t: fixed(r.sim_clock, 4), horizontal: t3(r.horizontal), spin: t3(r.spin),
          grip: t3(r.grip), vertical: t3(r.vertical), squeeze: t3(r.squeeze),
          total: t3(r.total) }));
      },
      // Its texts written again at the next update.
      again() {
        told = -Infinity;
      },
      // A run replayed from its start: its take-offs counted afresh.
      reset() {
        takeOffs = 0;
        last = null;
        told = -Infinity;
      },
    };
  }

  // The panel over `page` (what createPage returns), put into `program`
  // beside the canvas. Returns the panel's surface for the tests.
  /** @param {import("../page.js").Page} page */
  function createPanel(page, program) {
    const core = page.core;
    const maxLinkSteps = core.constants.max_link_steps;
    const maxLinkLength = core.constants.max_link_length;
    const phases = core.enums.phase;

    const root = buildPanel();
    program.classList.add("with-panel");
    program.append(root);
    const $ = (id) => root.querySelector("#" + id);
    const readoutFields = {};
    for (const e of root.querySelectorAll("[data-readout]")) readoutFields[e.dataset.readout] = e;
    // The keep mode is shown by the menu's own label.
    readoutFields.keep.lang = "en";
    const bars = {};
    for (const e of root.querySelectorAll("[data-bar]")) bars[e.dataset.bar] = e;
    // The charts rest on a library: where they cannot start, or later
    // fail, the rest of the panel goes on without them, and one line says
    // what is missing.
    const chartWidth = 500;
    const missing = [];
    const writeMissing = (line) => {
      line.textContent = t("missing", { list: missing.map(({ what, why }) =>
        t("missing.part", { what: tx(what), why })).join("; ") });
    };
    const charts = quindarvexLibraries.optional("missing.charts", () => new Charts(root, chartWidth),
                                                (what, why) => {
      missing.push({ what, why });
      let line = $("panel-missing");
      if (line === null) {
        line = element("p", { id: "panel-missing", role: "status" });
        root.prepend(line);
      }
      writeMissing(line);
    });
    const told = toldInWords(root);
    fitCharts(root, chartWidth);
    const views = quindarvexViews.createViews(page, root);
    for (const [name, bar] of Object.entries(bars)) bar.style.background = colours[name];

    let params = null;       // the parameter controls, once made
    let takeOffsSeen = 0;
    let lastSampled = -1;    // the step of the charts' last sample
    let replaying = false;   // a link's run, whose frames the charts take afterwards
    const timeline = quindarvexTimeline.createTimeline(
      page, root.querySelectorAll(".column")[1],
      { charts, ranOn(takeOffs) { takeOffsSeen = takeOffs; lastSampled = -1; } });

    // The one-line notice: a text (a tx, written again in another
    // language), or "" for none.
    function notice(text) {
      const p = $("panel-notice");
      delete p.dataset.t;
      delete p.dataset.tArgs;
      if (text === "") p.textContent = "";
      else quindarvexText.put(p, "text", text);
      p.hidden = text === "";
    }

    function show(r, state) {
      const set = (name, text) => {
        if (readoutFields[name].textContent !== text) readoutFields[name].textContent = text;
      };
      set("vx", fixed(r.vx, 3));
      set("vy", fixed(r.vy, 3));
      set("omega", fixed(r.omega, 2));
      set("r_omega", fixed(r.r_omega, 3));
      for (const name of ["horizontal", "spin", "grip", "vertical", "squeeze"]) {
        set(name, fixed(r[name], 3));
      }
      // The sum and the share along the floor to digits that the float
      // rounding of the model (some 3e-5 J/kg) never changes in a lesson.
      set("total", fixed(r.total, 2));
      set("x", fixed(r.ball_x, 3));
      set("along", fixed(r.along, 4));
      set("across", fixed(r.across, 3));
      const share = (value, whole) =>
        whole > 0 ? Math.max(0, Math.min(1, value / whole)) : 0;
      const widths = {
        horizontal: share(r.horizontal, r.along), spin: share(r.spin, r.along),
        grip: share(r.grip, r.along), vertical: share(r.vertical, r.across),
        squeeze: share(r.squeeze, r.across), total: r.total > 0 ? 1 : 0,
      };
      // Drawn by a transform, which takes no layout.
      for (const [name, width] of Object.entries(widths)) {
        const transform = `scaleX(${width.toFixed(3)})`;
        if (bars[name].style.transform !== transform) bars[name].style.transform = transform;
      }
      set("bounces", fixed(r.bounces, 0));
      set("phase", t(r.phase === phases.contact ? "phase.contact" : "phase.flight"));
      set("sim_clock", fixed(r.sim_clock, 4));
      set("steps", fixed(r.steps, 0));
      set("speed", t("readouts.speed.value", { label: r.speed,
                                              dt: significant(r.flight_dt, 6) }));
      set("keep", r.keep);
      quindarvexText.put($("panel-run").firstChild, "text",
                         tx(state.running ? "controls.pause" : "controls.run"));
      const command = core.commandWith($("panel-derived").checked);
      if ($("panel-command").textContent !== command) $("panel-command").textContent = command;
    }

    // The take-offs since the last look; a launch starts the charts afresh,
    // so they are taken before the samples that follow them.
    function syncTakeOffs() {
      const fresh = core.takeOffs(takeOffsSeen);
      takeOffsSeen += fresh.length;
      charts.addTakeOffs(fresh);
      return fresh;
    }

    // The figures while the ball runs at full pace: written at a pace the
    // eye can read, the last of them always within readoutInterval.
    // Paused, stepped or slowed, every step's.
    let fullPace = true;
    let lastShown = -Infinity;
    let trailing = 0;
    // The figures, the timeline's place and the parameters in force.
    function present(r, state) {
      show(r, state);
      timeline.update();
      if (params) params.update();
    }
    function showNow() {
      clearTimeout(trailing);
      trailing = 0;
      lastShown = performance.now();
      present(core.readouts(), page.state());
    }

    function update(state) {
      if (replaying) return;
      const r = core.readouts();
      const now = performance.now();
      if (!(state.running && fullPace) || now - lastShown >= readoutInterval) {
        clearTimeout(trailing);
        trailing = 0;
        lastShown = now;
        present(r, state);
      } else if (trailing === 0) {
        trailing = setTimeout(showNow, readoutInterval - (now - lastShown));
      }
      const fresh = syncTakeOffs();
      // One sample a frame that took steps; none for a step shown again.
      if (r.steps !== lastSampled && !timeline.viewing()) {
        lastSampled = r.steps;
        charts.add(r);
      }
      charts.draw(performance.now());
      told.update(r, fresh, state);
    }

    page.onFrame((state) => update(state));
    page.onChoice(() => update(page.state()));

    // The panel (and the page around the canvas) in language `tag`, or the
    // table nearest to it ("de" for "de-AT"), if there is one; whether
    // there is.
    function speak(tag) {
      const table = quindarvexLocale.pick(quindarvexText.available(), [tag]);
      const spoken = table !== null && quindarvexText.setLanguage(table);
      $("panel-language").value = quindarvexText.language();
      return spoken;
    }
    // Every text that the panel writes as it goes written again.
    quindarvexText.onLanguage(() => {
      const line = $("panel-missing");
      if (line !== null) writeMissing(line);
      told.again();
      told.update(core.readouts(), [], page.state());
      charts.relabel();
      if (params) params.relabel();
      showNow();
    });

    // A link's fragment read and its run replayed by the page, the charts
    // fed its samples afresh, each after its take-offs; the notice
    // otherwise. Returns what is wrong with it, "" if nothing.
    function openFragment(fragment) {
      replaying = true;
      let link;
      try {
        link = page.openLink(fragment);
      } finally {
        replaying = false;
      }
      if (link.notice === "") {
        notice("");
        timeline.update();
        charts.reset();
        told.reset();
        takeOffsSeen = 0;
        for (const sample of link.samples) {
          charts.addTakeOffs(core.takeOffs(takeOffsSeen).slice(0, sample.takeOffs - takeOffsSeen));
          takeOffsSeen = Math.max(takeOffsSeen, sample.takeOffs);
          charts.add(sample.readouts);
        }
        lastSampled = link.samples.length > 0 ? link.samples[link.samples.length - 1].readouts.steps : -1;
        syncTakeOffs();  // those of the last frame and of the choices after it
        told.update(core.readouts(), core.takeOffs(0), page.state());
        // The language the link names, where this page has its table.
        if (link.language !== "" && !speak(link.language)) {
          notice(tx("language.missing", { tag: link.language, name: tx("language.name") }));
        }
      } else {
        notice(tx("link.refused", { reason: link.notice }));
      }
      return link.notice;
    }

    // The controls. Once the program has ended, only the run's CSV and link
    // are left to take.
    const ended = () => page.state().ended;
    const actions = {
      run() {
        if (ended()) return;
        if (page.state().running) page.pause();
        else page.run();
        update(page.state());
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
        const p = paces.find((q) => q.id === id) || paces[0];
        $("panel-pace").value = p.id;
        core.setRealTime(Boolean(p.real));
        if (!p.real) core.setRate(p.steps, p.frames);
        fullPace = Boolean(p.real) || p.steps / p.frames >= core.constants.frame_steps;
      },
      nextPace() {
        const i = paces.findIndex((q) => q.id === $("panel-pace").value);
        actions.pace(paces[(i + 1) % paces.length].id);
      },
      bounce(on) {
        $("panel-bounce").checked = on;
        core.setPauseAtBounce(on);
      },
      follow(on) {
        $("panel-follow").checked = on;
        page.setFollow(on);
      },
      csv() {
        const { pieces, complete } = core.csv($("panel-derived").checked);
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
        const a = element("a", { href: url, download: "quindarvex-run.csv", hidden: "" });
        document.body.append(a);
        a.click();
        a.remove();
        setTimeout(() => URL.revokeObjectURL(url), 60000);
      },
      copy() {
        const steps = core.readouts().steps;
        if (steps > maxLinkSteps) {
          notice(tx("share.link.steps", { most: nx(maxLinkSteps) }));
          return;
        }
        // The language only where the picker overrides the browser's.
        const language = quindarvexText.language();
        const fragment = core.link(language === quindarvexText.browserLanguage() ? "" : language);
        if (fragment.length > maxLinkLength) {
          notice(tx("share.link.length", { most: nx(maxLinkLength) }));
          return;
        }
        history.replaceState(null, "", "#" + fragment);
        const link = location.href;
        const field = $("panel-link");
        field.value = link;
        const copied = navigator.clipboard && window.isSecureContext
                           ? navigator.clipboard.writeText(link) : Promise.reject();
        copied.then(() => notice(tx("share.copied")),
                    () => {
                      field.select();
                      notice(tx("share.select"));
                    });
      },
    };

    $("panel-run").addEventListener("click", () => actions.run());
    $("panel-step").addEventListener("click", () => actions.step());
    $("panel-relaunch").addEventListener("click", () => actions.relaunch());
    $("panel-fullscreen").addEventListener("click", () => actions.fullscreen());
    $("panel-pace").addEventListener("change", (e) => actions.pace(e.target.value));
    $("panel-bounce").addEventListener("change", (e) => actions.bounce(e.target.checked));
    $("panel-follow").addEventListener("change", (e) => actions.follow(e.target.checked));
    $("panel-csv").addEventListener("click", () => actions.csv());
    $("panel-copy").addEventListener("click", () => actions.copy());
    $("panel-derived").addEventListener("change", () => update(page.state()));
    $("panel-language").addEventListener("change", (e) => speak(e.target.value));
    document.addEventListener("fullscreenchange", () => {
      const full = Boolean(document.fullscreenElement);
      program.classList.toggle("fullscreen", full);
      quindarvexText.put($("panel-fullscreen").firstChild, "text",
                         tx(full ? "controls.fullscreen.leave" : "controls.fullscreen"));
    });

    // Shortcuts, only while the focus is in the panel: on the canvas every
    // key but Escape is the animation's.
    const shortcuts = {
      p: () => actions.run(), s: () => actions.step(), r: () => actions.relaunch(),
      f: () => actions.fullscreen(), m: () => actions.nextPace(),
      b: () => actions.bounce(!$("panel-bounce").checked),
      k: () => actions.follow(!$("panel-follow").checked),
      d: () => actions.csv(), l: () => actions.copy(),
      ...views.shortcuts,
    };
    root.addEventListener("keydown", (event) => {
      if (event.ctrlKey || event.metaKey || event.altKey) return;
      const action = shortcuts[event.key.toLowerCase()];
      if (!action || page.state().ended) return;
      event.preventDefault();
      action();
    });

    // A link's run, or the page's first frames.
    $("panel-language").value = quindarvexText.language();
    const fragment = location.hash.slice(1);
    let linkNotice = "";
    if (fragment !== "") linkNotice = openFragment(fragment);
    else quindarvexLessons.welcome(root, { element });
    // The parameters and the lessons, each in its own section.
    params = quindarvexParams.createParams(page, $("panel-params"), { element, fixed, notice });
    quindarvexLessons.createLessons($("panel-lessons"), {
      element,
      open(lessonFragment) {
        if (ended()) return;
        history.replaceState(null, "", "#" + lessonFragment);
        const welcome = $("panel-welcome");
        if (welcome) welcome.remove();
        openFragment(lessonFragment);
        update(page.state());
      },
    });
    update(page.state());
    charts.draw(performance.now(), true);

    return {
      readouts: () => core.readouts(),
      events: () => core.events(),
      command: () => core.command(),
      link: () => core.link(),
      linkNotice,
      lessons: quindarvexLessons.lessons,
      held: () => page.isHeld(),
      charts: () => charts.counts(),
      chartContents: () => charts.contents(),
      chartPicture: (name) => charts.picture(name).toDataURL("image/png"),
      drawCharts: () => charts.draw(performance.now(), true),
      views: views.surface,
      timeline: timeline.actions,
      // The figures written again now, as after a frame.
      refresh: () => update(page.state()),
    };
  }

export { createPanel };
