// The panel's timeline and pinned run: a slider over the run so far, with
// one step back and one step forward, that shows any earlier step again
// (the canvas, the figures and the charts' cursor), and "Pin this run",
// whose ghost replays the pinned run beside the ball after each relaunch.
//
// A step shown again is the run as it was at that step, before any choice
// made after it; the later steps are kept until the run goes on from there
// (Run, Step, a menu choice, a relaunch), which discards them.

import * as quindarvexDom from "./dom.js";
import * as quindarvexText from "./text.js";

  const t = (key, values) => quindarvexText.t(key, values);
  const tx = (key, values) => quindarvexText.tx(key, values);
  const whole = (n) => quindarvexText.number(n, 0);

  const { element } = quindarvexDom;

  // The section's markup; every text is set as text.
  function build() {
    return element("section", { class: "timeline", "aria-label": tx("timeline.section") }, [
      element("h2", { text: tx("timeline.title") }),
      element("div", { class: "timeline-row" }, [
        element("button", { type: "button", id: "panel-back", title: tx("timeline.back.title") },
                [tx("timeline.back")]),
        element("input", { type: "range", id: "panel-timeline", min: "0", max: "0",
                           step: "1", value: "0", "aria-label": tx("timeline.slider") }),
        element("button", { type: "button", id: "panel-forward", title: tx("timeline.forward.title") },
                [tx("timeline.forward")])]),
      element("p", { id: "panel-timeline-label", class: "note", text: "" }),
      element("div", { class: "timeline-row" }, [
        element("button", { type: "button", id: "panel-pin", title: tx("pin.title") }, [tx("pin")]),
        element("button", { type: "button", id: "panel-unpin", hidden: "" }, [tx("pin.remove")]),
        element("label", { class: "check" }, [
          element("input", { type: "checkbox", id: "panel-ghost", checked: "" }),
          " ", tx("pin.show")])]),
      element("p", { id: "panel-pinned", class: "note" }),
    ]);
  }

  // The timeline over `page`, put at the end of `column`. `charts` are the
  // panel's; `ranOn(takeOffs)` tells the panel that the run went on from an
  // earlier step, with that many take-offs left.
  /** @param {import("../page.js").Page} page */
  function createTimeline(page, column, { charts, ranOn }) {
    const core = page.core;
    const root = build();
    column.append(root);
    const $ = (id) => root.querySelector("#" + id);
    const slider = $("panel-timeline");
    let lastStep = 0;

    function pinnedText() {
      const g = core.ghost();
      if (!g.pinned) return t("pin.none");
      const when = g.shown
        ? (g.by_time ? t("pin.by_time") : t("pin.by_steps"))
        : t("pin.waiting");
      return t("pin.pinned", { steps: whole(g.pinned_steps), launch: whole(g.launch_steps) }) + " " + when;
    }

    // After every frame and choice: the slider's range and place, the
    // label, the charts' cursor.
    function update() {
      const tl = core.timeline();
      if (tl.last_step < lastStep) {
        // The run went on from an earlier step: the later samples go.
        const r = core.readouts();
        charts.trim(r.sim_clock);
        ranOn(core.takeOffs(0).length);
      }
      lastStep = tl.last_step;
      slider.max = String(tl.last_step);
      if (Number(slider.value) !== tl.step_shown) slider.value = String(tl.step_shown);
      const label = tl.step_shown === tl.last_step
        ? t("timeline.at_end", { step: whole(tl.step_shown) })
        : t("timeline.shown", { step: whole(tl.step_shown), last: whole(tl.last_step) });
      if ($("panel-timeline-label").textContent !== label) $("panel-timeline-label").textContent = label;
      const pinned = pinnedText();
      if ($("panel-pinned").textContent !== pinned) $("panel-pinned").textContent = pinned;
      $("panel-unpin").hidden = !core.ghost().pinned;
      const r = core.readouts();
      charts.setCursor(tl.step_shown < tl.last_step ? r : null);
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
        update();
      },
      unpin() {
        core.unpin();
        charts.unpin();
        page.redraw();
      },
    };
    slider.addEventListener("input", () => show(Number(slider.value)));
    $("panel-back").addEventListener("click", () => actions.back());
    $("panel-forward").addEventListener("click", () => actions.forward());
    $("panel-pin").addEventListener("click", () => actions.pin());
    $("panel-unpin").addEventListener("click", () => actions.unpin());
    $("panel-ghost").addEventListener("change", (e) => page.setGhostShown(e.target.checked));

    return {
      update,
      actions,
      // Whether an earlier step is shown: the charts take no sample then.
      viewing: () => {
        const tl = core.timeline();
        return tl.step_shown < tl.last_step;
      },
    };
  }

export { createTimeline };
