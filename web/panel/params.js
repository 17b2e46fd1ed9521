// The panel's parameter controls: for each of the eight parameters the value
// that the next relaunch takes, with its unit and the HUD's percentage, the
// menu's seven factors as buttons, and any factor of the parameter's range
// with a slider and a number field; the speed, the keep mode and a reset.
//
// Every control makes a trace event through the page, as the canvas's menu
// does: a button the event of its menu entry ("vyo=5"), a free factor the
// event "vyo*1.50", which the trace tool reads too. The values shown come
// from the module, which works out what the next relaunch takes by the
// menu's own rules; nothing of the model is computed here.
//
// A factor typed is answered at its field: refused, the field is marked
// and the reason said beside it, in the panel's words for the module's
// complaint. In keep modified mode the factors typed in several fields are
// set together, as the choices of one step; in keep original mode, where
// each choice starts again from the reference values, the panel says so
// and offers the other mode first.
//
// Each control is named with the symbol of the parameter it acts on
// ("vx -50%", "vx factor"). The eight rows share four Tab stops, those
// of the row focused last (roving.js); the speed and the keep mode are a
// toolbar each.

import { createMarkup, forget, write } from "./dom.js";
import { rows as roveRows, toolbar } from "./roving.js";
import * as quindarvexText from "./text.js";

  const { t, tx, nx, decimal, significant, number: fixed } = quindarvexText;

  // How each parameter is shown: its unit and its value in that unit.
  const shown = {
    vxo: { unit: "unit.m/s", text: (v, fixed) => fixed(v, 3) },
    vyo: { unit: "unit.m/s", text: (v, fixed) => fixed(v, 2) },
    vthetao: { unit: "unit.rad/s", text: (v, fixed) => fixed(v, 2) },
    Y: { unit: "unit.TPa", text: (v, fixed) => fixed(v / 1e12, 4) },
    radius: { unit: "unit.mm", text: (v, fixed) => fixed(v * 1e3, 3) },
    mass: { unit: "unit.g", text: (v, fixed) => fixed(v * 1e3, 4) },
    nu: { unit: "", text: (v, fixed) => fixed(v, 3) },
    gravity: { unit: "unit.m/s2", text: (v, fixed) => fixed(v, 3) },
  };
  // Each parameter's symbol, the same in every language, in the names of
  // the controls that act on it ("vx -50%", "vx factor").
  const symbols = { vxo: "vx", vyo: "vy", vthetao: "\u03c9", Y: "Y", radius: "R", mass: "m",
                    nu: "\u03bd", gravity: "g" };
  // The menu's labels of its factors, shortened for a button.
  const factorLabels = ["\u221250%", "\u221225%", "\u22125%", "+5%", "+25%", "+100%", "+200%"];

  // A slider's key presses less than keyPause ms apart are one move, and
  // make one choice, keyPause ms after the last of them.
  const keyPause = 500;
  const slidingKeys = new Set(["ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown",
                               "PageUp", "PageDown", "Home", "End"]);

  // A factor typed, as the trace tool writes it: either decimal mark, ".5"
  // read as 0.5 and "2." as 2, with two decimals ("0.50", "2.00"); what is
  // no number of two decimals at most is left as typed, for the module to
  // refuse.
  function factorText(typed) {
    const text = decimal(typed);
    const m = /^(\d*)(?:\.(\d{0,2}))?$/.exec(text);
    if (m === null || (m[1] === "" && !m[2])) return text;
    return `${m[1] || "0"}.${(m[2] ?? "").padEnd(2, "0")}`;
  }

  // What the user typed, as a message quotes it: its first quotedLength
  // characters at most, then "\u2026".
  const quotedLength = 40;
  function quoted(typed) {
    const characters = [...typed];
    return characters.length <= quotedLength ? typed
      : characters.slice(0, quotedLength).join("") + "\u2026";
  }

  // The panel's words for the module's complaint about a factor.
  const refusals = {
    factor_not_a_number: "params.refused.number",
    factor_too_many_digits: "params.refused.digits",
    factor_out_of_range: "params.refused.range",
  };

  // The HUD's percentage, as its "%3g" prints it, in the language's
  // digits.
  function percent(ratio) {
    return significant(Number((ratio * 100).toPrecision(6)), 6);
  }

  // The section over `page`, with the panel's `store` (its `typed`: the
  // fields' texts typed and not yet set, by parameter; its `refused`: the
  // module's complaint about each field's text refused, with that text);
  // `notice(text)` sets the panel's one-line notice (a tx, or null for
  // none).
  /** @param {import("../page.js").Page} page
   *  @param {{ store: ReturnType<typeof import("./store.js").createStore>,
   *            notice: (text: any) => void }} parts */
  function createParams(page, { store, notice }) {
    const core = page.core;
    const markup = createMarkup();
    const { element } = markup;
    const section = element("section", { class: "params", id: "panel-params",
                                         "aria-label": tx("params.label") });
    const table = core.paramTable();
    const speedMenu = core.menuTree().find((item) => item.label === "Change_speed");
    const rows = {};
    const stops = [];  // each row's factors and its slider, field and Set: see roving.js

    const choose = (event) => {
      if (core.checkEvent(event) !== "" || !page.choose(event)) return false;
      notice(null);
      return true;
    };
    const without = (record, names) =>
      Object.freeze(Object.fromEntries(Object.entries(record).filter(([n]) => !names.includes(n))));
    const keepModified = () => page.state().keep_mode === core.enums.keep_mode.modified;
    // Whether the field of parameter k holds a factor typed and not yet
    // set, other than the one in force (`ratios`), and not refused
    // already: what a Set in keep modified mode takes with its own.
    const typedOther = ({ typed, refused }, k, ratios) => {
      const name = table.params[k].name;
      return name in typed && !(name in refused) &&
             factorText(typed[name]) !== ratios[k].toFixed(2);
    };

    // The factors typed in fields, `texts` by name, set: in keep modified
    // mode together with every other field typed in (typedOther), one
    // after the other before the same step. If the module refuses one,
    // none is set, and each refused is marked.
    function setTyped(texts) {
      const { typed, refused } = store.get();
      const ratios = core.nextLaunch().ratios;
      const changed = table.params.filter((p, k) => typedOther(store.get(), k, ratios));
      const all = keepModified()
        ? { ...Object.fromEntries(changed.map((p) => [p.name, typed[p.name]])), ...texts }
        : texts;
      const names = table.params.map((p) => p.name).filter((n) => n in all);
      const events = names.map((n) => `${n}*${factorText(all[n])}`);
      const complaints = {};
      names.forEach((n, i) => {
        const complaint = core.checkEventKind(events[i]);
        if (complaint.kind !== "none") complaints[n] = { ...complaint, typed: all[n] };
      });
      if (Object.keys(complaints).length > 0) {
        store.update({ typed: Object.freeze({ ...typed, ...texts }),
                       refused: Object.freeze({ ...without(refused, names), ...complaints }) });
        // The reason in view with its field, though the field was at the
        // window's edge.
        rows[Object.keys(complaints)[0]].refusal.scrollIntoView({ block: "nearest" });
        return;
      }
      if (!page.chooseAll(events)) return;
      notice(null);
      store.update({ typed: without(typed, names), refused: without(refused, names) });
    }

    // What was typed in fields `names` set aside: their parameters chosen
    // otherwise.
    const forgetTyped = (names) => {
      const { typed, refused } = store.get();
      store.update({ typed: without(typed, names), refused: without(refused, names) });
    };

    // A button that makes trace event `event`, which sets what was typed
    // in the fields of `names` aside.
    const chooser = (event, attributes, names = []) => {
      const button = element("button", { type: "button", "data-event": event, ...attributes });
      button.addEventListener("click", () => {
        if (!page.state().ended && choose(event)) forgetTyped(names);
      });
      return button;
    };

    section.append(element("h2", { text: tx("params.title") }),
                   element("p", { class: "note", text: tx("params.note") }));
    // A choice made since the last step: the next step launches the ball
    // with these values; until then the figures are of the step shown.
    const launch = element("p", { class: "note", "data-param-value": "launch", hidden: "" });
    section.append(launch);
    const grid = element("div", { class: "param-grid" });
    section.append(grid);
    table.params.forEach((p) => {
      const range = { least: nx(p.least / 100, 2), most: nx(p.most / 100, 2) };
      const value = element("span", { class: "param-value", "data-param-value": p.name });
      const unit = element("span", { class: "param-unit" },
                           shown[p.name].unit === "" ? [] : [tx(shown[p.name].unit)]);
      const hud = element("span", { class: "param-percent", "data-param-percent": p.name });
      const warn = element("span", { class: "param-warn", "data-param-warn": p.name });
      // Each control named with the parameter it acts on, by its symbol.
      const symbol = symbols[p.name];
      const buttons = element("span", { class: "param-factors", role: "toolbar",
                                        "aria-label": tx("params.factors", { name: symbol }) });
      table.factors.forEach((factor, i) => {
        const event = `${p.name}=${i + 1}`;
        buttons.append(chooser(event, {
          title: tx("params.factor.title", { event, factor: nx(factor, 2) }),
          "aria-label": tx("params.factor.label", { name: symbol, factor: factorLabels[i] }),
          text: factorLabels[i],
        }, [p.name]));
      });
      const slider = element("input", {
        type: "range", min: p.least / 100, max: p.most / 100, step: "0.01", value: "1",
        "data-param-slider": p.name,
        "aria-label": tx("params.free.label", { name: symbol }),
        title: tx("params.free.title", range),
      });
      const field = element("input", {
        type: "text", inputmode: "decimal", size: "5", value: "1.00",
        "data-param-field": p.name,
        "aria-label": tx("params.free.label", { name: symbol }),
        title: tx("params.free.title", range),
      });
      const set = element("button", { type: "button", "data-param-set": p.name,
                                      "aria-label": tx("params.free.set.label", { name: symbol }),
                                      text: tx("params.free.set") });
      const refusal = element("p", { class: "param-refusal", id: `panel-refusal-${p.name}`,
                                     "data-param-refusal": p.name, "aria-live": "polite",
                                     hidden: "" });
      const row = element("div", { class: "param-row", "data-param": p.name }, [
        element("div", { class: "param-head" }, [
          element("span", { class: "param-name", text: tx("params." + p.name) }),
          value, unit, hud, warn]),
        buttons,
        element("div", { class: "param-free" }, [
          tx("params.free"), " ", slider, " ", field, " ", set, " ",
          element("span", { class: "param-range", text: tx("params.range", range) })]),
        refusal,
      ]);
      grid.append(row);
      rows[p.name] = { value, hud, warn, slider, field, refusal };
      stops.push({ factors: buttons, free: [slider, field, set] });
      const typeText = (text) => {
        const { typed, refused } = store.get();
        store.update({ typed: Object.freeze({ ...typed, [p.name]: text }),
                       refused: without(refused, [p.name]) });
      };
      // The slider shows its factor in the field as it moves, and the field
      // its number on the slider as it is typed (dom.js's memo forgets what
      // the user changed: the render writes it again). The field is
      // written in the language's way and read in either.
      const factor = (e) => Number(/** @type {HTMLInputElement} */ (e.target).value);
      slider.addEventListener("input", (e) => {
        forget(slider, "value");
        typeText(fixed(factor(e), 2));
      });
      field.addEventListener("input", () => {
        forget(field, "value");
        typeText(field.value);
      });
      // The slider chooses when let go, or once its keys rest for keyPause
      // ms (or it loses the focus): a run of presses is one move.
      let keyed = false;
      let resting = 0;
      let moved = null;
      const slid = () => {
        clearTimeout(resting);
        resting = 0;
        const value = moved;
        moved = null;
        if (value !== null && choose(`${p.name}*${value.toFixed(2)}`)) {
          store.update({ typed: without(store.get().typed, [p.name]) });
        }
      };
      slider.addEventListener("keydown", (e) => { keyed = slidingKeys.has(e.key); });
      slider.addEventListener("pointerdown", () => { keyed = false; });
      slider.addEventListener("change", (e) => {
        moved = factor(e);
        if (!keyed) {
          slid();
          return;
        }
        clearTimeout(resting);
        resting = setTimeout(slid, keyPause);
      });
      slider.addEventListener("blur", () => {
        if (resting !== 0) slid();
      });
      // Set and Enter take what the field holds (with, in keep modified
      // mode, every other field typed in).
      const fromField = () => setTyped({ [p.name]: field.value });
      set.addEventListener("click", fromField);
      field.addEventListener("keydown", (e) => {
        if (e.key === "Enter") fromField();
        e.stopPropagation();  // the panel's shortcuts are not for the field
      });
      // Focused, the field's text is selected, so that what is typed
      // replaces it; a press of the mouse that focuses it selects it too,
      // where the press alone would put the caret.
      let focused = false;
      let pressed = false;
      field.addEventListener("focus", () => {
        focused = true;
        field.select();
      });
      field.addEventListener("blur", () => { focused = false; });
      field.addEventListener("mousedown", () => { pressed = !focused; });
      field.addEventListener("mouseup", (e) => {
        if (!pressed) return;
        pressed = false;
        e.preventDefault();
        field.select();
      });
    });

    roveRows(stops);

    // Several fields typed in: in keep modified mode one Set takes them
    // all; in keep original mode each choice starts again from the
    // reference values, and the panel offers keep modified first.
    const setAll = element("button", { type: "button", "data-param-set-all": "",
                                       text: tx("params.group.set") });
    const keepFirst = element("button", { type: "button", "data-param-keep-first": "",
                                          text: tx("params.group.keep") });
    const groupText = element("span", {});
    const group = element("p", { class: "param-group", "data-param-group": "", hidden: "" },
                          [groupText, " ", setAll, keepFirst]);
    section.append(group);
    setAll.addEventListener("click", () => setTyped({}));
    keepFirst.addEventListener("click", () => {
      if (!page.state().ended) choose("keep-modified");
    });

    // The speed buttons by their names in the language in force; each
    // says which entry of the menu, in the menu's own words, it makes.
    const speedButtons = element("span", { class: "param-factors", role: "toolbar",
                                           "aria-label": tx("params.speed") });
    speedMenu.children.forEach((item) => {
      const event = `speed=${item.value}`;
      speedButtons.append(chooser(event, {
        title: tx("params.menu.title", { event, label: item.label }),
        text: tx("speed." + item.value) }));
    });
    const speedValue = element("span", { class: "param-value", "data-param-value": "speed" });
    const keepValue = element("span", { class: "param-value", "data-param-value": "keep" });
    const contact = element("p", { class: "note", "data-param-value": "contact" });
    const keepButtons = element("span", { class: "param-factors", role: "toolbar",
                                          "aria-label": tx("params.keep") }, [
      chooser("keep-original", { text: tx("params.keep.original") }),
      chooser("keep-modified", { text: tx("params.keep.modified") }),
      element("button", { type: "button", id: "panel-reset", text: tx("params.reset") })]);
    section.append(
      element("div", { class: "param-row" }, [
        element("div", { class: "param-head" }, [
          element("span", { class: "param-name", text: tx("params.speed") }), speedValue]),
        speedButtons]),
      element("div", { class: "param-row" }, [
        element("div", { class: "param-head" }, [
          element("span", { class: "param-name", text: tx("params.keep") }), keepValue]),
        keepButtons]),
      contact);

    toolbar(speedButtons);
    toolbar(keepButtons);
    section.querySelector("#panel-reset").addEventListener("click", () => {
      if (page.state().ended) return;
      // Both keep commands put every value back; the mode in force stays.
      if (choose(keepModified() ? "keep-modified" : "keep-original")) {
        forgetTyped(table.params.map((p) => p.name));
      }
    });

    // The words beside a field for the module's complaint about what was
    // typed there, the range from the complaint's parameter.
    function refusalText(complaint) {
      const p = table.params[complaint.param];
      return t(refusals[complaint.kind] ?? "params.refused.other", {
        typed: quoted(complaint.typed), example: nx(1.5, 2),
        least: nx(p ? p.least / 100 : 0, 2), most: nx(p ? p.most / 100 : 0, 2) });
    }

    // What the next relaunch takes, when the figures are due, in the
    // language in force; each field shows what was typed there and not
    // yet set, the slider beside it its number.
    let last = "";
    function render({ ui, engine, figures }) {
      markup.render(ui.language);
      if (!figures) return;
      const next = core.nextLaunch();
      const key = JSON.stringify([ui.language, next, ui.typed, ui.refused, engine.keep_mode,
                                  next.pending ? engine.steps : -1]);
      if (key === last) return;
      last = key;
      write(launch, "text", next.pending ? t("params.launch", { step: fixed(engine.steps + 1, 0),
                                                                shown: fixed(engine.steps, 0) })
                                         : "");
      write(launch, "hidden", !next.pending);
      let typedCount = 0;
      table.params.forEach((p, k) => {
        const row = rows[p.name];
        write(row.value, "text", shown[p.name].text(next.values[k], fixed));
        write(row.hud, "text", t("params.percent", { percent: percent(next.ratios[k]) }));
        write(row.warn, "text",
              p.name === "nu" && next.values[k] > 0.5 ? t("params.unphysical") : "");
        const text = ui.typed[p.name] ?? fixed(next.ratios[k], 2);
        if (typedOther(ui, k, next.ratios)) ++typedCount;
        const number = /^\d+\.\d\d$/.test(factorText(text)) ? Number(factorText(text))
                                                               : next.ratios[k];
        const ratio = Math.min(p.most / 100, Math.max(p.least / 100, number));
        write(row.slider, "value", ratio.toFixed(2));
        write(row.field, "value", text);
        const complaint = ui.refused[p.name];
        write(row.field, "aria-invalid", complaint ? "true" : null);
        write(row.field, "aria-describedby", complaint ? row.refusal.id : null);
        write(row.refusal, "text", complaint ? refusalText(complaint) : "");
        write(row.refusal, "hidden", !complaint);
      });
      const modified = engine.keep_mode === core.enums.keep_mode.modified;
      write(group, "hidden", typedCount < 2);
      write(groupText, "text", t(modified ? "params.group.modified" : "params.group.original",
                                 { count: nx(typedCount) }));
      write(setAll, "hidden", !modified);
      write(keepFirst, "hidden", modified);
      write(speedValue, "text", t("params.speed.value", { dt: significant(next.flight_dt, 6) }));
      write(keepValue, "text", next.keep_mode === core.enums.keep_mode.modified
        ? t("params.keep.modified") : t("params.keep.original"));
      write(contact, "text", next.contact_duration > 0
        ? t("params.contact", { ns: fixed(next.contact_duration * 1e9, 1) })
        : t("params.contact.none"));
    }

    return { root: section, render };
  }

export { createParams, percent };
