// The canvas's picture: the WebGL 2 renderer, or none where the browser
// offers no WebGL 2 (the run goes on without its picture: the canvas's text
// beside it, and the panel's figures, charts, CSV and link). A lost GL
// context draws nothing until it is back; then the renderer is built again
// and `restored` is called.

import * as quindarvexRenderer from "../renderer.js";
import * as quindarvexText from "../panel/text.js";

  // No WebGL 2: the notice says what to do, and the canvas is left out of
  // the keyboard's way.
  function noPicture(viewport, canvas, error) {
    const failed = document.getElementById("failed");
    quindarvexText.put(failed, "text", quindarvexText.tx("noWebgl", { reason: error.message }));
    failed.hidden = false;
    canvas.removeAttribute("tabindex");
    canvas.setAttribute("aria-hidden", "true");
    viewport.classList.add("no-picture");
  }

  // `context`: the renderer's context as startContext began it.
  /** @param {{ viewport: HTMLElement, canvas: HTMLCanvasElement,
   *            core: import("../core.js").Core, glyphs: any, context: any,
   *            restored: () => void }} parts */
  function createDisplay({ viewport, canvas, core, glyphs, context, restored }) {
    /** @type {quindarvexRenderer.Renderer | null} */
    let renderer = null;
    let lost = false;
    try {
      renderer = new quindarvexRenderer.Renderer(canvas, core, glyphs, context);
    } catch (error) {
      noPicture(viewport, canvas, error);
    }
    canvas.addEventListener("webglcontextlost", (event) => {
      event.preventDefault();
      lost = true;
    });
    canvas.addEventListener("webglcontextrestored", () => {
      renderer = new quindarvexRenderer.Renderer(canvas, core, glyphs);
      const problem = renderer.problem();
      if (problem !== "") throw new Error(problem);
      lost = false;
      restored();
    });
    return {
      picture: renderer !== null,  // false without WebGL 2
      // Once the first frame is on the screen, when the answer no longer
      // waits for the driver: programs that could not be built leave the
      // picture out, as without WebGL 2.
      checkPrograms() {
        const problem = renderer === null ? "" : renderer.problem();
        if (problem === "") return;
        renderer = null;
        noPicture(viewport, canvas, new Error(problem));
      },
      // The renderer, null without WebGL 2.
      renderer: () => renderer,
      // Whether the context is lost: nothing can be drawn.
      lost: () => lost,
    };
  }

  /** @typedef {ReturnType<typeof createDisplay>} Display */

export { createDisplay };
