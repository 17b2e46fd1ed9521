// The teaching panel's four charts, drawn by uPlot from samples of the run:
// the ball's path, x against time, vx and R·ω at each take-off, and the
// energies against time, each against the time since the launch in force.
// Each has a probe that reads its points by pointer, touch or keys, a text
// that says its shape, and a table of its latest points.

// uPlot is started on its own (see ../libraries.js): null if it threw as
// it started, which leaves the charts to fail where they are made.
import uPlot from "uplot";
import * as quindarvexDom from "./dom.js";
import * as quindarvexLibraries from "../libraries.js";
import { energyTexts } from "./steady.js";
import { toolbar as rove } from "./roving.js";
import * as quindarvexText from "./text.js";

  const { t, tx, tick, number: fixed } = quindarvexText;
  const { createMarkup, write } = quindarvexDom;
  const maxChartPoints = 1500;
  // A chart's size where its labels are 12 px high; it grows with its
  // labels, which take the font size that the page's style gives the
  // chart's box, no wider than the box.
  const baseFont = 12;
  const baseSize = { width: 500, height: 170 };
  // The charting library's own font family.
  const fontFamily = 'system-ui, -apple-system, "Segoe UI", Roboto, "Helvetica Neue", Arial, ' +
    '"Noto Sans", sans-serif, "Apple Color Emoji", "Segoe UI Emoji", "Segoe UI Symbol", ' +
    '"Noto Color Emoji"';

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

  const chartNames = ["path", "x", "takeOff", "energy"];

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
  const energyNames = ["horizontal", "spin", "grip", "vertical", "squeeze", "total"];

  // The four charts, drawn by uPlot from the panel's samples of the run.
  // A launch from the starting point (a menu choice or a relaunch) starts
  // them afresh: what they show is the run since the last launch, against
  // the time since it, and the take-off chart begins with the launch in
  // force, numbering the bounces from it. Each chart has a probe, the
  // index of the point that it reads, or none.
  // `places` are the elements of the charts by name, `captions` their
  // captions; the legends that the charts add are written in the language
  // in force by `render`.
  class Charts {
    constructor(places, captions) {
      this.places = places;
      this.language = null;
      // The energies that the model holds equal are kept as the panel
      // shows them, from the readouts' steady figures.
      this.samples = { clock: [], t: [], steps: [], x: [], y: [], horizontal: [], spin: [],
                       grip: [], vertical: [], squeeze: [], total: [], realX: [], realY: [] };
      this.stride = 1;  // frames per sample; doubles each time the samples are halved
      this.skipped = 0;
      this.launchClock = 0;  // s, the clock of the launch in force
      this.takeOffs = { bounce: [], t: [], vx: [], r_omega: [] };
      this.takeOffClocks = [];
      this.pinned = { x: [], y: [] };
      this.cursor = null;  // the readouts of the step shown again
      this.probes = { path: null, x: null, takeOff: null, energy: null };
      // The charts whose data changed since they were drawn, and those
      // whose probe alone moved.
      this.changed = new Set(chartNames);
      this.moved = new Set();
      this.pending = 0;  // the timer of a draw that waits
      this.unseen = new Set();  // the charts out of sight
      this.font = baseFont;  // px, the labels' size
      this.tall = 1;  // the plots' height as a part of their own
      // Each chart's legends' keys, for its picture.
      this.legends = {
        path: ["charts.path", "charts.pinned", "charts.shown"], x: ["charts.x"],
        takeOff: ["charts.vx", "charts.r_omega"],
        energy: energyNames.map((name) => "charts." + name),
      };
      // Each chart's title, its caption's key.
      this.titles = {};
      for (const name of chartNames) this.titles[name] = captions[name].key;
      // Each chart's data before its first draw.
      this.empty = {
        path: [null, [[], []], [[], []], [[], []], [[], []]], x: [[], []], takeOff: [[], [], []],
        energy: [[], [], [], [], [], [], []],
      };
      this.plots = {};
      this.build(() => baseSize.width);
    }

    // The chart's size at the labels' size in force.
    size(width) {
      return { width, height: Math.round(baseSize.height * this.tall * this.font / baseFont) };
    }

    // The charts made afresh at the labels' size in force, each as wide
    // as `widthOf(name)` says, drawn at their next draw.
    build(widthOf) {
      this.markup = createMarkup();
      for (const name of chartNames) {
        if (this.plots[name]) this.plots[name].destroy();
        const options = this.options(name, screen, this.size(widthOf(name)));
        this.plots[name] = new uPlot(options, /** @type {any} */ (this.empty[name]),
                                     this.places[name]);
        this.changed.add(name);
      }
      if (this.language !== null) this.markup.render(this.language);
    }

    // Chart `name`'s options in a palette's colours, at `size`.
    options(name, palette, size) {
      const scale = this.font / baseFont;
      const font = `${this.font}px ${fontFamily}`;
      // An axis's label and ticks, in the language in force when drawn.
      const axis = (key, extra = {}) =>
        ({ label: () => t(key), values: (u, splits) => splits.map((v) => (v == null ? "" : tick(v))),
           stroke: palette.text, grid: { stroke: palette.grid },
           ticks: { stroke: palette.ticks, size: 10 * scale },
           font, labelFont: "bold " + font, gap: 5 * scale,
           labelSize: 22 * scale, size: 60 * scale, space: 24 * scale, ...extra });
      // On the screen, uPlot's legend below each chart, its labels in the
      // language in force; a picture draws its own.
      const legend = (key) =>
        (palette === screen ? this.markup.element("span", { text: tx(key) }) : t(key));
      const line = (key, extra = {}) =>
        ({ label: legend("charts." + key), stroke: inked(palette, colours[key]),
           width: 2, ...extra });
      // The cursor at the step shown again, and on the screen the probe.
      const hooks = { draw: [...(name === "path" ? [] : [this.cursorLine(palette)]),
                             ...(palette === screen ? [this.probeMark(name)] : [])] };
      const common = { ...size, legend: { show: palette === screen, live: false },
                       cursor: { show: false }, hooks };
      const facets = [{ scale: "x", auto: true }, { scale: "y", auto: true }];
      const timed = { x: { time: false, range: readableRange } };
      switch (name) {
        case "path":
          return {
            ...common, mode: 2,
            scales: { ...timed, y: { range: readableRange } },
            axes: [axis("charts.axis.x"), axis("charts.axis.height")],
            series: [{}, line("path", { paths: uPlot.paths.linear(),
                                        points: { show: false }, facets }),
                     { label: legend("charts.pinned"), stroke: "rgba(90, 190, 255, 0.8)",
                       width: 2, dash: [6, 4], paths: uPlot.paths.linear(),
                       points: { show: false }, facets },
                     { label: legend("charts.shown"), stroke: palette.ink, width: 0,
                       paths: () => null, points: { show: true, size: 9, fill: palette.ink },
                       facets },
                     realPath(legend("charts.real"), facets)],
          };
        case "x":
          return {
            ...common, scales: { ...timed, y: { range: readableRange } },
            axes: [axis("charts.axis.t"), axis("charts.axis.x")],
            series: [{ label: t("charts.axis.t") }, line("x")],
          };
        case "takeOff":
          return {
            ...common,
            scales: { x: { time: false, auto: false, min: -0.5, max: 4.5 },
                      y: { range: readableRange } },
            axes: [axis("charts.axis.takeoff",
                        { space: 40 * scale, incrs: [1, 2, 5, 10, 20, 50, 100] }),
                   axis("charts.axis.velocity")],
            series: [{ label: t("charts.axis.takeoff") },
                     line("vx", { points: { size: 7 } }),
                     line("r_omega", { points: { size: 7 } })],
          };
        default:
          return {
            ...common, scales: { ...timed, along: { range: readableRange },
                                 across: { range: readableRange } },
            axes: [axis("charts.axis.t"),
                   axis("charts.axis.along", { scale: "along" }),
                   axis("charts.axis.across", { scale: "across", side: 1, grid: { show: false } })],
            series: [{ label: t("charts.axis.t") },
                     line("horizontal", { scale: "along" }),
                     line("spin", { scale: "along" }),
                     line("grip", { scale: "along", width: 1 }),
                     line("vertical", { scale: "across" }),
                     line("squeeze", { scale: "across", width: 1 }),
                     line("total", { scale: "across", width: 1, dash: [4, 4] })],
          };
      }
    }

    // A vertical line at the time of the step shown again.
    cursorLine(palette) {
      return (u) => {
        if (!this.cursor) return;
        const left = u.valToPos(this.cursor.sim_clock - this.launchClock, "x", true);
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
    }

    // Where chart `name`'s point `i` is drawn: the value along x at which
    // a time chart's probe draws its line (null for the path), and the
    // point of each series, [x, y, its scale].
    marks(name, i) {
      const s = this.samples;
      const o = this.takeOffs;
      if (name === "path") return { line: null, points: [[s.x[i], s.y[i], "y"]] };
      if (name === "x") return { line: s.t[i], points: [[s.t[i], s.x[i], "y"]] };
      if (name === "takeOff") {
        return { line: o.bounce[i],
                 points: [[o.bounce[i], o.vx[i], "y"], [o.bounce[i], o.r_omega[i], "y"]] };
      }
      return { line: s.t[i], points: energyNames.map((key, k) =>
        [s.t[i], s[key][i], k < 3 ? "along" : "across"]) };
    }

    // The probe of chart `name` drawn: a line at its time, a ring on each
    // of its series.
    probeMark(name) {
      return (u) => {
        const i = this.probes[name];
        if (i === null || i >= this.count(name)) return;
        const { line, points } = this.marks(name, i);
        const ratio = uPlot.pxRatio;
        const radius = 6 * ratio * this.font / baseFont;
        const ctx = u.ctx;
        ctx.save();
        ctx.strokeStyle = screen.ink;
        ctx.lineWidth = 2 * ratio;
        ctx.setLineDash([]);
        ctx.beginPath();
        if (line !== null) {
          const left = u.valToPos(line, "x", true);
          ctx.moveTo(left, u.bbox.top);
          ctx.lineTo(left, u.bbox.top + u.bbox.height);
        }
        for (const [x, y, scale] of points) {
          const left = u.valToPos(x, "x", true);
          const top = u.valToPos(y, scale, true);
          ctx.moveTo(left + radius, top);
          ctx.arc(left, top, radius, 0, 2 * Math.PI);
        }
        ctx.stroke();
        ctx.restore();
      };
    }

    // The legends in `language`; in another language than before, the
    // axes drawn again.
    render(language) {
      this.markup.render(language);
      if (this.language !== null && language !== this.language) {
        for (const plot of Object.values(this.plots)) plot.batch(() => plot.redraw(false, true));
      }
      this.language = language;
    }

    // The charts at labels of `font` px, each no wider than its box
    // (`rooms`, by chart, 0 where the box is not laid out) nor than its
    // size at that font. Returns the height of each.
    fit(font, rooms, tall) {
      const widthOf = (name) => {
        const full = Math.round(baseSize.width * font / baseFont);
        return rooms[name] > 0 ? Math.min(rooms[name], full) : full;
      };
      if (font !== this.font || tall !== this.tall) {
        this.font = font;
        this.tall = tall;
        this.build(widthOf);
      } else {
        for (const name of chartNames) {
          const size = this.size(widthOf(name));
          if (size.width !== this.plots[name].width) this.plots[name].setSize(size);
        }
      }
      return this.size(0).height;
    }

    // Every series emptied; every probe let go.
    reset() {
      for (const key of Object.keys(this.samples)) this.samples[key] = [];
      for (const key of Object.keys(this.takeOffs)) this.takeOffs[key] = [];
      this.takeOffClocks = [];
      this.stride = 1;
      this.skipped = 0;
      for (const name of chartNames) {
        this.probes[name] = null;
        this.changed.add(name);
      }
    }

    add(r, real = null) {
      if (++this.skipped < this.stride) return;
      this.skipped = 0;
      const s = this.samples;
      s.clock.push(r.sim_clock); s.t.push(r.sim_clock - this.launchClock);
      s.steps.push(r.steps); s.x.push(r.ball_x); s.y.push(r.ball_y);
      s.horizontal.push(r.steady_horizontal); s.spin.push(r.steady_spin);
      s.grip.push(r.grip); s.vertical.push(r.vertical); s.squeeze.push(r.squeeze);
      s.total.push(r.steady_total);
      addRealSample(s, real);
      if (s.t.length > maxChartPoints) {
        for (const key of Object.keys(s)) s[key] = s[key].filter((_, i) => i % 2 === 0);
        this.stride *= 2;
        // A probe on a sample that went reads the one before it.
        for (const name of ["path", "x", "energy"]) {
          if (this.probes[name] !== null) this.probes[name] = Math.floor(this.probes[name] / 2);
        }
      }
      for (const name of ["path", "x", "energy"]) this.changed.add(name);
    }

    // Take-offs in the order the run made them; bounce 0 is a launch from
    // the starting point, which starts the charts afresh, its clock at 0.
    addTakeOffs(list) {
      for (const takeOff of list) {
        if (takeOff.bounce === 0) {
          this.reset();
          this.launchClock = takeOff.sim_clock;
        }
        this.takeOffs.bounce.push(takeOff.bounce);
        this.takeOffs.t.push(takeOff.sim_clock - this.launchClock);
        this.takeOffClocks.push(takeOff.sim_clock);
        this.takeOffs.vx.push(takeOff.vx);
        this.takeOffs.r_omega.push(takeOff.r_omega);
      }
      if (list.length > 0) this.changed.add("takeOff");
    }

    // Each chart whose data or probe changed drawn again, at once rather
    // than at the end of the task, so that its picture, taken next, shows
    // what it was just given; one out of sight only when it comes into
    // view, or where `all`.
    draw(all = false) {
      const s = this.samples;
      const o = this.takeOffs;
      const c = this.cursor;
      const data = {
        path: () => [null, [s.x.slice(), s.y.slice()],
                     [this.pinned.x.slice(), this.pinned.y.slice()],
                     c ? [[c.ball_x], [c.ball_y]] : [[], []],
                     [s.realX.slice(), s.realY.slice()]],
        x: () => [s.t.slice(), s.x.slice()],
        takeOff: () => [o.bounce.slice(), o.vx.slice(), o.r_omega.slice()],
        energy: () => [s.t.slice(), ...energyNames.map((key) => s[key].slice())],
      };
      const due = (name) => all || !this.unseen.has(name);
      for (const name of this.moved) {
        if (due(name) && !this.changed.has(name)) this.plots[name].redraw(false, false);
      }
      for (const name of this.changed) {
        if (!due(name)) continue;
        const plot = this.plots[name];
        plot.batch(() => {
          plot.setData(/** @type {any} */ (data[name]()));
          if (name === "takeOff") {
            const last = o.bounce.length > 0 ? o.bounce[o.bounce.length - 1] : 0;
            plot.setScale("x", { min: -0.5, max: Math.max(last, 4) + 0.5 });
          }
        });
      }
      for (const name of chartNames) {
        if (due(name)) {
          this.changed.delete(name);
          this.moved.delete(name);
        }
      }
    }

    // Chart `name` in view (`seen`) or out of sight; in view again, drawn
    // if it changed meanwhile.
    setSeen(name, seen) {
      if (seen) this.unseen.delete(name);
      else this.unseen.add(name);
      if (seen) this.drawSoon();
    }

    // The charts that changed drawn in a task of their own, once the
    // frame has been laid out: a chart's canvas takes its font from the
    // page's style, which the frame's writes would have the browser
    // compute again at once.
    drawSoon() {
      if (this.pending !== 0 || (this.changed.size === 0 && this.moved.size === 0)) return;
      this.pending = setTimeout(() => {
        this.pending = 0;
        this.draw();
      }, 0);
    }

    // The run's path so far kept as the pinned run's, from its last launch
    // (at clock `launchClock`).
    pin(launchClock = -Infinity) {
      const s = this.samples;
      const from = s.clock.findIndex((time) => time >= launchClock);
      const start = from < 0 ? s.clock.length : from;
      this.pinned = { x: s.x.slice(start), y: s.y.slice(start) };
      this.changed.add("path");
    }

    unpin() {
      this.pinned = { x: [], y: [] };
      this.changed.add("path");
    }

    // The run went on from an earlier step, at clock `clock`, under the
    // launch at `launchClock`: the samples and take-offs after it go.
    trim(clock, launchClock) {
      const s = this.samples;
      const keep = s.clock.findIndex((time) => time > clock);
      if (keep >= 0) for (const key of Object.keys(s)) s[key].length = keep;
      const kept = this.takeOffClocks.findIndex((time) => time > clock);
      if (kept >= 0) {
        for (const key of Object.keys(this.takeOffs)) this.takeOffs[key].length = kept;
        this.takeOffClocks.length = kept;
      }
      this.launchClock = launchClock;
      for (const name of chartNames) {
        const count = this.count(name);
        if (this.probes[name] !== null) {
          this.probes[name] = count > 0 ? Math.min(this.probes[name], count - 1) : null;
        }
        this.changed.add(name);
      }
    }

    // The cursor at the step shown again (its readouts), or none.
    setCursor(r) {
      const same = (a, b) => (a === null && b === null) ||
        (a !== null && b !== null && a.steps === b.steps && a.sim_clock === b.sim_clock);
      if (same(this.cursor, r)) return;
      this.cursor = r;
      for (const name of ["path", "x", "energy"]) this.changed.add(name);
    }

    // The points of chart `name`: the take-offs, or the samples.
    count(name) {
      return name === "takeOff" ? this.takeOffs.bounce.length : this.samples.t.length;
    }

    // Chart `name`'s point `i`: a take-off's bounce, time since the launch,
    // vx and R·ω, or a sample's step, time, place and energies.
    point(name, i) {
      if (name === "takeOff") {
        const o = this.takeOffs;
        return { bounce: o.bounce[i], t: o.t[i], vx: o.vx[i], r_omega: o.r_omega[i] };
      }
      const s = this.samples;
      const p = { step: s.steps[i], t: s.t[i], x: s.x[i], y: s.y[i] };
      for (const key of energyNames) p[key] = s[key][i];
      return p;
    }

    // The latest `n` points of chart `name`, the newest last.
    latest(name, n) {
      const count = this.count(name);
      const list = [];
      for (let i = Math.max(0, count - n); i < count; ++i) list.push(this.point(name, i));
      return list;
    }

    // The shape of the run so far: the samples' extremes (each series'
    // least and most, and the highest point) and the take-offs.
    shape() {
      const s = this.samples;
      const range = (values) => {
        let least = Infinity;
        let most = -Infinity;
        for (const v of values) {
          if (v < least) least = v;
          if (v > most) most = v;
        }
        return [least, most];
      };
      const top = s.y.indexOf(range(s.y)[1]);
      const ranges = {};
      for (const key of ["x", "y", ...energyNames]) ranges[key] = range(s[key]);
      // The real ball's path where it ran beside, and its highest point.
      const realAt = s.realX.flatMap((x, i) => (x === null ? [] : [i]));
      const realY = realAt.map((i) => s.realY[i]);
      const realTop = realAt[realY.indexOf(range(realY)[1])];
      return {
        samples: s.t.length, span: s.t.length > 0 ? s.t[s.t.length - 1] : 0, ranges,
        top: top < 0 ? null : { t: s.t[top], x: s.x[top], y: s.y[top] },
        real: realAt.length === 0 ? null : {
          x: range(realAt.map((i) => s.realX[i])), y: range(realY),
          top: { x: s.realX[realTop], y: s.realY[realTop] } },
        takeOffs: this.latest("takeOff", this.count("takeOff")),
        vx: range(this.takeOffs.vx), r_omega: range(this.takeOffs.r_omega),
      };
    }

    // The point that chart `name`'s probe reads, or null.
    probe(name) {
      return this.probes[name];
    }

    // Chart `name`'s probe at point `i` (kept among its points), drawn
    // with the next draw.
    setProbe(name, i) {
      const count = this.count(name);
      if (count === 0) return;
      this.probes[name] = Math.max(0, Math.min(count - 1, i));
      this.moved.add(name);
    }

    // Chart `name`'s probe at its point nearest to where the pointer is,
    // at (`clientX`, `clientY`) in the window: a time chart's at the time
    // nearest to it, the path's at the point nearest to it on the screen.
    probeAt(name, clientX, clientY) {
      const count = this.count(name);
      if (count === 0) return;
      const u = this.plots[name];
      const box = u.over.getBoundingClientRect();
      if (box.width === 0 || box.height === 0) return;
      // Where the pointer is in the chart's own pixels, whatever the zoom.
      const left = (clientX - box.left) / box.width * u.bbox.width / uPlot.pxRatio;
      const top = (clientY - box.top) / box.height * u.bbox.height / uPlot.pxRatio;
      const s = this.samples;
      let best = 0;
      let bestDistance = Infinity;
      if (name === "path") {
        for (let i = 0; i < count; ++i) {
          const d = Math.hypot(u.valToPos(s.x[i], "x") - left, u.valToPos(s.y[i], "y") - top);
          if (d < bestDistance) [best, bestDistance] = [i, d];
        }
      } else {
        const at = u.posToVal(left, "x");
        const along = name === "takeOff" ? this.takeOffs.bounce : s.t;
        for (let i = 0; i < count; ++i) {
          const d = Math.abs(along[i] - at);
          if (d < bestDistance) [best, bestDistance] = [i, d];
        }
      }
      this.setProbe(name, best);
    }

    // Where chart `name`'s point `i` (of its first series) is drawn, in
    // the window's CSS px, for the tests.
    where(name, i) {
      const u = this.plots[name];
      const box = u.over.getBoundingClientRect();
      const [x, y, scale] = this.marks(name, i).points[0];
      const zoom = box.width / (u.bbox.width / uPlot.pxRatio);
      return { x: box.left + u.valToPos(x, "x") * zoom, y: box.top + u.valToPos(y, scale) * zoom };
    }

    // The chart as a PNG picture, with its title and legend: a canvas.
    // The chart is drawn again for it, off the page, in the paper's
    // colours, at its full size, from the data and the bounce axis of the
    // chart shown.
    picture(name) {
      this.draw(true);
      const shown = this.plots[name];
      const size = this.size(Math.round(baseSize.width * this.font / baseFont));
      const plot = new uPlot(this.options(name, paper, size), /** @type {any} */ (this.empty[name]));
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
    // last sample's clock, the samples and their steps, the points of the
    // pinned run's dashed path, and the CSS px of each chart's tick labels
    // and axis labels as the charting library draws them.
    contents() {
      const o = this.takeOffs;
      const s = this.samples;
      return {
        takeOffs: o.bounce.map((bounce, i) => ({ bounce, vx: o.vx[i], r_omega: o.r_omega[i] })),
        firstClock: s.clock.length > 0 ? s.clock[0] : null,
        lastClock: s.clock.length > 0 ? s.clock[s.clock.length - 1] : null,
        samples: s.t.length,
        steps: s.steps.slice(),
        real: s.realX.map((x, i) => (x === null ? null : { x, height: s.realY[i] })),
        pinned: this.pinned.x.length,
        labels: Object.fromEntries(chartNames.map((name) => [name, this.plots[name].axes
          .flatMap((axis) => [axis.font[2], axis.labelFont[2]])])),
      };
    }
  }

  // ms between the charts' texts while the run goes on.
  const toldInterval = 500;
  // The rows of a chart's table, and the take-offs that its text names.
  const tableRows = 10;
  const namedTakeOffs = 6;
  const chartList = [
    { name: "path", id: "panel-chart-path", title: "charts.path.title", key: "path" },
    { name: "x", id: "panel-chart-x", title: "charts.x.title", key: "x" },
    { name: "takeOff", id: "panel-chart-takeoff", title: "charts.takeoff.title", key: "takeoff" },
    { name: "energy", id: "panel-chart-energy", title: "charts.energy.title", key: "energy" },
  ];
  // Each chart's table: its columns' headings, and each column's text of
  // a point (`f` formats a number with its decimals and a true minus).
  const unit = (key, u) => () => t("charts.table.unit", { name: t(key), unit: t(u) });
  const heading = (key) => () => t(key);
  // A chart's energies as the readouts' steady figures, for their texts.
  const steadyOf = (p) => ({
    steady_horizontal: p.horizontal, steady_spin: p.spin, grip: p.grip, vertical: p.vertical,
    squeeze: p.squeeze, steady_total: p.total, steady_along: 0, steady_across: 0 });
  const energyColumns = energyNames.map((key) => [unit("charts." + key, "unit.J/kg"),
    (p, f) => energyTexts(steadyOf(p), f)[key]]);
  const tableColumns = {
    path: [[heading("charts.axis.t"), (p, f) => f(p.t, 4)],
           [heading("charts.axis.x"), (p, f) => f(p.x, 3)],
           [heading("charts.axis.height"), (p, f) => f(p.y, 3)]],
    x: [[heading("charts.axis.t"), (p, f) => f(p.t, 4)],
        [heading("charts.axis.x"), (p, f) => f(p.x, 3)]],
    takeOff: [[heading("charts.table.bounce"), (p) => String(p.bounce)],
              [heading("charts.axis.t"), (p, f) => f(p.t, 4)],
              [unit("charts.vx", "unit.m/s"), (p, f) => f(p.vx, 3)],
              [unit("charts.r_omega", "unit.m/s"), (p, f) => f(p.r_omega, 3)]],
    energy: [[heading("charts.axis.t"), (p, f) => f(p.t, 4)], ...energyColumns],
  };

  // The charts' section over `core`: the four charts fed from the run,
  // each with its probe, its text and its table. The charts rest on a
  // library: where they cannot start, or later fail, the rest of the panel
  // goes on without them, and `report(what, why)` says what is missing.
  // `toggle(name)` opens or closes chart `name`'s table (the store's
  // chartTables).
  function createChartSection(core, report, toggle) {
    const markup = createMarkup();
    const { element } = markup;
    const places = {};
    const captions = {};
    const texts = {};
    const boxes = {};
    const figures = {};
    // A chart's picture is left to the eye; its text says its shape and
    // its latest values.
    const figure = ({ name, id, title }) => {
      places[name] = element("div", { id, "aria-hidden": "true" });
      boxes[name] = element("div", { class: "chart-box" }, [places[name]]);
      const titled = element("span", { id: id + "-title", text: tx(title) });
      const caption = element("figcaption", { id: id + "-caption" }, [titled]);
      captions[name] = { element: caption, key: title };
      texts[name] = element("p", { id: id + "-text", class: "chart-text visually-hidden" });
      figures[name] = element("figure", { class: "chart", "aria-labelledby": id + "-title",
                                          "aria-describedby": id + "-text" },
                              [caption, boxes[name], texts[name]]);
      return figures[name];
    };
    const root = element("section", { class: "charts", "aria-label": tx("charts.label") },
                         chartList.map(figure));
    const charts = quindarvexLibraries.optional(
      "missing.charts", () => new Charts(places, captions), report);
    const working = charts.counts() !== undefined;

    // Numbers as the charts' texts write them: `digits` decimals, a true
    // minus.
    const f = (v, digits) => fixed(v, digits).replace("-", "\u2212");
    const energyText = (p) => energyTexts(steadyOf(p), f);
    // The text of point `p` of chart `name`, as its probe reads it.
    function pointText(name, p) {
      if (name === "takeOff") {
        return t("charts.probe.takeoff", { bounce: p.bounce, t: f(p.t, 4), vx: f(p.vx, 3),
                                           r_omega: f(p.r_omega, 3) });
      }
      if (name === "energy") return t("charts.probe.energy", { t: f(p.t, 4), ...energyText(p) });
      return t("charts.probe." + name, { t: f(p.t, 4), x: f(p.x, 3), y: f(p.y, 3) });
    }

    // Each chart's probe: a slider over its points, named by its title,
    // one Tab stop; the point it reads written below the chart. A pointer
    // or a finger reads the point nearest it, the arrow keys move from
    // point to point, Page Up and Page Down ten at a time, Home and End to
    // the first and the last. The chart's tools: a toolbar of its PNG
    // button and its table's disclosure, one Tab stop, the arrow keys
    // moving between them. Its table: the latest points, written only
    // while it is open.
    const probes = {};
    const readings = {};
    const tables = {};
    const tableButtons = {};
    const keyMoves = { ArrowLeft: -1, ArrowDown: -1, ArrowRight: 1, ArrowUp: 1,
                       PageDown: -10, PageUp: 10 };
    // Chart `name`'s probe written from the point it reads (the latest
    // where it reads none).
    function showProbe(name) {
      const count = charts.count(name);
      const i = charts.probe(name);
      const shown = i === null ? count - 1 : i;
      const text = count === 0 ? t("charts.probe.none") : pointText(name, charts.point(name, shown));
      write(probes[name], "aria-valuemax", String(Math.max(0, count - 1)));
      write(probes[name], "aria-valuenow", String(Math.max(0, shown)));
      write(probes[name], "aria-valuetext", text);
      write(readings[name], "text", i === null ? "" : text);
      write(readings[name], "hidden", i === null);
    }
    function tools({ name, id, key }) {
      probes[name] = element("div", {
        id: id + "-probe", class: "chart-probe", role: "slider", tabindex: "0",
        "aria-labelledby": id + "-title", "aria-valuemin": "0" });
      readings[name] = element("p", { class: "chart-reading", "aria-hidden": "true", hidden: "" });
      boxes[name].append(probes[name]);
      boxes[name].after(readings[name]);
      const probe = probes[name];
      const moved = () => {
        showProbe(name);
        charts.draw();
      };
      probe.addEventListener("keydown", (event) => {
        if (event.ctrlKey || event.metaKey || event.altKey) return;
        const count = charts.count(name);
        const i = charts.probe(name);
        let to;
        if (event.key === "Home") to = 0;
        else if (event.key === "End") to = count - 1;
        else if (event.key in keyMoves) to = i === null ? count - 1 : i + keyMoves[event.key];
        else return;
        event.preventDefault();
        charts.setProbe(name, to);
        moved();
      });
      // A mouse reads where it points; a finger or a pen where it touches
      // and as it slides along the chart (an upward or downward slide
      // scrolls the page).
      const read = (event) => {
        charts.probeAt(name, event.clientX, event.clientY);
        moved();
      };
      probe.addEventListener("pointerdown", (event) => {
        if (event.isPrimary) read(event);
      });
      probe.addEventListener("pointermove", (event) => {
        if (event.isPrimary && (event.pointerType === "mouse" || event.buttons !== 0)) read(event);
      });

      const png = element("button", {
        type: "button", class: "chart-png", "data-chart": name, tabindex: "0",
        "aria-label": tx("charts.png." + key), title: tx("charts.png.title"),
        text: tx("charts.png") });
      png.addEventListener("click", () => charts.savePng(name));
      tableButtons[name] = element("button", {
        type: "button", class: "chart-table", "data-chart": name, tabindex: "-1",
        "aria-label": tx("charts.table." + key), "aria-expanded": "false",
        "aria-controls": id + "-table", text: tx("charts.table") });
      tableButtons[name].addEventListener("click", () => toggle(name));
      const buttons = [png, tableButtons[name]];
      const toolbar = element("span", { class: "chart-tools", role: "toolbar",
                                        "aria-labelledby": id + "-title" }, buttons);
      // One Tab stop for both (roving.js).
      rove(toolbar);
      captions[name].element.append(" ", toolbar);

      const cells = [];
      const rows = [];
      for (let r = 0; r < tableRows; ++r) {
        const row = element("tr", { hidden: "" }, tableColumns[name].map(() => element("td")));
        rows.push(row);
        cells.push([...row.children]);
      }
      const headings = tableColumns[name].map(() => element("th", { scope: "col" }));
      const table = element("table", { id: id + "-table", class: "chart-table-points", hidden: "" },
                            [element("caption", { text: tx("charts.table.caption") }),
                             element("thead", {}, [element("tr", {}, headings)]),
                             element("tbody", {}, rows)]);
      tables[name] = { table, headings, rows, cells };
      figures[name].append(table);
    }
    if (working) chartList.forEach(tools);

    // Chart `name`'s table written: its headings in the language in force,
    // its latest points.
    function writeTable(name) {
      const { headings, rows, cells } = tables[name];
      tableColumns[name].forEach(([head], k) => write(headings[k], "text", head()));
      const points = charts.latest(name, tableRows);
      rows.forEach((row, r) => {
        const p = points[r];
        write(row, "hidden", p === undefined);
        if (p === undefined) return;
        tableColumns[name].forEach(([, cell], k) => write(cells[r][k], "text", cell(p, f)));
      });
    }

    // What the charts were given: the take-offs seen, the step of the last
    // sample.
    let takeOffsSeen = 0;
    let lastSampled = -1;
    let lastStep = 0;
    // Take-offs `list` given to the charts.
    function give(list) {
      takeOffsSeen += list.length;
      charts.addTakeOffs(list);
    }

    // After a frame or a choice: the take-offs since the last look (a
    // launch starts the charts afresh, so they are taken before the sample
    // that follows them), one sample a frame that took steps (none for a
    // step shown again), the cursor at a step shown again. A run that went
    // on from an earlier step drops its later samples. Returns the fresh
    // take-offs, and the readouts that it read.
    function follow() {
      const tl = core.timeline();
      const r = core.readouts();
      if (tl.last_step < lastStep) {
        const kept = core.takeOffs(0).slice(0, r.take_offs);
        const launch = kept.filter((o) => o.bounce === 0).at(-1);
        charts.trim(r.sim_clock, launch ? launch.sim_clock : 0);
        takeOffsSeen = kept.length;
        lastSampled = -1;
      }
      lastStep = tl.last_step;
      // Those of the pose shown: a choice's launch once the ball leaves.
      const fresh = core.takeOffs(takeOffsSeen).slice(0, Math.max(0, r.take_offs - takeOffsSeen));
      give(fresh);
      const viewing = tl.step_shown < tl.last_step;
      const sampled = r.steps !== lastSampled && !viewing;
      if (sampled) {
        lastSampled = r.steps;
        charts.add(r, core.real());
      }
      charts.setCursor(viewing ? r : null);
      return { fresh, readouts: r };
    }

    // A link's run replayed: the charts afresh, given its samples, each
    // after the take-offs before it, then the take-offs after the last.
    function replayed(samples) {
      charts.reset();
      takeOffsSeen = 0;
      // The run's take-offs read once: each sample takes those before it.
      const all = core.takeOffs(0);
      for (const sample of samples) {
        give(all.slice(takeOffsSeen, sample.takeOffs));
        charts.add(sample.readouts, sample.real);
        lastSampled = sample.readouts.steps;
      }
      lastStep = core.timeline().last_step;
      return follow().fresh;
    }

    // A list of times or take-offs as a text says it; only the latest
    // `namedTakeOffs` of a longer one.
    const listed = (items) => items.slice(-namedTakeOffs).join(t("charts.list.separator"));
    // The take-offs after the launch, as the time charts' texts name them.
    function takeOffTimes(shape) {
      const times = shape.takeOffs.filter((o) => o.bounce > 0).map((o) => f(o.t, 4));
      if (times.length === 0) return t("chartTakeOffs.none");
      return t(times.length > namedTakeOffs ? "chartTakeOffs.many" : "chartTakeOffs",
               { count: times.length, shown: namedTakeOffs, list: listed(times) });
    }
    // The path chart's words on the real ball's path, where it ran beside.
    const realPathText = (real) => (real === null ? "" : " " + t("chartPath.real", {
      xmin: f(real.x[0], 3), xmax: f(real.x[1], 3), ymin: f(real.y[0], 3),
      ymax: f(real.y[1], 3), ytop: f(real.top.y, 3), xtop: f(real.top.x, 3) }));
    // Each chart's text: its shape since the launch, and now.
    function describe(r, launchClock) {
      const shape = charts.shape();
      const now = r.sim_clock - launchClock;
      const range = (key, digits) => ({ least: f(shape.ranges[key][0], digits),
                                        most: f(shape.ranges[key][1], digits) });
      const empty = (name) => t("chartEmpty", { title: t(captions[name].key) });
      const energies = energyTexts(r, f);
      // The energies' least and most, each to the digits of its figure.
      const extreme = (k) =>
        energyText(Object.fromEntries(energyNames.map((key) => [key, shape.ranges[key][k]])));
      const [least, most] = [extreme(0), extreme(1)];
      const times = takeOffTimes(shape);
      const sampled = shape.samples > 0;
      const x = range("x", 3);
      const y = range("y", 3);
      const o = shape.takeOffs;
      const last = o.at(-1);
      return {
        path: sampled ? t("chartPath", {
          span: f(shape.span, 4), xmin: x.least, xmax: x.most, ymin: y.least, ymax: y.most,
          ytop: f(shape.top.y, 3), xtop: f(shape.top.x, 3), takeOffs: times,
          x: f(r.ball_x, 3), y: f(r.ball_y, 3) }) + realPathText(shape.real) : empty("path"),
        x: sampled ? t("chartX", {
          span: f(shape.span, 4), xmin: x.least, xmax: x.most, takeOffs: times,
          x: f(r.ball_x, 3), t: f(now, 4) }) : empty("x"),
        takeOff: last === undefined ? t("chartTakeOffNone") : t("chartTakeOff", {
          count: o.length, vxmin: f(shape.vx[0], 3), vxmax: f(shape.vx[1], 3),
          romin: f(shape.r_omega[0], 3), romax: f(shape.r_omega[1], 3),
          list: listed(o.map((p) => t("chartTakeOff.item", {
            bounce: p.bounce, t: f(p.t, 4), vx: f(p.vx, 3), r_omega: f(p.r_omega, 3) }))),
          bounce: last.bounce, vx: f(last.vx, 3), r_omega: f(last.r_omega, 3) }),
        energy: sampled ? t("chartEnergy", {
          span: f(shape.span, 4), takeOffs: times, t: f(now, 4), ...energies,
          ranges: energyNames.map((key) => t("chartEnergy.range", {
            name: t("charts." + key), least: least[key], most: most[key] }))
            .join(t("charts.list.separator")) }) : empty("energy"),
      };
    }

    // The texts, the probes and the open tables in the language in force,
    // the texts at most twice a second while the run goes on (at once in
    // another language), and all of them only where the figures are
    // written; the charts drawn where they changed, with the figures.
    let toldAt = -Infinity;
    let toldIn = null;
    function render({ engine, ui, figures: due, readouts: r, now }) {
      markup.render(ui.language);
      charts.render(ui.language);
      if (!working) return;
      for (const { name } of chartList) {
        const open = Boolean(ui.chartTables[name]);
        write(tableButtons[name], "aria-expanded", String(open));
        write(tables[name].table, "hidden", !open);
      }
      if (!due) return;
      charts.drawSoon();
      const language = ui.language !== toldIn;
      for (const { name } of chartList) {
        showProbe(name);
        if (ui.chartTables[name]) writeTable(name);
      }
      if (engine.running && now - toldAt < toldInterval && !language) return;
      toldAt = now;
      toldIn = ui.language;
      const launch = core.takeOffs(0).filter((o) => o.bounce === 0).at(-1);
      const said = describe(r, launch ? launch.sim_clock : 0);
      for (const { name } of chartList) write(texts[name], "text", said[name]);
    }

    // Each chart as large as its labels make it, no wider than its box,
    // its labels at the font size that the page's style gives the box
    // (its --chart-label-size): fitted once the section is in the page, so
    // that no frame shows a chart wider than its column, and again
    // whenever the column or the window changes.
    function fit() {
      if (!working) return;
      const fitAll = () => {
        const style = getComputedStyle(boxes.path);
        const font = Math.round(parseFloat(style.fontSize)) || baseFont;
        // The plots' height as a part of their own (--chart-tall): lower
        // where a chart shares the room under a small canvas.
        const tall = parseFloat(style.getPropertyValue("--chart-tall")) || 1;
        const rooms = {};
        for (const { name } of chartList) rooms[name] = figures[name].clientWidth;
        const height = charts.fit(font, rooms, tall);
        for (const { name } of chartList) write(probes[name], "style.height", `${height}px`);
        charts.draw();
      };
      fitAll();
      // A chart out of sight is drawn only once it comes into view.
      if (typeof IntersectionObserver === "function") {
        const seen = new IntersectionObserver((entries) => {
          for (const entry of entries) {
            const name = chartList.find((c) => figures[c.name] === entry.target).name;
            charts.setSeen(name, entry.isIntersecting);
          }
        });
        for (const { name } of chartList) seen.observe(figures[name]);
      }
      if (typeof ResizeObserver === "function") {
        const observer = new ResizeObserver(fitAll);
        for (const { name } of chartList) observer.observe(figures[name]);
      }
      window.addEventListener("resize", fitAll);
    }

    return { root, charts, follow, replayed, render, fit };
  }

export { Charts, createChartSection, colours };
