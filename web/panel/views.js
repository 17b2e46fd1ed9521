// The panel's options for what is drawn over the canvas: the contact
// magnified, velocity and spin arrows on the ball, the ball's trail, and a
// scale (a ruler along the floor and a scale of heights). Each is off at
// first, and with all of them off nothing is drawn over the scene, so that
// the canvas stays the window's twin. What they show is worked out by the
// module (draw/overlay.h) and drawn by the page's renderer.

import * as quindarvexDom from "./dom.js";
import * as quindarvexText from "./text.js";

  const options = [
    { name: "inset", id: "panel-inset", key: "i", text: "views.inset" },
    { name: "vectors", id: "panel-vectors", key: "v", text: "views.vectors" },
    { name: "trail", id: "panel-trail", key: "t", text: "views.trail" },
    { name: "scale", id: "panel-scale", key: "g", text: "views.scale" },
  ];

  const { element } = quindarvexDom;

  // The options' section, put into the panel `root` after its controls.
  // Returns the panel's shortcuts for them and their surface for the tests.
  /** @param {import("../page.js").Page} page */
  /** @param {import("../page.js").Page} page */
  function createViews(page, root) {
    const { tx } = quindarvexText;
    const section = element("section", { class: "views", "aria-label": tx("views.heading") }, [
      element("h2", { text: tx("views.heading") }),
      ...options.map((o) =>
        element("label", { class: "check", title: tx("key.title", { key: o.key.toUpperCase() }) }, [
          element("input", { type: "checkbox", id: o.id, "data-key": o.key,
                             "aria-keyshortcuts": o.key.toUpperCase() }),
          " ", tx(o.text), " ",
          element("kbd", { text: o.key.toUpperCase(), "aria-hidden": "true" })])),
      element("p", { class: "note", text: tx("views.note") }),
    ]);
    const controls = root.querySelector("section.controls");
    if (controls) controls.after(section);
    else root.append(section);

    const state = { inset: false, vectors: false, trail: false, scale: false };
    const box = (o) => section.querySelector("#" + o.id);
    function set(name, on) {
      const o = options.find((q) => q.name === name);
      if (!o) throw new Error(`no option "${name}"`);
      state[name] = Boolean(on);
      box(o).checked = state[name];
      page.setOverlays({ ...state });
    }
    for (const o of options) {
      box(o).addEventListener("change", (e) => set(o.name, e.target.checked));
    }
    const shortcuts = Object.fromEntries(
      options.map((o) => [o.key, () => set(o.name, !state[o.name])]));

    return {
      shortcuts,
      surface: {
        set,
        options: () => ({ ...state }),
        overlay: () => page.overlay(),
        camera: () => page.camera(),
      },
    };
  }

export { createViews };
