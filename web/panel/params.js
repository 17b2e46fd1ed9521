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

import { createMarkup, forget, write } from "./dom.js";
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
  // The menu's labels of its factors, shortened for a button.
  const factorLabels = ["\u221250%", "\u221225%", "\u22125%", "+5%", "+25%", "+100%", "+200%"];

  // The HUD's percentage, as its "%3g" prints it, in the language's
  // digits.
  function percent(ratio) {
    return significant(Number((ratio * 100).toPrecision(6)), 6);
  }

  // The section over `page`; `notice(text)` sets the panel's one-line
  // notice (a tx, or null for none).
  /** @param {import("../page.js").Page} page */
  function createParams(page, notice) {
    const core = page.core;
    const markup = createMarkup();
    const { element } = markup;
    const section = element("section", { class: "params", id: "panel-params",
                                         "aria-label": tx("params.label") });
    const table = core.paramTable();
    const speedMenu = core.menuTree().find((item) => item.label === "Change_speed");
    const rows = {};

    const choose = (event) => {
      const reason = core.checkEvent(event);
      if (reason !== "") {
        notice(tx("params.refused", { reason }));
        return false;
      }
      notice(null);
      return page.choose(event);
    };

    // A button that makes trace event `event`.
    const chooser = (event, attributes) => {
      const button = element("button", { type: "button", "data-event": event, ...attributes });
      button.addEventListener("click", () => {
        if (!page.state().ended) choose(event);
      });
      return button;
    };

    section.append(element("h2", { text: tx("params.title") }),
                   element("p", { class: "note", text: tx("params.note") }));
    const grid = element("div", { class: "param-grid" });
    section.append(grid);
    table.params.forEach((p) => {
      const range = { least: nx(p.least / 100, 2), most: nx(p.most / 100, 2) };
      const value = element("span", { class: "param-value", "data-param-value": p.name });
      const unit = element("span", { class: "param-unit" },
                           shown[p.name].unit === "" ? [] : [tx(shown[p.name].unit)]);
      const hud = element("span", { class: "param-percent", "data-param-percent": p.name });
      const warn = element("span", { class: "param-warn", "data-param-warn": p.name });
      const buttons = element("span", { class: "param-factors" });
      table.factors.forEach((factor, i) => {
        const event = `${p.name}=${i + 1}`;
        buttons.append(chooser(event, {
          title: tx("params.factor.title", { event, factor: nx(factor, 2) }),
          text: factorLabels[i],
        }));
      });
      const slider = element("input", {
        type: "range", min: p.least / 100, max: p.most / 100, step: "0.01", value: "1",
        "data-param-slider": p.name,
        "aria-label": tx("params.free.label", { name: tx("params." + p.name) }),
        title: tx("params.free.title", range),
      });
      const field = element("input", {
        type: "text", inputmode: "decimal", size: "5", value: "1.00",
        "data-param-field": p.name,
        "aria-label": tx("params.free.label", { name: tx("params." + p.name) }),
        title: tx("params.free.title", range),
      });
      const set = element("button", { type: "button", "data-param-set": p.name,
                                      text: tx("params.free.set") });
      const row = element("div", { class: "param-row", "data-param": p.name }, [
        element("div", { class: "param-head" }, [
          element("span", { class: "param-name", text: tx("params." + p.name) }),
          value, unit, hud, warn]),
        buttons,
        element("div", { class: "param-free" }, [
          tx("params.free"), " ", slider, " ", field, " ", set, " ",
          element("span", { class: "param-range", text: tx("params.range", range) })]),
      ]);
      grid.append(row);
      rows[p.name] = { value, hud, warn, slider, field };
      // The slider shows its factor in the field as it moves and chooses
      // when let go; the field chooses on Enter or with Set.
      // The field is written in the language's way and read in either.
      const factor = (e) => Number(/** @type {HTMLInputElement} */ (e.target).value);
      // What the user moved or typed is written again at the next render.
      slider.addEventListener("input", (e) => {
        forget(slider, "value");
        write(field, "value", fixed(factor(e), 2));
      });
      field.addEventListener("input", () => forget(field, "value"));
      slider.addEventListener("change", (e) => choose(`${p.name}*${factor(e).toFixed(2)}`));
      // A factor taken is shown as the panel writes it ("0,3" as "0,30").
      const fromField = () => {
        const typed = decimal(field.value);
        if (choose(`${p.name}*${typed}`)) write(field, "value", fixed(Number(typed), 2));
      };
      set.addEventListener("click", fromField);
      field.addEventListener("keydown", (e) => {
        if (e.key === "Enter") fromField();
        e.stopPropagation();  // the panel's shortcuts are not for the field
      });
    });

    // The speed buttons by their names in the language in force; each
    // says which entry of the menu, in the menu's own words, it makes.
    const speedButtons = element("span", { class: "param-factors" });
    speedMenu.children.forEach((item) => {
      const event = `speed=${item.value}`;
      speedButtons.append(chooser(event, {
        title: tx("params.menu.title", { event, label: item.label }),
        text: tx("speed." + item.value) }));
    });
    const speedValue = element("span", { class: "param-value", "data-param-value": "speed" });
    const keepValue = element("span", { class: "param-value", "data-param-value": "keep" });
    const contact = element("p", { class: "note", "data-param-value": "contact" });
    section.append(
      element("div", { class: "param-row" }, [
        element("div", { class: "param-head" }, [
          element("span", { class: "param-name", text: tx("params.speed") }), speedValue]),
        speedButtons]),
      element("div", { class: "param-row" }, [
        element("div", { class: "param-head" }, [
          element("span", { class: "param-name", text: tx("params.keep") }), keepValue]),
        element("span", { class: "param-factors" }, [
          chooser("keep-original", { text: tx("params.keep.original") }),
          chooser("keep-modified", { text: tx("params.keep.modified") }),
          element("button", { type: "button", id: "panel-reset", text: tx("params.reset") })])]),
      contact);

    section.querySelector("#panel-reset").addEventListener("click", () => {
      if (page.state().ended) return;
      // Both keep commands put every value back; the mode in force stays.
      choose(page.state().keep_mode === core.enums.keep_mode.modified
               ? "keep-modified" : "keep-original");
    });

    // What the next relaunch takes, when the figures are due, in the
    // language in force; a control that has the focus is left to the user.
    let last = "";
    function render({ ui, figures }) {
      markup.render(ui.language);
      if (!figures) return;
      const next = core.nextLaunch();
      const key = ui.language + JSON.stringify(next);
      if (key === last) return;
      last = key;
      table.params.forEach((p, k) => {
        const row = rows[p.name];
        write(row.value, "text", shown[p.name].text(next.values[k], fixed));
        write(row.hud, "text", t("params.percent", { percent: percent(next.ratios[k]) }));
        write(row.warn, "text",
              p.name === "nu" && next.values[k] > 0.5 ? t("params.unphysical") : "");
        const ratio = Math.min(p.most / 100, Math.max(p.least / 100, next.ratios[k]));
        if (document.activeElement !== row.field && document.activeElement !== row.slider) {
          write(row.slider, "value", ratio.toFixed(2));
          write(row.field, "value", fixed(next.ratios[k], 2));
        }
      });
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
