// The canvas's lines as text beside it (ul#scene-text): shown where the
// canvas cannot show them whole at their own pixel size, or is smaller than
// the desktop's window; else there for a screen reader only.

import * as quindarvexRenderer from "../renderer.js";

  /** @param {{ list: HTMLElement, canvas: HTMLCanvasElement,
   *            display: import("./display.js").Display }} parts */
  function createSceneText({ list, canvas, display }) {
    let shownText = null;
    let lastRuns = [];
    let lastLineStep = 0;

    // Smaller than the desktop's window: its size in CSS pixels from its
    // buffer's, which takes no layout.
    function small() {
      const ratio = window.devicePixelRatio || 1;
      return canvas.width / ratio < 749.5 || canvas.height / ratio < 749.5;
    }

    function fits(runs, lineStep) {
      const renderer = display.renderer();
      if (!renderer || small()) return false;
      const glyphs = runs.reduce((n, r) => n + r.bytes.filter((c) => c > 32).length, 0);
      const { width, height } = quindarvexRenderer.windowOf(canvas.width, canvas.height);
      const inside = renderer.textRectangles(runs, width, height, lineStep)
                         .filter(([x, y, w, h]) => x >= 0 && y >= 0 &&
                                 x + w <= width && y + h <= height);
      return inside.length >= glyphs;
    }

    return {
      small,
      // A frame's text runs, a newline `lineStep` pixels lower.
      show(runs, lineStep) {
        lastRuns = runs;
        lastLineStep = lineStep;
        const lines = runs.map((r) => String.fromCharCode(...r.bytes));
        const joined = lines.join("\n");
        if (joined === shownText) return;
        shownText = joined;
        // Measured again only when the text or the canvas's size changes,
        // and before the lines change: the canvas's box is read from the
        // layout as it stands, which a change of the lines would make the
        // browser lay out anew at once.
        const fit = fits(runs, lineStep);
        list.replaceChildren(...lines.map((line) => {
          const li = document.createElement("li");
          li.textContent = line;
          return li;
        }));
        list.classList.toggle("shown", !fit);
      },
      // Measured again: the canvas's size changed.
      refit() {
        list.classList.toggle("shown", !fits(lastRuns, lastLineStep));
      },
    };
  }

  /** @typedef {ReturnType<typeof createSceneText>} SceneText */

export { createSceneText };
