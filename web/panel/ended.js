// The panel once the program has ended: a line that says so, and every
// control that the end leaves without effect (those that would step, run,
// choose, show or pin) disabled, described by that line. What still works
// is left as it was: the CSV and its derived columns, the link, the
// language, full screen, the live values read aloud, a chart's picture and
// its table, and the welcome's OK. The end is final (Start again loads the
// page afresh), so the section writes once.

import { createMarkup, write } from "./dom.js";
import * as quindarvexText from "./text.js";

  const { tx } = quindarvexText;
  const stillWorking = ["#panel-csv", "#panel-spreadsheet", "#panel-derived", "#panel-copy",
                        "#panel-link", "#panel-language", "#panel-fullscreen", "#panel-tell",
                        ".chart-png", ".chart-table", "#panel-welcome button"].join(", ");

  // The section; `panel` is the panel's root, whose controls it disables.
  function createEnded(panel) {
    const markup = createMarkup();
    const root = markup.element("p", { id: "panel-ended", role: "note", hidden: "",
                                       text: tx("panel.ended") });
    let disabled = false;

    function render({ engine, ui }) {
      markup.render(ui.language);
      if (!engine.ended || disabled) return;
      disabled = true;
      write(root, "hidden", false);
      for (const control of panel().querySelectorAll("button, input, select")) {
        if (control.matches(stillWorking)) continue;
        write(control, "disabled", "");
        write(control, "aria-describedby", root.id);
      }
    }

    return { root, render };
  }

export { createEnded };
