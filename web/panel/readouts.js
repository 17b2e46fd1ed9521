// The panel's live values: the ball's velocities and spin, its energies
// per unit of mass with a bar for each, and the run's facts (bounces,
// phase, clock, step, speed, keep mode), all from the model's own state;
// the energies that the model holds equal from the moment that holds
// them exactly (steady.js). Asked for (the controls' Read values, its
// key) and at each pause, the figures of that moment are said once through
// a polite live region, each with its label and unit.

import { createMarkup, write } from "./dom.js";
import * as quindarvexText from "./text.js";
import { colours } from "./charts.js";
import { energyTexts } from "./steady.js";

  const { t, tx, number: fixed, significant } = quindarvexText;
  const energies = ["horizontal", "spin", "grip", "vertical", "squeeze", "total"];
  // The figures said when asked for: name, label, unit.
  const said = [
    ["x", "readouts.x", "unit.m"], ["vx", "readouts.vx", "unit.m/s"],
    ["vy", "readouts.vy", "unit.m/s"], ["omega", "readouts.omega", "unit.rad/s"],
    ["r_omega", "readouts.r_omega", "unit.m/s"], ["total", "energy.total", "unit.J/kg"],
    ["bounces", "readouts.bounces", ""], ["phase", "readouts.phase", ""],
    ["sim_clock", "readouts.clock", "unit.s"], ["steps", "readouts.step", ""],
  ];

  // The section; `enums` are the module's enumerations, `speeds` the
  // menu's speed entries ({label, value}).
  function createReadouts(enums, speeds) {
    const speedOf = new Map(speeds.map((item) => [item.label, item.value]));
    const markup = createMarkup();
    const { element } = markup;
    const fields = {};
    const bars = {};
    const value = (name) => {
      fields[name] = element("span", { class: "value", "data-readout": name, text: "" });
      return fields[name];
    };
    // Each live value a term and its definition, read as "vx: 1.000 m/s".
    const readout = (name, label, unit) =>
      element("div", { class: "row" }, [
        element("dt", { class: "name", text: tx(label) }),
        element("dd", {}, [
          value(name),
          unit === "" ? "" : " ",
          unit === "" ? "" : element("span", { class: "unit", text: tx(unit) })])]);
    const energy = (name) => {
      bars[name] = element("span", { "data-bar": name });
      write(bars[name], "style.background", colours[name]);
      return element("div", { class: "row energy" }, [
        element("dt", { class: "name", text: tx("energy." + name),
                        title: tx("energy." + name + ".title") }),
        element("dd", {}, [
          value(name), " ",
          element("span", { class: "unit", text: tx("unit.J/kg") }),
          element("span", { class: "bar", "aria-hidden": "true" }, [bars[name]])])]);
    };
    const values = (rows) => element("dl", { class: "readouts" }, rows);
    const told = element("p", { id: "panel-told", class: "visually-hidden",
                                "aria-live": "polite" });
    const root = element("section", { class: "values", "aria-label": tx("liveValues") }, [
      values([readout("x", "readouts.x", "unit.m"),
              readout("vx", "readouts.vx", "unit.m/s"), readout("vy", "readouts.vy", "unit.m/s"),
              readout("omega", "readouts.omega", "unit.rad/s"),
              readout("r_omega", "readouts.r_omega", "unit.m/s")]),
      element("h2", { text: tx("energy.title") }),
      element("p", { class: "note", text: tx("energy.note") }),
      values(energies.map(energy)),
      values([readout("along", "readouts.along", "unit.J/kg"),
              readout("across", "readouts.across", "unit.J/kg")]),
      element("dl", { class: "readouts facts" }, [
        readout("bounces", "readouts.bounces", ""), readout("phase", "readouts.phase", ""),
        readout("sim_clock", "readouts.clock", "unit.s"), readout("steps", "readouts.step", ""),
        readout("speed", "readouts.speed", ""), readout("keep", "readouts.keep", "")]),
      told]);

    // The figures of readouts `r` as the fields show them, by name.
    function texts(r) {
      const out = {};
      const set = (name, text) => { out[name] = text; };
      set("vx", fixed(r.vx, 3));
      set("vy", fixed(r.vy, 3));
      set("omega", fixed(r.omega, 2));
      set("r_omega", fixed(r.r_omega, 3));
      set("x", fixed(r.ball_x, 3));
      // The sum to 0.01 J/kg and the share along the floor to 0.0001.
      for (const [name, text] of Object.entries(energyTexts(r, fixed))) set(name, text);
      set("bounces", fixed(r.bounces, 0));
      set("phase", t(r.phase === enums.phase.contact ? "phase.contact" : "phase.flight"));
      set("sim_clock", fixed(r.sim_clock, 4));
      set("steps", fixed(r.steps, 0));
      // The speed by the name of its menu entry, the keep mode by its own.
      const speed = speedOf.has(r.speed) ? t("speed." + speedOf.get(r.speed)) : r.speed;
      set("speed", t("readouts.speed.value", { label: speed, dt: significant(r.flight_dt, 6) }));
      set("keep", t(r.keep_mode === enums.keep_mode.modified ? "readouts.keep.modified"
                                                             : "readouts.keep.original"));
      return out;
    }

    // What is said of figures `r`: the motion, the sum of the energies and
    // the run's place in it, each as its row reads.
    function saying(r) {
      const text = texts(r);
      const each = said.map(([name, label, unit]) => t("readouts.told.value", {
        label: t(label), value: text[name], unit: unit === "" ? "" : t(unit) }).trim());
      return t("readouts.told", { list: each.join(t("readouts.told.between")) });
    }

    // The figures of readouts `r`, when they are due; what was asked to be
    // said, when it is new.
    function render({ ui, figures, readouts: r }) {
      markup.render(ui.language);
      // The same figures asked for again are said again: the region's text
      // differs by a space that no one hears.
      write(told, "text", ui.told === null ? ""
        : saying(ui.told.readouts) + (ui.told.count % 2 === 0 ? "" : "\u00a0"));
      if (!figures) return;
      for (const [name, text] of Object.entries(texts(r))) write(fields[name], "text", text);
      const share = (part, whole) => (whole > 0 ? Math.max(0, Math.min(1, part / whole)) : 0);
      const widths = {
        horizontal: share(r.horizontal, r.along), spin: share(r.spin, r.along),
        grip: share(r.grip, r.along), vertical: share(r.vertical, r.across),
        squeeze: share(r.squeeze, r.across), total: r.total > 0 ? 1 : 0,
      };
      // Drawn by a transform, which takes no layout.
      for (const [name, width] of Object.entries(widths)) {
        write(bars[name], "style.transform", `scaleX(${width.toFixed(3)})`);
      }
    }

    return { root, render };
  }

export { createReadouts };
