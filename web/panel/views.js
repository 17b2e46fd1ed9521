// The panel's options for what is drawn over the canvas: the contact
// magnified, velocity and spin arrows on the ball, the ball's trail, and a
// scale (a ruler along the floor and a scale of heights). Each is off at
// first, and with all of them off nothing is drawn over the scene, so that
// the canvas stays the window's twin. What they show is worked out by the
// module (draw/overlay.h) and drawn by the page's renderer.

import { createMarkup, forget, write } from "./dom.js";
import { toolbar } from "./roving.js";
import * as quindarvexText from "./text.js";

  const options = [
    { name: "inset", id: "panel-inset", key: "i", text: "views.inset" },
    { name: "vectors", id: "panel-vectors", key: "v", text: "views.vectors" },
    { name: "trail", id: "panel-trail", key: "t", text: "views.trail" },
    { name: "scale", id: "panel-scale", key: "g", text: "views.scale" },
  ];

  // The options' section, shown from the page's options and changed
  // through page.setOptions; `changed()` is called after each change.
  // Returns the section, its render, the panel's shortcuts for them and
  // their surface for the tests.
  /** @param {import("../page.js").Page} page */
  function createViews(page, changed) {
    const { tx } = quindarvexText;
    const markup = createMarkup();
    const { element } = markup;
    const boxes = {};
    // The options one Tab stop (roving.js), laid out as the section's own.
    const boxList = element("div", { class: "tools", role: "toolbar",
                                     "aria-label": tx("views.heading") }, options.map((o) => {
        boxes[o.name] = element("input", { type: "checkbox", id: o.id, "data-key": o.key,
                                           "aria-keyshortcuts": o.key.toUpperCase() });
        return element("label", { class: "check",
                                  title: tx("key.title", { key: o.key.toUpperCase() }) }, [
          boxes[o.name], " ", tx(o.text), " ",
          element("kbd", { text: o.key.toUpperCase(), "aria-hidden": "true" })]);
    }));
    toolbar(boxList);
    const root = element("section", { class: "views", "aria-label": tx("views.heading") }, [
      element("h2", { text: tx("views.heading") }), boxList,
      element("p", { class: "note", text: tx("views.note") }),
    ]);

    function set(name, on) {
      if (!options.some((o) => o.name === name)) throw new Error(`no option "${name}"`);
      page.setOptions({ [name]: Boolean(on) });
      changed();
    }
    for (const o of options) {
      boxes[o.name].addEventListener("change", (e) => {
        forget(boxes[o.name], "checked");
        set(o.name, e.target.checked);
      });
    }
    const shortcuts = Object.fromEntries(
      options.map((o) => [o.key, () => set(o.name, !page.options()[o.name])]));

    function render({ engine, ui }) {
      markup.render(ui.language);
      for (const o of options) write(boxes[o.name], "checked", engine.options[o.name]);
    }

    return {
      root,
      render,
      shortcuts,
      surface: {
        set,
        options: () => Object.fromEntries(options.map((o) => [o.name, page.options()[o.name]])),
        overlay: () => page.overlay(),
        camera: () => page.camera(),
      },
    };
  }

export { createViews };
