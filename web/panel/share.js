// The panel's share section: the run saved as the trace tool's CSV (with
// the derived columns if asked for), the trace command that makes the same
// CSV, and the run's link, copied.

import { createMarkup, forget, write } from "./dom.js";
import * as quindarvexText from "./text.js";

  const { tx } = quindarvexText;

  // The section over `core`; `actions` are the panel's csv(), copy() and
  // derived(on).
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
    const copy = button("panel-copy", "share.copy", "l");
    const root = element("section", { class: "share", "aria-label": tx("share.label") }, [
      csv, copy,
      element("label", { class: "check" }, [derived, " ", tx("csv.derived")]),
      element("p", { class: "label", text: tx("share.command") }),
      command, link]);

    csv.addEventListener("click", () => actions.csv());
    copy.addEventListener("click", () => actions.copy());
    derived.addEventListener("change", (e) => {
      forget(derived, "checked");
      actions.derived(e.target.checked);
    });

    function render({ ui, figures }) {
      markup.render(ui.language);
      write(derived, "checked", ui.derived);
      write(link, "value", ui.link);
      if (figures) write(command, "text", core.commandWith(ui.derived));
    }

    // The link field's text chosen, for a copy by hand.
    return { root, render, selectLink: () => link.select() };
  }

export { createShare };
