// The teaching panel's four charts, drawn by uPlot from samples of the run:
// the ball's path, x against time, vx and R·ω at each take-off, and the
// energies against time.

// uPlot is started on its own (see ../libraries.js): null if it threw as
// it started, which leaves the charts to fail where they are made.
import uPlot from "uplot";
import * as quindarvexDom from "./dom.js";
import * as quindarvexLibraries from "../libraries.js";
import * as quindarvexText from "./text.js";

  const { t, tx, tick, number: fixed } = quindarvexText;
  const { createMarkup, write } = quindarvexDom;
  const maxChartPoints = 1500;
  // ms between chart redraws: a pace the eye follows, and no faster, since
  // each redraw paints four canvases.
  const chartInterval = 250;

  // One colour per figure, the same in the charts and in the panel's
  // energy bars; vx and R·ω take those of their energies.
  const colours = {
    horizontal: "#40c0ff", spin: "#ff60a0", grip: "#a0ff60",
    vertical: "#ffd040", squeeze: "#c080ff", total: "#ffffff",
    vx: "#40c0ff", r_omega: "#ff60a0", path: "#ff8000", x: "#ff8000",
  };

  // A scale's range from its data: uPlot's padded range, widened around
  // the middle to at least a hundredth of the data's size (and at least
  // 0.01 around zero), so that a figure that holds still, or is zero, still
  // gets an axis with several readable ticks.
  /** @returns {[number, number]} */
  function readableRange(u, min, max) {
    if (min === null || max === null || !Number.isFinite(min) ||
        !Number.isFinite(max)) {
      return [0, 1];
    }
    const least = Math.max(Math.max(Math.abs(min), Math.abs(max)) * 0.01, 0.01);
    if (max - min < least) {
      const middle = (min + max) / 2;
      [min, max] = [middle - least, middle + least];
    }
    return uPlot.rangeNum(min, max, 0.1, true);
  }

  // The colours of a chart: on the screen, light on the panel's dark
  // ground; in its picture, dark on white paper. Each series keeps its own
  // colour but the white ones (the sum, the step shown, the cursor), which
  // take the ground's opposite, `ink`.
  const screen = { ground: null, ink: "#ffffff", text: "#ddd", grid: "#444", ticks: "#666" };
  const paper = { ground: "#ffffff", ink: "#000000", text: "#222", grid: "#ccc", ticks: "#999" };
  const inked = (palette, colour) => (colour === "#ffffff" ? palette.ink : colour);

  // `text` parted at its spaces into lines no wider than `width` in the
  // font of `ctx` (a word wider than that has a line of its own).
  function wrapped(ctx, text, width) {
    const lines = [];
    for (const word of text.split(" ")) {
      const last = lines.length - 1;
      if (last >= 0 && ctx.measureText(lines[last] + " " + word).width <= width) {
        lines[last] += " " + word;
      } else {
        lines.push(word);
      }
    }
    return lines;
  }

  // A chart's picture for a report, on white: its title, the chart drawn
  // in the paper's colours (`plot`) and its legend below it, one swatch in
  // each series' colour and its label (`labels`, one a series), in as many
  // rows as the picture's width takes.
  function chartPicture(title, plot, labels) {
    const source = plot.ctx.canvas;
    const scale = source.width / plot.width;
    const margin = 8 * scale;
    const lineHeight = 22 * scale;
    const swatch = { width: 18 * scale, height: 6 * scale, gap: 6 * scale };
    const entryGap = 18 * scale;
    const font = `${Math.round(16 * scale)}px sans-serif`;
    const picture = document.createElement("canvas");
    picture.width = source.width;
    let ctx = picture.getContext("2d");
    ctx.font = font;
    const titleLines = wrapped(ctx, title, picture.width - 2 * margin);
    // Each entry at its row and its x: a row is full when the next entry
    // would pass the right margin.
    const entries = [];
    let row = 0;
    let x = margin;
    plot.series.slice(1).forEach((s, i) => {
      const width = swatch.width + swatch.gap + ctx.measureText(labels[i]).width;
      if (x > margin && x + width > picture.width - margin) {
        row += 1;
        x = margin;
      }
      const colour = typeof s.stroke === "function" ? s.stroke(plot, i + 1) : s.stroke;
      entries.push({ colour, label: labels[i], row, x });
      x += width + entryGap;
    });
    const top = titleLines.length * lineHeight + margin;
    const bottom = (row + 1) * lineHeight + margin;
    picture.height = source.height + top + bottom;
    ctx = picture.getContext("2d");  // its state reset by the new size
    ctx.fillStyle = paper.ground;
    ctx.fillRect(0, 0, picture.width, picture.height);
    ctx.drawImage(source, 0, top);
    ctx.font = font;
    ctx.textBaseline = "middle";
    ctx.fillStyle = paper.text;
    titleLines.forEach((line, i) => ctx.fillText(line, margin, margin / 2 + (i + 0.5) * lineHeight));
    for (const e of entries) {
      const y = top + source.height + (e.row + 0.5) * lineHeight;
      ctx.fillStyle = e.colour;
      ctx.fillRect(e.x, y - swatch.height / 2, swatch.width, swatch.height);
      ctx.fillStyle = paper.text;
      ctx.fillText(e.label, e.x + swatch.width + swatch.gap, y);
    }
    return picture;
  }

  // The real ball beside the ideal one (real.js): its path in the path
  // chart, green as the canvas draws it, sampled with the ball's own
  // samples, a gap where none runs; its real record's x and height (m).
  const realPath = (label, facets) =>
    ({ label, stroke: "rgba(89, 230, 115, 0.9)", width: 2, paths: uPlot.paths.linear(),
       points: { show: false }, facets });
  function addRealSample(samples, real) {
    const running = real !== null && real.running === 1;
    samples.realX.push(running ? real.x : null);
    samples.realY.push(running ? real.height : null);
  }

  // The four charts, drawn by uPlot from the panel's samples of the run.
  // A launch from the starting point (a menu choice or a relaunch) starts
  // them afresh: what they show is the run since the last launch, and the
  // take-off chart begins with the launch in force, numbering the bounces
  // from it.
  // `places` are the elements of the charts by name, `captions` their
  // captions; the legends, titles and buttons that the charts add are
  // written in the language in force by `render`.
  class Charts {
    constructor(places, captions, width) {
      this.markup = createMarkup();
      this.language = null;
      // Each chart's legends' keys, for its picture.
      this.legends = {};
      this.samples = { t: [], x: [], y: [], horizontal: [], spin: [], grip: [],
                       vertical: [], squeeze: [], total: [], realX: [], realY: [] };
      this.stride = 1;  // frames per sample; doubles each time the samples are halved
      this.skipped = 0;
      this.takeOffs = { bounce: [], vx: [], r_omega: [] };
      this.takeOffClocks = [];
      this.dirty = true;
      this.lastDraw = 0;
      this.pending = 0;  // the timer of a draw that waits
      const size = { width, height: 170 };
      // An axis's label and ticks, in the language in force when drawn.
      const axis = (palette, key, extra = {}) =>
        ({ label: () => t(key), values: (u, splits) => splits.map((v) => (v == null ? "" : tick(v))),
           stroke: palette.text, grid: { stroke: palette.grid }, ticks: { stroke: palette.ticks },
           labelSize: 22, size: 60, space: 24, ...extra });
      // On the screen, uPlot's legend below each chart, its labels in the
      // language in force; a picture draws its own.
      const legend = (palette, key) =>
        (palette === screen ? this.markup.element("span", { text: tx(key) }) : t(key));
      const line = (palette, key, extra = {}) =>
        ({ label: legend(palette, "charts." + key), stroke: inked(palette, colours[key]),
           width: 2, ...extra });
      const common = (palette) =>
        ({ ...size, legend: { show: palette === screen, live: false }, cursor: { show: false } });
      this.legends = {
        path: ["charts.path", "charts.pinned", "charts.shown", "charts.real"], x: ["charts.x"],
        takeOff: ["charts.vx", "charts.r_omega"],
        energy: ["horizontal", "spin", "grip", "vertical", "squeeze", "total"]
          .map((name) => "charts." + name),
      };
      this.pinned = { x: [], y: [] };
      this.cursor = null;  // the readouts of the step shown again
      // A vertical line at the time of the step shown again.
      const cursorLine = (palette) => (u) => {
        if (!this.cursor) return;
        const left = u.valToPos(this.cursor.sim_clock, "x", true);
        const ctx = u.ctx;
        ctx.save();
        ctx.strokeStyle = palette.ink;
        ctx.lineWidth = 1;
        ctx.setLineDash([]);
        ctx.beginPath();
        ctx.moveTo(left, u.bbox.top);
        ctx.lineTo(left, u.bbox.top + u.bbox.height);
        ctx.stroke();
        ctx.restore();
      };
      const facets = [{ scale: "x", auto: true }, { scale: "y", auto: true }];
      // Each chart's options in a palette's colours.
      this.options = {
        path: (palette) => ({
          ...common(palette), mode: 2,
          scales: { x: { time: false, range: readableRange }, y: { range: readableRange } },
          axes: [axis(palette, "charts.axis.x"), axis(palette, "charts.axis.height")],
          series: [{}, line(palette, "path", { paths: uPlot.paths.linear(),
                                               points: { show: false }, facets }),
                   { label: legend(palette, "charts.pinned"), stroke: "rgba(90, 190, 255, 0.8)",
                     width: 2, dash: [6, 4], paths: uPlot.paths.linear(),
                     points: { show: false }, facets },
                   { label: legend(palette, "charts.shown"), stroke: palette.ink, width: 0,
                     paths: () => null, points: { show: true, size: 9, fill: palette.ink },
                     facets },
                   realPath(legend(palette, "charts.real"), facets)],
        }),
        x: (palette) => ({
          ...common(palette), scales: { x: { time: false, range: readableRange },
                                        y: { range: readableRange } },
          axes: [axis(palette, "charts.axis.t"), axis(palette, "charts.axis.x")],
          hooks: { draw: [cursorLine(palette)] },
          series: [{ label: t("charts.axis.t") }, line(palette, "x")],
        }),
        takeOff: (palette) => ({
          ...common(palette),
          scales: { x: { time: false, auto: false, min: -0.5, max: 4.5 },
                    y: { range: readableRange } },
          axes: [axis(palette, "charts.axis.takeoff",
                      { space: 40, incrs: [1, 2, 5, 10, 20, 50, 100] }),
                 axis(palette, "charts.axis.velocity")],
          series: [{ label: t("charts.axis.takeoff") },
                   line(palette, "vx", { points: { size: 7 } }),
                   line(palette, "r_omega", { points: { size: 7 } })],
        }),
        energy: (palette) => ({
          ...common(palette), scales: { x: { time: false, range: readableRange },
                                        along: { range: readableRange },
                                        across: { range: readableRange } },
          axes: [axis(palette, "charts.axis.t"),
                 axis(palette, "charts.axis.along", { scale: "along" }),
                 axis(palette, "charts.axis.across",
                      { scale: "across", side: 1, grid: { show: false } })],
          hooks: { draw: [cursorLine(palette)] },
          series: [{ label: t("charts.axis.t") },
                   line(palette, "horizontal", { scale: "along" }),
                   line(palette, "spin", { scale: "along" }),
                   line(palette, "grip", { scale: "along", width: 1 }),
                   line(palette, "vertical", { scale: "across" }),
                   line(palette, "squeeze", { scale: "across", width: 1 }),
                   line(palette, "total", { scale: "across", width: 1, dash: [4, 4] })],
        }),
      };
      // Each chart's data before its first draw.
      this.empty = {
        path: [null, [[], []], [[], []], [[], []], [[], []]], x: [[], []], takeOff: [[], [], []],
        energy: [[], [], [], [], [], [], []],
      };
      this.plots = {};
      for (const name of Object.keys(this.options)) {
        this.plots[name] = new uPlot(this.options[name](screen),
                                     /** @type {any} */ (this.empty[name]), places[name]);
      }
      // Each chart's title, its caption's key; a button beside it saves
      // its picture.
      this.titles = {};
      for (const name of Object.keys(this.plots)) {
        const caption = captions[name];
        this.titles[name] = caption.key;
        const button = this.markup.element("button", {
          type: "button", class: "chart-png", "data-chart": name,
          title: tx("charts.png.title"), text: tx("charts.png") });
        button.addEventListener("click", () => this.savePng(name));
        caption.element.append(" ", button);
      }
    }

    // The legends and buttons in `language`; in another language than
    // before, the axes drawn again.
    render(language) {
      this.markup.render(language);
      if (this.language !== null && language !== this.language) {
        for (const plot of Object.values(this.plots)) plot.batch(() => plot.redraw(false, true));
      }
      this.language = language;
    }

    // Every series emptied.
    reset() {
      for (const key of Object.keys(this.samples)) this.samples[key] = [];
      for (const key of Object.keys(this.takeOffs)) this.takeOffs[key] = [];
      this.takeOffClocks = [];
      this.stride = 1;
      this.skipped = 0;
      this.dirty = true;
    }

    add(r, real = null) {
      if (++this.skipped < this.stride) return;
      this.skipped = 0;
      const s = this.samples;
      s.t.push(r.sim_clock); s.x.push(r.ball_x); s.y.push(r.ball_y);
      addRealSample(s, real);
      for (const key of ["horizontal", "spin", "grip", "vertical", "squeeze", "total"]) {
        s[key].push(r[key]);
      }
      if (s.t.length > maxChartPoints) {
        for (const key of Object.keys(s)) s[key] = s[key].filter((_, i) => i % 2 === 0);
        this.stride *= 2;
      }
      this.dirty = true;
    }

    // Take-offs in the order the run made them; bounce 0 is a launch from
    // the starting point, which starts the charts afresh.
    addTakeOffs(list) {
      for (const takeOff of list) {
        if (takeOff.bounce === 0) this.reset();
        this.takeOffs.bounce.push(takeOff.bounce);
        this.takeOffClocks.push(takeOff.sim_clock);
        this.takeOffs.vx.push(takeOff.vx);
        this.takeOffs.r_omega.push(takeOff.r_omega);
      }
      if (list.length > 0) this.dirty = true;
    }

    // Drawn at most every chartInterval: samples that come sooner wait for
    // a draw that follows, so that the last of them is always shown.
    draw(now, force = false) {
      if (!this.dirty) return;
      if (!force && now - this.lastDraw < chartInterval) {
        if (this.pending === 0) {
          this.pending = setTimeout(() => {
            this.pending = 0;
            this.draw(performance.now(), true);
          }, chartInterval - (now - this.lastDraw));
        }
        return;
      }
      clearTimeout(this.pending);
      this.pending = 0;
      const s = this.samples;
      const p = this.plots;
      const c = this.cursor;
      // Each chart drawn at once rather than at the end of the task, so
      // that its picture, taken next, shows what it was just given.
      p.path.batch(() => p.path.setData([null, [s.x.slice(), s.y.slice()],
                                         [this.pinned.x.slice(), this.pinned.y.slice()],
                                         c ? [[c.ball_x], [c.ball_y]] : [[], []],
                                         [s.realX.slice(), s.realY.slice()]]));
      p.x.batch(() => p.x.setData([s.t.slice(), s.x.slice()]));
      const o = this.takeOffs;
      const lastBounce = o.bounce.length > 0 ? o.bounce[o.bounce.length - 1] : 0;
      p.takeOff.batch(() => {
        p.takeOff.setData([o.bounce.slice(), o.vx.slice(), o.r_omega.slice()]);
        p.takeOff.setScale("x", { min: -0.5, max: Math.max(lastBounce, 4) + 0.5 });
      });
      p.energy.batch(() => p.energy.setData([s.t.slice(), s.horizontal.slice(), s.spin.slice(),
                                             s.grip.slice(), s.vertical.slice(),
                                             s.squeeze.slice(), s.total.slice()]));
      this.dirty = false;
      this.lastDraw = now;
    }

    // The run's path so far kept as the pinned run's, from its last launch
    // (at clock `launchClock`).
    pin(launchClock = -Infinity) {
      const s = this.samples;
      const from = s.t.findIndex((time) => time >= launchClock);
      const start = from < 0 ? s.t.length : from;
      this.pinned = { x: s.x.slice(start), y: s.y.slice(start) };
      this.dirty = true;
    }

    unpin() {
      this.pinned = { x: [], y: [] };
      this.dirty = true;
    }

    // The run went on from an earlier step, at clock `clock`: the samples
    // and take-offs after it go.
    trim(clock) {
      const s = this.samples;
      const keep = s.t.findIndex((time) => time > clock);
      if (keep >= 0) for (const key of Object.keys(s)) s[key].length = keep;
      const kept = this.takeOffClocks.findIndex((time) => time > clock);
      if (kept >= 0) {
        for (const key of Object.keys(this.takeOffs)) this.takeOffs[key].length = kept;
        this.takeOffClocks.length = kept;
      }
      this.dirty = true;
    }

    // The cursor at the step shown again (its readouts), or none.
    setCursor(r) {
      const same = (a, b) => (a === null && b === null) ||
        (a !== null && b !== null && a.steps === b.steps && a.sim_clock === b.sim_clock);
      if (same(this.cursor, r)) return;
      this.cursor = r;
      this.dirty = true;
    }

    // The chart as a PNG picture, with its title and legend: a canvas.
    // The chart is drawn again for it, off the page, in the paper's
    // colours, from the data and the bounce axis of the chart shown.
    picture(name) {
      this.draw(performance.now(), true);
      const shown = this.plots[name];
      const plot = new uPlot(this.options[name](paper), this.empty[name]);
      try {
        plot.batch(() => {
          plot.setData(shown.data);
          if (name === "takeOff") {
            plot.setScale("x", { min: shown.scales.x.min, max: shown.scales.x.max });
          }
        });
        return chartPicture(t(this.titles[name]), plot,
                            this.legends[name].map((key) => t(key)));
      } finally {
        plot.destroy();
      }
    }

    savePng(name) {
      this.picture(name).toBlob((blob) => {
        const url = URL.createObjectURL(blob);
        const a = document.createElement("a");
        a.href = url;
        a.download = `quindarvex-${name}.png`;
        a.hidden = true;
        document.body.append(a);
        a.click();
        a.remove();
        setTimeout(() => URL.revokeObjectURL(url), 60000);
      }, "image/png");
    }

    counts() {
      return { samples: this.samples.t.length, takeOffs: this.takeOffs.bounce.length };
    }

    // What the charts hold, for the tests: the take-offs, the first and
    // last sample's clock, the samples, and the points of the pinned run's
    // dashed path.
    contents() {
      const o = this.takeOffs;
      const s = this.samples;
      return {
        takeOffs: o.bounce.map((bounce, i) => ({ bounce, vx: o.vx[i], r_omega: o.r_omega[i] })),
        firstClock: s.t.length > 0 ? s.t[0] : null,
        lastClock: s.t.length > 0 ? s.t[s.t.length - 1] : null,
        samples: s.t.length,
        pinned: this.pinned.x.length,
      };
    }
  }

  // ms between the charts' texts while the run goes on.
  const toldInterval = 500;
  const chartWidth = 500;
  const chartList = [
    { name: "path", id: "panel-chart-path", title: "charts.path.title" },
    { name: "x", id: "panel-chart-x", title: "charts.x.title" },
    { name: "takeOff", id: "panel-chart-takeoff", title: "charts.takeoff.title" },
    { name: "energy", id: "panel-chart-energy", title: "charts.energy.title" },
  ];

  // The charts' section over `core`: the four charts fed from the run, and
  // their texts. The charts rest on a library: where they cannot start, or
  // later fail, the rest of the panel goes on without them, and
  // `report(what, why)` says what is missing.
  function createChartSection(core, report) {
    const markup = createMarkup();
    const { element } = markup;
    const places = {};
    const captions = {};
    const texts = {};
    // A chart's picture is left to the eye; its text says what it plots
    // and its latest values.
    const figure = ({ name, id, title }) => {
      places[name] = element("div", { id, "aria-hidden": "true" });
      const caption = element("figcaption", { id: id + "-caption" }, [tx(title)]);
      captions[name] = { element: caption, key: title };
      texts[name] = element("p", { id: id + "-text", class: "chart-text visually-hidden" });
      return element("figure", { class: "chart", "aria-labelledby": id + "-caption",
                                 "aria-describedby": id + "-text" },
                     [caption, places[name], texts[name]]);
    };
    const root = element("section", { class: "charts", "aria-label": tx("charts.label") },
                         chartList.map(figure));
    const charts = quindarvexLibraries.optional(
      "missing.charts", () => new Charts(places, captions, chartWidth), report);

    // What the charts were given: the take-offs seen, the last of them,
    // the step of the last sample.
    let takeOffsSeen = 0;
    let told = { count: 0, last: null };
    let lastSampled = -1;
    let lastStep = 0;
    // Take-offs `list` given to the charts.
    function give(list) {
      takeOffsSeen += list.length;
      if (list.length > 0) told = { count: told.count + list.length, last: list[list.length - 1] };
      charts.addTakeOffs(list);
    }

    // After a frame or a choice: the take-offs since the last look (a
    // launch starts the charts afresh, so they are taken before the sample
    // that follows them), one sample a frame that took steps (none for a
    // step shown again), the cursor at a step shown again. A run that went
    // on from an earlier step drops its later samples. Returns the fresh
    // take-offs, and whether the charts changed.
    function follow() {
      const tl = core.timeline();
      const r = core.readouts();
      if (tl.last_step < lastStep) {
        charts.trim(r.sim_clock);
        takeOffsSeen = core.takeOffs(0).length;
        lastSampled = -1;
      }
      lastStep = tl.last_step;
      const fresh = core.takeOffs(takeOffsSeen);
      give(fresh);
      const viewing = tl.step_shown < tl.last_step;
      const sampled = r.steps !== lastSampled && !viewing;
      if (sampled) {
        lastSampled = r.steps;
        charts.add(r, core.real());
      }
      charts.setCursor(viewing ? r : null);
      return { fresh, changed: fresh.length > 0 || sampled };
    }

    // A link's run replayed: the charts afresh, given its samples, each
    // after the take-offs before it, then the take-offs after the last.
    function replayed(samples) {
      charts.reset();
      takeOffsSeen = 0;
      told = { count: 0, last: null };
      for (const sample of samples) {
        give(core.takeOffs(takeOffsSeen).slice(0, sample.takeOffs - takeOffsSeen));
        charts.add(sample.readouts);
        lastSampled = sample.readouts.steps;
      }
      lastStep = core.timeline().last_step;
      return follow().fresh;
    }

    // The texts in the language in force, at most twice a second while the
    // run goes on (at once in another language), and only where the
    // figures are written; the charts drawn where they changed, at their
    // own pace.
    let toldAt = -Infinity;
    let toldIn = null;
    const t3 = (v) => fixed(v, 3).replace("-", "\u2212");
    function render({ engine, ui, figures, readouts: r, now, chartsChanged }) {
      markup.render(ui.language);
      charts.render(ui.language);
      if (chartsChanged) charts.draw(now);
      if (!figures || (engine.running && now - toldAt < toldInterval && ui.language === toldIn)) {
        return;
      }
      toldAt = now;
      toldIn = ui.language;
      const { count, last } = told;
      write(texts.path, "text", t("chartPath", { x: t3(r.ball_x), y: t3(r.ball_y) }));
      write(texts.x, "text", t("chartX", { x: t3(r.ball_x), t: fixed(r.sim_clock, 4) }));
      write(texts.takeOff, "text", last === null ? t("chartTakeOffNone")
        : t("chartTakeOff", { count, bounce: last.bounce,
                              vx: t3(last.vx), r_omega: t3(last.r_omega) }));
      write(texts.energy, "text", t("chartEnergy", {
        t: fixed(r.sim_clock, 4), horizontal: t3(r.horizontal), spin: t3(r.spin),
        grip: t3(r.grip), vertical: t3(r.vertical), squeeze: t3(r.squeeze),
        total: t3(r.total) }));
    }

    // Each chart at its own width where its column has room, smaller where
    // it has not (a phone's), so that none is cut off: fitted once the
    // section is in the page, so that no frame shows a chart wider than
    // its column, and again whenever the column changes.
    function fit() {
      for (const { name } of chartList) {
        const box = places[name].parentElement;
        const fitOne = () => {
          const room = box.clientWidth;
          write(places[name], "style.zoom", room > 0 && room < chartWidth
            ? String(room / chartWidth) : "");
        };
        fitOne();
        if (typeof ResizeObserver === "function") new ResizeObserver(fitOne).observe(box);
      }
    }

    return { root, charts, follow, replayed, render, fit };
  }

export { Charts, createChartSection, colours };
