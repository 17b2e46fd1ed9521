// The teaching panel's four charts, drawn by uPlot from samples of the run:
// the ball's path, x against time, vx and R·ω at each take-off, and the
// energies against time.

"use strict";

const quindarvexCharts = (() => {
  const maxChartPoints = 1500;
  // ms between chart redraws: a pace the eye follows, and no faster, since
  // each redraw paints four canvases.
  const chartInterval = 250;

  // A scale's range from its data: uPlot's padded range, first widened
  // around the middle where the data spans less than a millionth of its
  // size. A sum that stays the same but for float rounding would otherwise
  // ask for ticks finer than a double can step.
  function readableRange(u, min, max) {
    if (min === null || max === null || !Number.isFinite(min) ||
        !Number.isFinite(max)) {
      return [0, 1];
    }
    const least = Math.max(Math.abs(min), Math.abs(max)) * 1e-6 || 1e-9;
    if (max - min < least) {
      const middle = (min + max) / 2;
      [min, max] = [middle - least, middle + least];
    }
    return uPlot.rangeNum(min, max, 0.1, true);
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
      this.pending = 0;  // the timer of a draw that waits
      const size = { width, height: 150 };
      const axis = (label, extra = {}) =>
        ({ label, stroke: "#ddd", grid: { stroke: "#444" }, ticks: { stroke: "#666" },
           labelSize: 22, size: 46, ...extra });
      const common = { ...size, legend: { show: false }, cursor: { show: false } };
      this.path = new uPlot({
        ...common, mode: 2,
        scales: { x: { time: false, range: readableRange }, y: { range: readableRange } },
        axes: [axis("x (m)"), axis("height (m)")],
        series: [{}, { label: "path", stroke: "#ff8000", width: 2,
                       paths: uPlot.paths.linear(), points: { show: false },
                       facets: [{ scale: "x", auto: true }, { scale: "y", auto: true }] },
                 { label: "pinned run", stroke: "rgba(90, 190, 255, 0.8)", width: 2, dash: [6, 4],
                   paths: uPlot.paths.linear(), points: { show: false },
                   facets: [{ scale: "x", auto: true }, { scale: "y", auto: true }] },
                 { label: "step shown", stroke: "#ffffff", width: 0, paths: () => null,
                   points: { show: true, size: 9, fill: "#ffffff" },
                   facets: [{ scale: "x", auto: true }, { scale: "y", auto: true }] }],
      }, [null, [[], []], [[], []], [[], []]], root.querySelector("#panel-chart-path"));
      this.pinned = { x: [], y: [] };
      this.cursor = null;  // the readouts of the step shown again
      // A vertical line at the time of the step shown again.
      const cursorLine = (u) => {
        if (!this.cursor) return;
        const left = u.valToPos(this.cursor.sim_clock, "x", true);
        const ctx = u.ctx;
        ctx.save();
        ctx.strokeStyle = "#ffffff";
        ctx.lineWidth = 1;
        ctx.setLineDash([]);
        ctx.beginPath();
        ctx.moveTo(left, u.bbox.top);
        ctx.lineTo(left, u.bbox.top + u.bbox.height);
        ctx.stroke();
        ctx.restore();
      };
      this.x = new uPlot({
        ...common, scales: { x: { time: false, range: readableRange },
                             y: { range: readableRange } },
        axes: [axis("t (s)"), axis("x (m)")],
        hooks: { draw: [cursorLine] },
        series: [{}, { label: "x", stroke: "#ff8000", width: 2 }],
      }, [[], []], root.querySelector("#panel-chart-x"));
      this.takeOff = new uPlot({
        ...common,
        scales: { x: { time: false, auto: false, min: -0.5, max: 4.5 },
                  y: { range: readableRange } },
        axes: [axis("take-off (0: launch)"), axis("m/s")],
        series: [{}, { label: "vx", stroke: "#40c0ff", width: 2, points: { size: 7 } },
                 { label: "R\u00b7\u03c9", stroke: "#ff60a0", width: 2, points: { size: 7 } }],
      }, [[], [], []], root.querySelector("#panel-chart-takeoff"));
      this.energy = new uPlot({
        ...common, scales: { x: { time: false, range: readableRange },
                             along: { range: readableRange },
                             across: { range: readableRange } },
        axes: [axis("t (s)"), axis("along", { scale: "along" }),
               axis("across", { scale: "across", side: 1, grid: { show: false } })],
        hooks: { draw: [cursorLine] },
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
      const c = this.cursor;
      this.path.setData([null, [s.x.slice(), s.y.slice()],
                         [this.pinned.x.slice(), this.pinned.y.slice()],
                         c ? [[c.ball_x], [c.ball_y]] : [[], []]]);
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

    // The run's path so far kept as the pinned run's, from its last launch
    // (at clock `launchClock`).
    pin(launchClock = -Infinity) {
      const s = this.samples;
      const from = s.t.findIndex((t) => t >= launchClock);
      const start = from < 0 ? s.t.length : from;
      this.pinned = { x: s.x.slice(start), y: s.y.slice(start) };
      this.dirty = true;
    }

    unpin() {
      this.pinned = { x: [], y: [] };
      this.dirty = true;
    }

    // The run went on from an earlier step: samples after its clock, and
    // take-offs beyond the first `takeOffs`, go.
    trim(clock, takeOffs) {
      const s = this.samples;
      const keep = s.t.findIndex((t) => t > clock);
      if (keep >= 0) for (const key of Object.keys(s)) s[key].length = keep;
      for (const key of Object.keys(this.takeOffs)) this.takeOffs[key].length =
        Math.min(this.takeOffs[key].length, takeOffs);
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

    counts() {
      return { samples: this.samples.t.length, takeOffs: this.takeOffs.bounce.length };
    }
  }

  return { Charts, maxChartPoints };
})();
