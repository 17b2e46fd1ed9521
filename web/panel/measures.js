// The panel's measuring tools, in one disclosure closed at first, so that
// they cost the page's Tab round one stop: the height of the ball's lowest
// point with the apex and the range of the last flight, all from the
// model's own state (core.measures()); a stopwatch between two steps
// marked on the timeline, on a clock that goes on during the contacts;
// and the tape on the picture (tape.js), whose two figures it repeats.
// Whether the tools are open, the marks and the tape are the store's.

import { createMarkup, forget, write } from "./dom.js";
import { createTape } from "./tape.js";
import * as quindarvexText from "./text.js";

  const { t, tx, number: fixed, significant } = quindarvexText;

  // A time between two marks: in nanoseconds below a millisecond (a
  // contact lasts some 23 ns), to four significant digits.
  function duration(seconds) {
    if (Math.abs(seconds) < 1e-3 && seconds !== 0) {
      return { value: significant(seconds * 1e9, 4), unit: t("unit.ns") };
    }
    return { value: significant(seconds, 4), unit: t("unit.s") };
  }

  // The section over `page`, put in the store `store`; the tape drawn in
  // `viewport`, over the canvas `canvas`.
  /** @param {import("../page.js").Page} page */
  function createMeasures(page, { store, viewport, canvas }) {
    const core = page.core;
    const markup = createMarkup();
    const { element } = markup;
    const tape = createTape(core, { viewport, canvas, store });

    const toggle = element("button", {
      type: "button", id: "panel-measures-toggle", class: "disclosure",
      "aria-expanded": "false", "aria-controls": "panel-measures", text: tx("measures.title") });
    const fields = {};
    const units = {};
    const unitKeys = {};
    // A figure as a term and its definition, read as "apex: 81.55 m"; its
    // unit, by key ("" for none), written with it.
    const row = (name, label, unit) => {
      fields[name] = element("span", { class: "value", "data-measure": name, text: "" });
      units[name] = element("span", { class: "unit", text: "" });
      unitKeys[name] = unit;
      return element("div", { class: "row" }, [
        element("dt", { class: "name", text: tx(label) }),
        element("dd", {}, [fields[name], " ", units[name]])]);
    };
    const markA = element("button", { type: "button", id: "panel-mark-a",
                                      title: tx("stopwatch.mark.title") },
                          [tx("stopwatch.mark_a")]);
    const markB = element("button", { type: "button", id: "panel-mark-b",
                                      title: tx("stopwatch.mark.title") },
                          [tx("stopwatch.mark_b")]);
    const tapeBox = element("input", { type: "checkbox", id: "panel-tape" });
    const body = element("div", { id: "panel-measures", hidden: "" }, [
      element("dl", { class: "readouts" }, [
        row("height", "measures.height", "unit.m"), row("apex", "measures.apex", "unit.m"),
        row("range", "measures.range", "unit.m")]),
      element("p", { class: "note", text: tx("measures.note") }),
      element("h3", { text: tx("stopwatch.title") }),
      element("div", { class: "timeline-row" }, [markA, markB]),
      element("dl", { class: "readouts" }, [
        row("mark_a", "stopwatch.a", ""), row("mark_b", "stopwatch.b", ""),
        row("between", "stopwatch.between", "")]),
      element("p", { class: "note", text: tx("stopwatch.note") }),
      element("h3", { text: tx("tape.title") }),
      element("label", { class: "check" }, [tapeBox, " ", tx("tape.show")]),
      element("dl", { class: "readouts" }, [
        row("dx", "tape.dx", "unit.m"), row("dh", "tape.dh", "unit.m")]),
      element("p", { class: "note", text: tx("tape.note") }),
    ]);
    const root = element("section", { class: "measures", "aria-label": tx("measures.title") }, [
      element("h2", {}, [toggle]), body]);

    // The step that the timeline shows, marked as `which` with its time.
    function mark(which) {
      const steps = core.readouts().steps;
      store.update({ marks: { ...store.get().marks,
                              [which]: { step: steps, time: core.measures().time } } });
    }
    toggle.addEventListener("click", () => store.update({ measuring: !store.get().measuring }));
    markA.addEventListener("click", () => mark("a"));
    markB.addEventListener("click", () => mark("b"));
    tapeBox.addEventListener("change", (e) => {
      forget(tapeBox, "checked");
      tape.show(/** @type {HTMLInputElement} */ (e.target).checked);
    });

    function render(view) {
      const { ui, figures } = view;
      markup.render(ui.language);
      write(toggle, "aria-expanded", String(ui.measuring));
      write(body, "hidden", !ui.measuring);
      write(tapeBox, "checked", ui.tape.shown);
      tape.render(view);
      if (!ui.measuring) return;
      const set = (name, text, unit = unitKeys[name] === "" ? "" : t(unitKeys[name])) => {
        write(fields[name], "text", text);
        write(units[name], "text", unit);
      };
      const { dx, dh } = tape.lengths();
      set("dx", fixed(dx, 2));
      set("dh", fixed(dh, 2));
      const marked = (m) => (m === null ? t("stopwatch.unmarked")
        : t("stopwatch.marked", { step: fixed(m.step, 0), time: fixed(m.time, 4) }));
      const { a, b } = ui.marks;
      set("mark_a", marked(a));
      set("mark_b", marked(b));
      if (a === null || b === null) {
        set("between", t("stopwatch.unmarked"), "");
      } else {
        const d = duration(b.time - a.time);
        set("between", d.value, d.unit);
      }
      if (!figures) return;
      const m = core.measures();
      set("height", fixed(m.height, 3));
      const none = m.flights === 0;
      set("apex", none ? t("measures.none") : fixed(m.apex, 2), none ? "" : undefined);
      set("range", none ? t("measures.none") : fixed(m.range, 2), none ? "" : undefined);
    }

    return { root, render, tape: tape.actions };
  }

export { createMeasures };
