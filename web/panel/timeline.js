// The panel's timeline and pinned run: a slider over the run so far, with
// one step back and one step forward, that shows any earlier step again
// (the canvas, the figures and the charts' cursor), and "Pin this run",
// whose ghost replays the pinned run beside the ball after each relaunch.
//
// A step shown again is the run as it was at that step, before any choice
// made after it; the later steps are kept until the run goes on from there
// (Run, Step, a menu choice, a relaunch), which discards them: the
// charts then drop their later samples (the panel's frame loop sees it).

import { createMarkup, forget, write } from "./dom.js";
import * as quindarvexText from "./text.js";

  const { t, tx } = quindarvexText;
  const whole = (n) => quindarvexText.number(n, 0);

  // The timeline over `page`; `charts` are the panel's, `changed()` is
  // called after a change that no frame follows.
  /** @param {import("../page.js").Page} page */
  function createTimeline(page, { charts, changed }) {
    const core = page.core;
    const markup = createMarkup();
    const { element } = markup;
    const slider = element("input", { type: "range", id: "panel-timeline", min: "0", max: "0",
                                      step: "1", value: "0", "aria-label": tx("timeline.slider") });
    const label = element("p", { id: "panel-timeline-label", class: "note", text: "" });
    const back = element("button", { type: "button", id: "panel-back",
                                     title: tx("timeline.back.title") }, [tx("timeline.back")]);
    const forward = element("button", { type: "button", id: "panel-forward",
                                        title: tx("timeline.forward.title") },
                            [tx("timeline.forward")]);
    const pin = element("button", { type: "button", id: "panel-pin", title: tx("pin.title") },
                        [tx("pin")]);
    const unpin = element("button", { type: "button", id: "panel-unpin", hidden: "" },
                          [tx("pin.remove")]);
    const ghost = element("input", { type: "checkbox", id: "panel-ghost", checked: "" });
    const pinned = element("p", { id: "panel-pinned", class: "note" });
    const root = element("section", { class: "timeline", "aria-label": tx("timeline.section") }, [
      element("h2", { text: tx("timeline.title") }),
      element("div", { class: "timeline-row" }, [back, slider, forward]),
      label,
      element("div", { class: "timeline-row" }, [
        pin, unpin, element("label", { class: "check" }, [ghost, " ", tx("pin.show")])]),
      pinned,
    ]);

    function pinnedText(g) {
      if (!g.pinned) return t("pin.none");
      const when = g.shown
        ? (g.by_time ? t("pin.by_time") : t("pin.by_steps"))
        : t("pin.waiting");
      return t("pin.pinned", { steps: whole(g.pinned_steps), launch: whole(g.launch_steps) }) +
             " " + when;
    }

    // The slider's range and place, the label, the pinned run, when the
    // figures are due; whether the ghost is drawn, from the page's options.
    function render({ engine, ui, figures }) {
      markup.render(ui.language);
      write(ghost, "checked", engine.options.ghostShown);
      if (!figures) return;
      const tl = core.timeline();
      write(slider, "max", String(tl.last_step));
      write(slider, "value", String(tl.step_shown));
      write(label, "text", tl.step_shown === tl.last_step
        ? t("timeline.at_end", { step: whole(tl.step_shown) })
        : t("timeline.shown", { step: whole(tl.step_shown), last: whole(tl.last_step) }));
      const g = core.ghost();
      write(pinned, "text", pinnedText(g));
      write(unpin, "hidden", !g.pinned);
    }

    function show(step) {
      const tl = core.timeline();
      page.showStep(Math.max(0, Math.min(tl.last_step, step)));
    }

    const actions = {
      show,
      back: () => show(core.timeline().step_shown - 1),
      forward: () => show(core.timeline().step_shown + 1),
      pin() {
        core.pin();
        // The pinned run's path from its last launch.
        const launches = core.takeOffs(0).filter((o) => o.bounce === 0);
        charts.pin(launches.length > 0 ? launches[launches.length - 1].sim_clock : -Infinity);
        changed();
      },
      unpin() {
        core.unpin();
        charts.unpin();
        page.redraw();
        changed();
      },
    };
    slider.addEventListener("input", (e) => {
      forget(slider, "value");
      show(Number(/** @type {HTMLInputElement} */ (e.target).value));
    });
    back.addEventListener("click", () => actions.back());
    forward.addEventListener("click", () => actions.forward());
    pin.addEventListener("click", () => actions.pin());
    unpin.addEventListener("click", () => actions.unpin());
    ghost.addEventListener("change", (e) => {
      forget(ghost, "checked");
      page.setOptions({ ghostShown: /** @type {HTMLInputElement} */ (e.target).checked });
      changed();
    });

    return { root, render, actions };
  }

export { createTimeline };
