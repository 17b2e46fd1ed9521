// Starts the page: the WebGL context and the module's compilation first,
// then the page over the module's core, and, once its first frame is on
// the screen, the teaching panel beside it (?panel=off leaves it out).

"use strict";

(() => {
  let resolveReady;
  let rejectReady;
  // There from the start, so that a test can wait for the first frame at
  // once; the rest of the surface is added once the module has loaded.
  const surface = {
    ready: new Promise((resolve, reject) => {
      resolveReady = resolve;
      rejectReady = reject;
    }),
  };
  window.quindarvex = surface;

  const canvas = document.getElementById("scene");
  // Asked for now, the context is set up while the module compiles; the
  // renderer gets this same context.
  canvas.getContext("webgl2", quindarvexRenderer.contextAttributes);
  const moduleLoaded = createQuindarvexModule();
  const withPanel = new URLSearchParams(location.search).get("panel") !== "off";

  // After the frame that resolved `ready` has been shown.
  const afterShown = () => new Promise((resolve) =>
    requestAnimationFrame(() => setTimeout(resolve, 0)));

  async function main() {
    const core = quindarvexCore.createCore(await moduleLoaded);
    const page = quindarvexPage.createPage({
      viewport: document.getElementById("viewport"),
      canvas,
      ended: document.getElementById("ended"),
      core,
      glyphs: quindarvexGlyphs,
      onFirstFrame: resolveReady,
    });
    Object.assign(surface, page.surface);
    await surface.ready;
    if (!withPanel) return;
    await afterShown();
    try {
      window.quindarvexPanel =
        quindarvexPanel.createPanel(page, document.getElementById("program"));
    } catch (error) {
      const p = document.getElementById("panel-notice");
      if (p) {
        p.textContent = "The panel could not start: " + error.message;
        p.hidden = false;
      }
      throw error;
    }
  }

  main().catch((error) => {
    const failed = document.getElementById("failed");
    failed.textContent = "The program could not start: " + error.message;
    failed.hidden = false;
    rejectReady(error);
  });
})();
