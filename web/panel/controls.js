// The panel's controls: run and pause, one step, relaunch, full screen, the
// pace, the pause at each bounce, the camera that follows the ball, the
// bounces said aloud, the language; and the live region that says them.
// The buttons are one toolbar; the last of them has the live values read
// aloud (readouts.js says them), also by its key anywhere on the page.
//
// What they show is rendered from the page's options (the engine's) and
// the panel's store; what they are given goes to `actions`, which changes
// one or the other. A control's shortcut is told by aria-keyshortcuts, its
// key cap shown beside its name but not read as part of it.

import { createMarkup, forget, write } from "./dom.js";
import { toolbar } from "./roving.js";
import * as quindarvexText from "./text.js";

  const { t, tx, number: fixed } = quindarvexText;

  const paces = [
    { id: "2/1", steps: 2, frames: 1 },
    { id: "1/1", steps: 1, frames: 1 },
    { id: "1/2", steps: 1, frames: 2 },
    { id: "1/5", steps: 1, frames: 5 },
    { id: "1/10", steps: 1, frames: 10 },
    { id: "1/20", steps: 1, frames: 20 },
    { id: "real", real: true },
  ];
  // The entry of the page's pace (the first if it has none).
  const paceOf = (pace) => paces.find((p) => (pace.real ? p.real : !p.real &&
                                                p.steps === pace.steps && p.frames === pace.frames))
                          || paces[0];
  // The page's pace for entry `id`; real time keeps the rate it was given.
  function paceFor(id, now) {
    const p = paces.find((q) => q.id === id) || paces[0];
    return p.real ? { ...now, real: true } : { steps: p.steps, frames: p.frames, real: false };
  }
  // The key that reads the live values aloud, wherever the focus is on the
  // page: one that types nothing, which the canvas and the desktop window
  // leave alone.
  const readKey = "F2";
  const signed = (value, digits) => fixed(value, digits).replace("-", "\u2212");

  // The section. `actions` are the panel's: run(), step(), relaunch(),
  // fullscreen(), tell(), pace(id), bounce(on), follow(on), announce(on),
  // language(tag).
  function createControls(actions) {
    const markup = createMarkup();
    const { element } = markup;
    const keyCap = (key) => element("kbd", { text: key.toUpperCase(), "aria-hidden": "true" });
    // A button's name is a text of its own, `name` (a tx, or null for one
    // that the render writes).
    const button = (id, label, key, name = tx(label)) => {
      const text = name === null ? element("span") : element("span", { text: name });
      return element("button", { type: "button", id, "data-key": key,
                                 "aria-keyshortcuts": key.toUpperCase(),
                                 title: tx(key.length > 1 ? "key.anywhere" : "key.button",
                                           { label: tx(label), key: key.toUpperCase() }) },
                     [text, keyCap(key)]);
    };
    const check = (id, label, key) =>
      element("label", { class: "check", title: tx("key.title", { key: key.toUpperCase() }) }, [
        element("input", { type: "checkbox", id, "data-key": key,
                           "aria-keyshortcuts": key.toUpperCase() }),
        " ", tx(label), " ", keyCap(key)]);
    const pace = element("select", { id: "panel-pace", "data-key": "m",
                                     "aria-keyshortcuts": "M",
                                     "aria-label": tx("controls.pace.label") });
    for (const p of paces) pace.append(element("option", { value: p.id, text: tx("pace." + p.id) }));
    const language = element("select", { id: "panel-language" });
    const tags = quindarvexText.available();
    for (const tag of tags) {
      language.append(element("option", { value: tag, lang: tag,
                                           text: quindarvexText.nameOf(tag) }));
    }
    const run = button("panel-run", "controls.run", "p", null);
    const fullscreen = button("panel-fullscreen", "controls.fullscreen", "f", null);
    const announce = element("input", { type: "checkbox", id: "panel-announce" });
    const said = element("p", { id: "panel-said", class: "visually-hidden", "aria-live": "polite" });
    // The buttons one Tab stop (roving.js), the boxes another, laid out
    // as the section's own.
    const checks = element("div", { class: "tools", role: "toolbar",
                                    "aria-label": tx("controls.checks") }, [
      check("panel-bounce", "controls.bounce", "b"),
      check("panel-follow", "controls.follow", "k"),
      element("label", { class: "check" }, [announce, " ", tx("announce")])]);
    const buttons = element("div", { class: "tools", role: "toolbar",
                                     "aria-label": tx("controls.label") }, [
      run, button("panel-step", "controls.step", "s"),
      button("panel-relaunch", "controls.relaunch", "r"), fullscreen,
      button("panel-tell", "controls.tell", readKey)]);
    const root = element("section", { class: "controls", id: "panel-controls",
                                      "aria-label": tx("controls.label") }, [
      buttons,
      element("label", { class: "pace" }, [tx("controls.pace"), " ", pace, " ",
                                           element("kbd", { text: "M" })]),
      checks,
      element("label", { class: "language" }, [tx("controls.language"), " ", language]),
      said]);
    // How to drive the picture: placed by the panel after the live values,
    // so that they stay in view beside the picture on a small screen.
    const help = element("p", { class: "note how", text: tx("howToUse") });
    const $ = (id) => root.querySelector("#" + id);
    const bounce = $("panel-bounce");
    const follow = $("panel-follow");

    toolbar(buttons);
    toolbar(checks);

    run.addEventListener("click", () => actions.run());
    $("panel-tell").addEventListener("click", () => actions.tell());
    $("panel-step").addEventListener("click", () => actions.step());
    $("panel-relaunch").addEventListener("click", () => actions.relaunch());
    fullscreen.addEventListener("click", () => actions.fullscreen());
    // What a user changed is written again at the next render, whatever
    // it was.
    const changed = (input, name, take) => input.addEventListener("change", (e) => {
      forget(input, name);
      take(e.target[name]);
    });
    changed(pace, "value", (id) => actions.pace(id));
    changed(bounce, "checked", (on) => actions.bounce(on));
    changed(follow, "checked", (on) => actions.follow(on));
    changed(announce, "checked", (on) => actions.announce(on));
    changed(language, "value", (tag) => actions.language(tag));

    // From the page's state (with its options) and the panel's store.
    function render({ engine, ui }) {
      const o = engine.options;
      markup.render(ui.language);
      write(run.firstChild, "text", t(engine.running ? "controls.pause" : "controls.run"));
      write(fullscreen.firstChild, "text",
            t(ui.fullscreen ? "controls.fullscreen.leave" : "controls.fullscreen"));
      write(pace, "value", paceOf(o.pace).id);
      write(bounce, "checked", o.pauseAtBounce);
      write(follow, "checked", o.follow);
      write(announce, "checked", ui.announce);
      // A language added since the picker was made is not among its own.
      if (tags.includes(ui.language)) write(language, "value", ui.language);
      write(said, "text", ui.said === null ? "" : t("bounceSaid", {
        bounce: ui.said.bounce, vx: signed(ui.said.vx, 3), r_omega: signed(ui.said.r_omega, 3) }));
    }

    return { root, help, render };
  }

export { createControls, paces, paceOf, paceFor, readKey };
