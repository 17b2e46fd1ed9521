// The teaching panel beside the page's canvas: live figures from the model's
// own state, charts of the run, controls for its pace, and the run saved as
// the trace tool's CSV or shared as a link.
//
// The panel keeps a run of its own in its WebAssembly module, which follows
// the page's animation step for step: the page asks the panel, at the start
// of every frame, how many steps to take (window.quindarvex.setStepPolicy),
// the panel takes them in its run first, and the page's menu choices reach
// it as trace events (onChoice). Its defaults take the page's own two steps
// per frame and leave the camera alone, so that the canvas shows exactly
// what it shows without the panel (?panel=off opens the page without it).
//
// A count of steps per frame set on the page (setStepsPerFrame) other than
// its two is taken as it is, the pace and the holding aside.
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
// A link's fragment is untrusted: it is read by the panel's module, which
// refuses it whole with one line naming the bad part; no part of it reaches
// the page but as text. window.quindarvexPanel is the panel's surface for
// the tests.

"use strict";

(() => {
  if (new URLSearchParams(location.search).get("panel") === "off") return;

  const maxLinkSteps = 1000000;
  const maxLinkLength = 4096;
  const maxChartPoints = 1500;
  const chartInterval = 100;  // ms between chart redraws
  const paces = [
    { id: "2/1", label: "2 steps/frame, as the window", steps: 2, frames: 1 },
    { id: "1/1", label: "1 step per frame", steps: 1, frames: 1 },
    { id: "1/2", label: "1 step every 2 frames", steps: 1, frames: 2 },
    { id: "1/5", label: "1 step every 5 frames", steps: 1, frames: 5 },
    { id: "1/10", label: "1 step every 10 frames", steps: 1, frames: 10 },
    { id: "1/20", label: "1 step every 20 frames", steps: 1, frames: 20 },
    { id: "real", label: "real time (wall clock)", real: true },
  ];

  // Numbers as the panel prints them: fixed decimals, no "-0".
  function fixed(value, digits) {
    const text = value.toFixed(digits);
    return /^-0(\.0*)?$/.test(text) ? text.slice(1) : text;
  }

  function element(tag, attributes = {}, children = []) {
    const e = document.createElement(tag);
    for (const [key, value] of Object.entries(attributes)) {
      if (key === "text") e.textContent = value;
      else e.setAttribute(key, value);
    }
    for (const child of children) e.append(child);
    return e;
  }

  // The panel module's exports, with its records read into plain objects.
  function wrapLesson(module) {
    const text = (pointer) => module.UTF8ToString(pointer);
    const withText = (value, f) => {
      const size = module.lengthBytesUTF8(value) + 1;
      const pointer = module._malloc(size);
      module.stringToUTF8(value, pointer, size);
      try {
        return f(pointer);
      } finally {
        module._free(pointer);
      }
    };
    return {
      sync: (steps) => module._panel_sync(steps),
      frame: (wallSeconds) => module._panel_frame(wallSeconds),
      stoppedAtBounce: () => module._panel_stopped_at_bounce() === 1,
      step: () => module._panel_step(),
      steps: (count) => module._panel_steps(count),
      setRate: (steps, frames) => module._panel_set_rate(steps, frames),
      setRealTime: (on) => module._panel_set_real_time(on ? 1 : 0),
      setPauseAtBounce: (on) => module._panel_set_pause_at_bounce(on ? 1 : 0),
      readouts() {
        const p = module._panel_readouts() >> 3;
        const v = module.HEAPF64.slice(p, p + 22);
        return {
          vx: v[0], vy: v[1], omega: v[2], r_omega: v[3], height: v[4],
          horizontal: v[5], spin: v[6], vertical: v[7], grip: v[8],
          squeeze: v[9], total: v[10], along: v[11], across: v[12],
          phase: v[13], sim_clock: v[14], flight_dt: v[15], bounces: v[16],
          steps: v[17], keep_mode: v[18], ball_x: v[19], ball_y: v[20],
          ball_angle: v[21],
          speed: text(module._panel_speed_label()),
          keep: text(module._panel_keep_label()),
        };
      },
      takeOffs(from) {
        const out = [];
        const count = module._panel_take_off_count();
        for (let i = from; i < count; ++i) {
          const p = module._panel_take_off(i) >> 3;
          const v = module.HEAPF64.slice(p, p + 4);
          out.push({ bounce: v[0], sim_clock: v[1], vx: v[2], r_omega: v[3] });
        }
        return out;
      },
      follow: (shift) => module._panel_follow(shift),
      choose: (event) => withText(event, (p) => module._panel_choose(p)) === 1,
      relaunch: () => text(module._panel_relaunch()),
      menuEntry(event) {
        const out = module._malloc(8);
        try {
          withText(event, (p) => module._panel_menu_entry(p, out));
          return [module.HEAP32[out >> 2], module.HEAP32[(out >> 2) + 1]];
        } finally {
          module._free(out);
        }
      },
      link: () => text(module._panel_link()),
      command: () => text(module._panel_command()),
      start: () => module._panel_start(),
      // A link's notice ("" for a good link) and, if good, its run.
      readLink(fragment) {
        const notice = withText(fragment, (p) => text(module._panel_read_link(p)));
        if (notice !== "") return { notice };
        const events = [];
        const count = module._panel_link_event_count();
        for (let i = 0; i < count; ++i) events.push(text(module._panel_link_event(i)));
        return { notice, steps: module._panel_link_steps(), events };
      },
      events() {
        const out = [];
        const count = module._panel_event_count();
        for (let i = 0; i < count; ++i) out.push(text(module._panel_event(i)));
        return out;
      },
      csv() {
        module.csvPieces = [];
        const complete = module._panel_write_csv() === 1;
        const pieces = module.csvPieces;
        module.csvPieces = [];
        return { pieces, complete };
      },
    };
  }

  const stepOf = (event) => Number(/^@(\d+):/.exec(event)[1]);

  // The panel's markup; every text is set as text, never as markup.
  function buildPanel() {
    const button = (id, label, key) =>
      element("button", { type: "button", id, "data-key": key,
                          title: `${label} (key ${key.toUpperCase()} while the panel has the focus)` },
              [label, element("kbd", { text: key.toUpperCase() })]);
    const check = (id, label, key) =>
      element("label", { class: "check", title: `key ${key.toUpperCase()} while the panel has the focus` }, [
        element("input", { type: "checkbox", id, "data-key": key }),
        " " + label + " ", element("kbd", { text: key.toUpperCase() })]);
    const pace = element("select", { id: "panel-pace", "data-key": "m",
                                     "aria-label": "pace of the steps" });
    for (const p of paces) pace.append(element("option", { value: p.id, text: p.label }));

    const readout = (name, label, unit) =>
      element("div", { class: "row" }, [
        element("span", { class: "name", text: label }),
        element("span", { class: "value", "data-readout": name, text: "" }),
        element("span", { class: "unit", text: unit })]);
    const energy = (name, label, formula) =>
      element("div", { class: "row energy" }, [
        element("span", { class: "name", text: label, title: formula }),
        element("span", { class: "value", "data-readout": name, text: "" }),
        element("span", { class: "unit", text: "J/kg" }),
        element("span", { class: "bar" }, [element("span", { "data-bar": name })])]);
    const chart = (id, title) =>
      element("figure", { class: "chart" }, [
        element("figcaption", { text: title }), element("div", { id })]);

    return element("aside", { id: "panel", "aria-label": "Lesson" }, [
      element("p", { id: "panel-notice", role: "status", hidden: "" }),
      element("div", { class: "column" }, [
      element("section", { class: "controls", "aria-label": "Controls" }, [
        button("panel-run", "Run", "p"), button("panel-step", "Step", "s"),
        button("panel-relaunch", "Relaunch", "r"),
        button("panel-fullscreen", "Full screen", "f"),
        element("label", { class: "pace" }, ["Pace ", pace, " ",
                                             element("kbd", { text: "M" })]),
        check("panel-bounce", "pause at each bounce", "b"),
        check("panel-follow", "keep the ball in view", "k")]),
      element("section", { class: "values", "aria-label": "Live values" }, [
        readout("vx", "vx", "m/s"), readout("vy", "vy", "m/s"),
        readout("omega", "\u03c9", "rad/s"), readout("r_omega", "R\u00b7\u03c9", "m/s"),
        element("h2", { text: "Energy per unit mass" }),
        element("p", { class: "note",
                       text: "grip and squeeze: held by the floor's springs during a contact" }),
        energy("horizontal", "horizontal", "\u00bd vx\u00b2"),
        energy("spin", "spin", "\u00bd (I/m) \u03c9\u00b2, I = 0.4 m R\u00b2"),
        energy("grip", "grip", "the floor's shear spring along it"),
        energy("vertical", "vertical", "\u00bd vy\u00b2 + g\u00b7y"),
        energy("squeeze", "squeeze", "the floor's spring across it"),
        energy("total", "sum", "all five"),
        element("div", { class: "facts" }, [
          readout("bounces", "bounces", ""), readout("phase", "phase", ""),
          readout("sim_clock", "clock", "s"), readout("steps", "step", ""),
          readout("speed", "speed", ""), readout("keep", "keep", "")])])]),
      element("div", { class: "column" }, [
      element("section", { class: "charts", "aria-label": "Charts" }, [
        chart("panel-chart-path", "Path of the ball: height against x (m)"),
        chart("panel-chart-x", "x (m) against time (s)"),
        chart("panel-chart-takeoff", "vx and R\u00b7\u03c9 (m/s) at each take-off"),
        chart("panel-chart-energy", "Energies (J/kg) against time (s)")]),
      element("section", { class: "share", "aria-label": "Save and share" }, [
        button("panel-csv", "Download CSV", "d"),
        button("panel-copy", "Copy link", "l"),
        element("p", { class: "label", text: "The same run from the trace tool:" }),
        element("code", { id: "panel-command" }),
        element("input", { id: "panel-link", type: "text", readonly: "",
                           "aria-label": "link to this run" })])]),
    ]);
  }

  // The four charts, drawn by uPlot from the panel's samples of the run.
  class Charts {
    constructor(root, width) {
      this.samples = { t: [], x: [], y: [], horizontal: [], spin: [], grip: [],
                       vertical: [], squeeze: [], total: [] };
      this.stride = 1;  // frames per sample; doubles each time the samples are halved
      this.skipped = 0;
      this.takeOffs = { bounce: [], vx: [], r_omega: [] };
      this.dirty = true;
      this.lastDraw = 0;
      const size = { width, height: 150 };
      const axis = (label, extra = {}) =>
        ({ label, stroke: "#ddd", grid: { stroke: "#444" }, ticks: { stroke: "#666" },
           labelSize: 22, size: 46, ...extra });
      const common = { ...size, legend: { show: false }, cursor: { show: false } };
      this.path = new uPlot({
        ...common, mode: 2,
        scales: { x: { time: false }, y: {} },
        axes: [axis("x (m)"), axis("height (m)")],
        series: [{}, { label: "path", stroke: "#ff8000", width: 2,
                       paths: uPlot.paths.linear(), points: { show: false },
                       facets: [{ scale: "x", auto: true }, { scale: "y", auto: true }] }],
      }, [null, [[], []]], root.querySelector("#panel-chart-path"));
      this.x = new uPlot({
        ...common, scales: { x: { time: false } },
        axes: [axis("t (s)"), axis("x (m)")],
        series: [{}, { label: "x", stroke: "#ff8000", width: 2 }],
      }, [[], []], root.querySelector("#panel-chart-x"));
      this.takeOff = new uPlot({
        ...common,
        scales: { x: { time: false, auto: false, min: -0.5, max: 4.5 } },
        axes: [axis("take-off (0: launch)"), axis("m/s")],
        series: [{}, { label: "vx", stroke: "#40c0ff", width: 2, points: { size: 7 } },
                 { label: "R\u00b7\u03c9", stroke: "#ff60a0", width: 2, points: { size: 7 } }],
      }, [[], [], []], root.querySelector("#panel-chart-takeoff"));
      this.energy = new uPlot({
        ...common, scales: { x: { time: false }, along: {}, across: {} },
        axes: [axis("t (s)"), axis("along", { scale: "along" }),
               axis("across", { scale: "across", side: 1, grid: { show: false } })],
        series: [{},
                 { label: "horizontal", stroke: "#40c0ff", scale: "along", width: 2 },
                 { label: "spin", stroke: "#ff60a0", scale: "along", width: 2 },
                 { label: "grip", stroke: "#a0ff60", scale: "along", width: 1 },
                 { label: "vertical", stroke: "#ffd040", scale: "across", width: 2 },
                 { label: "squeeze", stroke: "#c080ff", scale: "across", width: 1 },
                 { label: "sum", stroke: "#ffffff", scale: "across", width: 1, dash: [4, 4] }],
      }, [[], [], [], [], [], [], []], root.querySelector("#panel-chart-energy"));
    }

    reset() {
      for (const key of Object.keys(this.samples)) this.samples[key] = [];
      for (const key of Object.keys(this.takeOffs)) this.takeOffs[key] = [];
      this.stride = 1;
      this.skipped = 0;
      this.dirty = true;
    }

    add(r) {
      if (++this.skipped < this.stride) return;
      this.skipped = 0;
      const s = this.samples;
      s.t.push(r.sim_clock); s.x.push(r.ball_x); s.y.push(r.ball_y);
      for (const key of ["horizontal", "spin", "grip", "vertical", "squeeze", "total"]) {
        s[key].push(r[key]);
      }
      if (s.t.length > maxChartPoints) {
        for (const key of Object.keys(s)) s[key] = s[key].filter((_, i) => i % 2 === 0);
        this.stride *= 2;
      }
      this.dirty = true;
    }

    addTakeOffs(list) {
      for (const t of list) {
        this.takeOffs.bounce.push(this.takeOffs.bounce.length);
        this.takeOffs.vx.push(t.vx);
        this.takeOffs.r_omega.push(t.r_omega);
      }
      if (list.length > 0) this.dirty = true;
    }

    draw(now, force = false) {
      if (!this.dirty || (!force && now - this.lastDraw < chartInterval)) return;
      const s = this.samples;
      this.path.setData([null, [s.x.slice(), s.y.slice()]]);
      this.x.setData([s.t.slice(), s.x.slice()]);
      const o = this.takeOffs;
      this.takeOff.setData([o.bounce.slice(), o.vx.slice(), o.r_omega.slice()]);
      this.takeOff.setScale("x", { min: -0.5, max: Math.max(o.bounce.length - 1, 4) + 0.5 });
      this.energy.setData([s.t.slice(), s.horizontal.slice(), s.spin.slice(),
                           s.grip.slice(), s.vertical.slice(), s.squeeze.slice(),
                           s.total.slice()]);
      this.dirty = false;
      this.lastDraw = now;
    }

    counts() {
      return { samples: this.samples.t.length, takeOffs: this.takeOffs.bounce.length };
    }
  }

  async function main() {
    const lesson = wrapLesson(await createQuindarvexPanelModule());
    while (window.quindarvex === undefined) {
      await new Promise((resolve) => setTimeout(resolve, 5));
    }
    const page = window.quindarvex;
    await page.ready;

    const root = buildPanel();
    const program = document.getElementById("program");
    program.classList.add("with-panel");
    program.append(root);
    const $ = (id) => root.querySelector("#" + id);
    const readoutFields = {};
    for (const e of root.querySelectorAll("[data-readout]")) readoutFields[e.dataset.readout] = e;
    const bars = {};
    for (const e of root.querySelectorAll("[data-bar]")) bars[e.dataset.bar] = e;
    const charts = new Charts(root, 500);

    let held = false;             // paused from the panel
    let pageOnlySteps = null;     // the next frame's steps, already in the run
    let lastRunningFrame = null;  // performance.now() of the last running frame
    let stopNow = false;          // the run stopped at an impact
    let follow = false;
    let shift = 0;
    let takeOffsSeen = 0;
    let lastSampled = -1;    // the step of the charts' last sample
    let lostStep = false;

    function notice(text) {
      const p = $("panel-notice");
      p.textContent = text;
      p.hidden = text === "";
    }

    page.setStepPolicy((requested) => {
      let steps;
      if (requested !== 2) {
        // Someone set the page's steps per frame (a test, a benchmark):
        // that many, whatever the pace.
        lesson.steps(requested);
        steps = requested;
      } else if (pageOnlySteps !== null) {
        steps = pageOnlySteps;
        pageOnlySteps = null;
      } else {
        const running = page.state().running;
        if (running) held = false;
        if (held) {
          steps = 0;
        } else {
          const now = performance.now();
          const wall = running && lastRunningFrame !== null
                           ? (now - lastRunningFrame) / 1000 : 0;
          lastRunningFrame = running ? now : null;
          steps = lesson.frame(wall);
          if (lesson.stoppedAtBounce()) stopNow = true;
        }
      }
      if (follow) {
        shift = lesson.follow(shift);
        page.setCameraOffsetX(shift);
      }
      return steps;
    });

    // A frame drawn now without a step: the camera or the text changed.
    function redraw() {
      pageOnlySteps = 0;
      page.debug.frame();
    }

    function hold() {
      held = true;
      lastRunningFrame = null;
      page.setRunning(false);
    }

    function show(r, state) {
      const set = (name, text) => {
        if (readoutFields[name].textContent !== text) readoutFields[name].textContent = text;
      };
      set("vx", fixed(r.vx, 3));
      set("vy", fixed(r.vy, 3));
      set("omega", fixed(r.omega, 2));
      set("r_omega", fixed(r.r_omega, 3));
      for (const name of ["horizontal", "spin", "grip", "vertical", "squeeze", "total"]) {
        set(name, fixed(r[name], 3));
      }
      const share = (value, whole) =>
        whole > 0 ? Math.max(0, Math.min(1, value / whole)) : 0;
      const widths = {
        horizontal: share(r.horizontal, r.along), spin: share(r.spin, r.along),
        grip: share(r.grip, r.along), vertical: share(r.vertical, r.across),
        squeeze: share(r.squeeze, r.across), total: r.total > 0 ? 1 : 0,
      };
      for (const [name, width] of Object.entries(widths)) {
        bars[name].style.width = (100 * width).toFixed(1) + "%";
      }
      set("bounces", String(r.bounces));
      set("phase", r.phase === 2 ? "contact" : "flight");
      set("sim_clock", fixed(r.sim_clock, 4));
      set("steps", String(r.steps));
      set("speed", `${r.speed} (\u0394t ${Number(r.flight_dt.toPrecision(6))} s)`);
      set("keep", r.keep);
      $("panel-run").firstChild.textContent = state.running ? "Pause" : "Run";
      const command = lesson.command();
      if ($("panel-command").textContent !== command) $("panel-command").textContent = command;
    }

    // The panel's run and the page's must agree after every frame.
    function checkStep(state, r) {
      if (lostStep) return;
      if (state.steps !== r.steps || state.sim_clock !== r.sim_clock ||
          state.ball_x !== r.ball_x || state.ball_y !== r.ball_y) {
        lostStep = true;
        notice(`The panel lost step with the page at step ${state.steps}; reload the page.`);
      }
    }

    function update(state) {
      const r = lesson.readouts();
      checkStep(state, r);
      show(r, state);
      // One sample a frame that took steps.
      if (r.steps !== lastSampled) {
        lastSampled = r.steps;
        charts.add(r);
      }
      const fresh = lesson.takeOffs(takeOffsSeen);
      takeOffsSeen += fresh.length;
      charts.addTakeOffs(fresh);
      charts.draw(performance.now());
    }

    page.onFrame((state) => {
      if (stopNow) {
        stopNow = false;
        hold();
        state = page.state();
      }
      update(state);
    });

    page.onChoice((event) => {
      if (!lesson.choose(event)) {
        lostStep = true;
        notice(`The panel could not follow the choice ${event}; reload the page.`);
      }
      update(page.state());
    });

    // A link's run replayed, the panel's and the page's together from their
    // start: every choice before its step, the charts sampled on the way,
    // the last frame of one or two steps drawn, as the page drew it.
    function replay(steps, events) {
      const core = page.module;
      lesson.start();
      core._web_start();
      charts.reset();
      takeOffsSeen = 0;
      lastSampled = -1;
      const stride = Math.max(1, Math.ceil(steps / maxChartPoints));
      let done = 0;
      const advance = (to) => {
        while (done < to) {
          const k = Math.min(to - done, stride - (done % stride));
          lesson.steps(k);
          core._web_next_frame(k);
          done += k;
          if (done % stride === 0) charts.add(lesson.readouts());
        }
      };
      const choose = (event) => {
        lesson.choose(event);
        const [menu, value] = lesson.menuEntry(event);
        core._web_choose(menu, value);
      };
      const inRun = events.filter((e) => stepOf(e) <= steps);
      const lastChoice = inRun.length > 0 ? stepOf(inRun[inRun.length - 1]) : 0;
      const lastFrame = steps === 0 ? 0 : (lastChoice === steps ? 1 : Math.min(2, steps));
      const upTo = steps - lastFrame;
      let next = 0;
      for (; next < events.length && stepOf(events[next]) <= upTo + 1; ++next) {
        advance(stepOf(events[next]) - 1);
        choose(events[next]);
      }
      advance(upTo);
      held = true;
      lesson.steps(lastFrame);
      pageOnlySteps = lastFrame;
      page.debug.frame();
      // Choices made after the last step, the ball still where it was.
      if (next < events.length) {
        for (; next < events.length; ++next) choose(events[next]);
        redraw();
      }
    }

    // The controls. Once the program has ended, only the run's CSV and link
    // are left to take.
    const ended = () => page.state().ended;
    const actions = {
      run() {
        if (ended()) return;
        if (page.state().running) {
          hold();
        } else {
          held = false;
          lastRunningFrame = null;
          page.setRunning(true);
        }
        update(page.state());
      },
      step() {
        if (ended()) return;
        if (page.state().running) hold();
        held = true;
        lesson.step();
        pageOnlySteps = 1;
        page.debug.frame();
      },
      relaunch() {
        if (ended()) return;
        const event = lesson.relaunch();
        const [menu, value] = lesson.menuEntry(event);
        page.module._web_choose(menu, value);
        if (page.state().running) update(page.state());
        else page.debug.frame();  // as the end of a menu choice redraws
      },
      fullscreen() {
        if (document.fullscreenElement) document.exitFullscreen();
        else document.documentElement.requestFullscreen().catch(() => {});
      },
      pace(id) {
        const p = paces.find((q) => q.id === id) || paces[0];
        $("panel-pace").value = p.id;
        lesson.setRealTime(Boolean(p.real));
        if (!p.real) lesson.setRate(p.steps, p.frames);
        lastRunningFrame = null;
      },
      nextPace() {
        const i = paces.findIndex((q) => q.id === $("panel-pace").value);
        actions.pace(paces[(i + 1) % paces.length].id);
      },
      bounce(on) {
        $("panel-bounce").checked = on;
        lesson.setPauseAtBounce(on);
      },
      follow(on) {
        $("panel-follow").checked = on;
        follow = on;
        shift = 0;
        page.setCameraOffsetX(0);
        if (!page.state().running) redraw();
      },
      csv() {
        const { pieces, complete } = lesson.csv();
        if (!complete) notice("The CSV could not be written whole.");
        const url = URL.createObjectURL(new Blob(pieces, { type: "text/csv" }));
        const a = element("a", { href: url, download: "quindarvex-run.csv", hidden: "" });
        document.body.append(a);
        a.click();
        a.remove();
        setTimeout(() => URL.revokeObjectURL(url), 60000);
      },
      copy() {
        const steps = lesson.readouts().steps;
        if (steps > maxLinkSteps) {
          notice(`This run is longer than a link replays (${maxLinkSteps} steps); download its CSV instead.`);
          return;
        }
        const fragment = lesson.link();
        if (fragment.length > maxLinkLength) {
          notice(`This run has too many choices for a link (over ${maxLinkLength} characters).`);
          return;
        }
        history.replaceState(null, "", "#" + fragment);
        const link = location.href;
        const field = $("panel-link");
        field.value = link;
        const copied = navigator.clipboard && window.isSecureContext
                           ? navigator.clipboard.writeText(link) : Promise.reject();
        copied.then(() => notice("Link copied; it is also in the address bar."),
                    () => {
                      field.select();
                      notice("The link is in the address bar and selected below: copy it from there.");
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
    document.addEventListener("fullscreenchange", () => {
      const full = Boolean(document.fullscreenElement);
      program.classList.toggle("fullscreen", full);
      $("panel-fullscreen").firstChild.textContent = full ? "Leave full screen" : "Full screen";
    });

    // Shortcuts, only while the focus is in the panel: on the canvas every
    // key but Escape is the animation's.
    const shortcuts = {
      p: () => actions.run(), s: () => actions.step(), r: () => actions.relaunch(),
      f: () => actions.fullscreen(), m: () => actions.nextPace(),
      b: () => actions.bounce(!$("panel-bounce").checked),
      k: () => actions.follow(!$("panel-follow").checked),
      d: () => actions.csv(), l: () => actions.copy(),
    };
    root.addEventListener("keydown", (event) => {
      if (event.ctrlKey || event.metaKey || event.altKey) return;
      const action = shortcuts[event.key.toLowerCase()];
      if (!action || page.state().ended) return;
      event.preventDefault();
      action();
    });

    // The run so far: the page's first frames, or a link's run.
    const fragment = location.hash.slice(1);
    let linkNotice = "";
    lesson.sync(page.state().steps);
    if (fragment !== "") {
      const link = fragment.length > maxLinkLength
                       ? { notice: `link longer than ${maxLinkLength} characters` }
                       : lesson.readLink(fragment);
      linkNotice = link.notice;
      if (linkNotice === "") {
        replay(link.steps, link.events);
      } else {
        notice(`This link was not opened: ${linkNotice}. The run starts from the beginning.`);
      }
    }
    update(page.state());
    charts.draw(performance.now(), true);

    window.quindarvexPanel = {
      readouts: () => lesson.readouts(),
      events: () => lesson.events(),
      command: () => lesson.command(),
      link: () => lesson.link(),
      linkNotice,
      held: () => held,
      charts: () => charts.counts(),
      drawCharts: () => charts.draw(performance.now(), true),
    };
  }

  main().catch((error) => {
    const p = document.getElementById("panel-notice");
    if (p) {
      p.textContent = "The panel could not start: " + error.message;
      p.hidden = false;
    }
    throw error;
  });
})();
