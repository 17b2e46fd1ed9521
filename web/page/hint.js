// The first minute's hint beside the canvas (p#scene-hint): a click or a
// tap on the picture gives it the keys and says, in the page's language,
// what starts the ball on this device: taps on a touch screen (or with a
// pen), keys with a mouse; "twice" at first and "once more" after the first
// press, as the idle toggle stands, with the teaching panel's Run where the
// page has one. Once the ball has run, or the program has ended, the hint
// is gone for good. The canvas's own texts are the window's and stay so.

import * as quindarvexText from "../panel/text.js";

  const { put, tx } = quindarvexText;

  /** @param {{ hint: HTMLElement, canvas: HTMLCanvasElement,
   *            core: import("../core.js").Core, isEnded: () => boolean,
   *            onFrame: (f: () => void) => () => void }} parts */
  function createHint({ hint, canvas, core, isEnded, onFrame }) {
    let device = null;  // "touch" or "keys", once the picture has been pressed
    let gone = false;
    let stopFrames = null;
    let said = "";  // what the hint says, by its keys: written again only when it changes

    // The hint as the run stands now: gone once the ball has run.
    function update() {
      if (gone || device === null) return;
      const s = core.state();
      if (isEnded() || s.running === 1) {
        gone = true;
        hint.hidden = true;
        if (stopFrames) stopFrames();
        return;
      }
      // The next press starts the ball where the toggle is 0.
      const key = `hint.${device}${s.idle_toggle === 0 ? ".again" : ""}`;
      const run = document.getElementById("panel-run") !== null;
      if (key + run !== said) {
        said = key + run;
        const start = tx(key);
        put(hint, "text", run ? tx("hint.run", { start, run: tx("controls.run") }) : start);
      }
      hint.hidden = false;
      // Started from anywhere (a key, a tap, the panel's Run): gone at the
      // first frame that runs.
      if (!stopFrames) stopFrames = onFrame(update);
    }

    canvas.addEventListener("pointerdown", (event) => {
      if (gone || isEnded()) return;
      canvas.focus();
      device = event.pointerType === "mouse" ? "keys" : "touch";
      update();
    });

    return { update };
  }

  /** @typedef {ReturnType<typeof createHint>} Hint */

export { createHint };
