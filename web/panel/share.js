// The panel's share section: the run saved as the trace tool's CSV (with
// the derived columns if asked for) or as the same CSV for a spreadsheet in
// the panel's language, the trace command that makes the same CSV, and the
// run's link, copied; while the CSV's workers write it, how far they have
// come.

import { createMarkup, forget, write } from "./dom.js";
import * as quindarvexLocale from "../locale.js";
import { toolbar } from "./roving.js";
import * as quindarvexText from "./text.js";

  const { t, tx, nx } = quindarvexText;

  // Whether `language` writes its decimals with a comma, as its spreadsheets
  // then read them (with ';' between fields).
  const decimalComma = (language) =>
    quindarvexLocale.numberFormat(language, { minimumFractionDigits: 1 }).format(0.5) === "0,5";

  // The header of the spreadsheet's CSV in the language in force: for each
  // of the CSV's columns (their names: "ball_x", "R*omega (m/s)"), its
  // label, with its unit, by the column's name without its unit.
  const spreadsheetLabels = (columns) => columns.map((name) =>
    t("csv.column." + name.replace(/ \(.*\)$/, "").replace(/\W/g, "_")));

  // The section over `core`; `actions` are the panel's csv(),
  // spreadsheet(), copy() and derived(on).
  function createShare(core, actions) {
    const markup = createMarkup();
    const { element } = markup;
    const button = (id, label, key) =>
      element("button", { type: "button", id, "data-key": key,
                          "aria-keyshortcuts": key.toUpperCase(),
                          title: tx("key.button", { label: tx(label), key: key.toUpperCase() }) },
              [tx(label), element("kbd", { text: key.toUpperCase(), "aria-hidden": "true" })]);
    const derived = element("input", { type: "checkbox", id: "panel-derived" });
    const command = element("code", { id: "panel-command" });
    const link = element("input", { id: "panel-link", type: "text", readonly: "",
                                    "aria-label": tx("share.link") });
    const csv = button("panel-csv", "share.csv", "d");
    const spreadsheet = button("panel-spreadsheet", "share.spreadsheet", "e");
    const copy = button("panel-copy", "share.copy", "l");
    // The three buttons one Tab stop (roving.js), laid out as the section's own.
    const buttons = element("div", { class: "tools", role: "toolbar",
                                     "aria-label": tx("share.label") }, [csv, spreadsheet, copy]);
    toolbar(buttons);
    // How far the CSV's workers have come, while they write it.
    const bar = element("span", { class: "bar" });
    const progress = element("div", { id: "panel-csv-progress", class: "progress",
                                      role: "progressbar", "aria-valuemin": "0",
                                      "aria-valuemax": "100", "aria-valuenow": "0",
                                      "aria-label": tx("share.csv.writing"), hidden: "" },
                             [bar]);
    const root = element("section", { class: "share", "aria-label": tx("share.label") }, [
      buttons, progress,
      element("label", { class: "check" }, [derived, " ", tx("csv.derived")]),
      element("p", { class: "label", text: tx("share.command") }),
      command, link]);

    csv.addEventListener("click", () => actions.csv());
    spreadsheet.addEventListener("click", () => actions.spreadsheet());
    copy.addEventListener("click", () => actions.copy());
    derived.addEventListener("change", (e) => {
      forget(derived, "checked");
      actions.derived(e.target.checked);
    });

    function render({ ui, figures }) {
      markup.render(ui.language);
      write(derived, "checked", ui.derived);
      write(link, "value", ui.link);
      write(progress, "hidden", ui.csv === null);
      if (ui.csv !== null) {
        write(progress, "aria-valuenow", String(ui.csv));
        write(progress, "aria-valuetext", t("share.csv.done", { percent: nx(ui.csv) }));
        write(bar, "style.width", `${ui.csv}%`);
      }
      if (figures) write(command, "text", core.commandWith(ui.derived));
    }

    // The link field's text chosen, for a copy by hand.
    return { root, render, selectLink: () => link.select() };
  }

export { createShare, decimalComma, spreadsheetLabels };
