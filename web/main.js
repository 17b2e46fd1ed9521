// Starts the page: the module's compilation (begun by the module's own
// script, quindarvexModuleLoaded) and the WebGL context with its programs
// first, then the page over the module's core, and, once its first frame is
// on the screen and the page's last script has been read, the teaching
// panel beside it, which opens the link's run (?panel=off leaves the panel
// out, and the page opens the link itself). The panel's modules are
// evaluated only then: the bundle keeps them in a function of their own,
// which the import below calls.

import * as quindarvexCore from "./core.js";
import { quindarvexGlyphs } from "./fonts/glyphs.js";
import * as quindarvexPage from "./page.js";
import * as quindarvexText from "./panel/text.js";
import * as quindarvexRenderer from "./renderer.js";
// Every table in panel/lang/, by the name of its file, English first: a
// module that build_page.js makes of the folder.
import languageTables from "quindarvex:languages";

  Object.assign(quindarvexText.languages, languageTables);
  // What the tests reach by name, besides the surface and the panel.
  window.quindarvexCore = quindarvexCore;
  window.quindarvexText = quindarvexText;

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
  // The page's texts around the canvas, from the English table at first,
  // then in the browser's language, where there is a table for it; a link
  // or the panel's picker may choose another.
  const { put, tx } = quindarvexText;
  const pageTexts = [["#program > h1", "text", "page.heading"],
                     ["#scene", "aria-label", "page.canvas"],
                     ["#ended-title", "text", "page.ended"],
                     ["#start-again", "text", "page.again.button"],
                     ["#scene-menu", "text", "menuButton"]];
  for (const [selector, name, key] of pageTexts) put(document.querySelector(selector), name, tx(key));
  quindarvexText.setLanguage(quindarvexText.browserLanguage());

  const canvas = document.getElementById("scene");
  // Set up while the module compiles; the renderer takes it over.
  const context = quindarvexRenderer.startContext(canvas);
  const withPanel = new URLSearchParams(location.search).get("panel") !== "off";

  // After the frame that resolved `ready` has been shown, and the page's
  // scripts have all been read.
  const afterShown = () => new Promise(/** @param {(value?: unknown) => void} resolve */ (resolve) =>
    requestAnimationFrame(() => setTimeout(resolve, 0)));
  const scriptsRead = () => new Promise(/** @param {(value?: unknown) => void} resolve */ (resolve) => {
    if (document.readyState !== "loading") resolve();
    else document.addEventListener("DOMContentLoaded", resolve, { once: true });
  });

  async function main() {
    // The panel's room kept from the first frame on (resize.js).
    if (withPanel) document.getElementById("program").classList.add("with-panel");
    const core = quindarvexCore.createCore(await quindarvexModuleLoaded);
    const page = quindarvexPage.createPage({
      viewport: document.getElementById("viewport"),
      canvas,
      ended: document.getElementById("ended"),
      core,
      glyphs: quindarvexGlyphs,
      context,
      onFirstFrame: resolveReady,
    });
    Object.assign(surface, page.surface);
    await surface.ready;
    if (!withPanel) {
      // The panel opens a link; without it, the page opens its own (as
      // Start again loads it), in the language the link names.
      const fragment = location.hash.slice(1);
      if (fragment !== "") quindarvexText.setLanguage(page.openLink(fragment).language);
      return;
    }
    await afterShown();
    await scriptsRead();
    try {
      const { mountPanel } = await import("./panel/panel.js");
      window.quindarvexPanel = mountPanel(page, document.getElementById("program"));
    } catch (error) {
      const p = document.getElementById("panel-notice");
      if (p) {
        quindarvexText.put(p, "text", quindarvexText.tx("panelFailed", { reason: error.message }));
        p.hidden = false;
      }
      throw error;
    }
  }

  main().catch((error) => {
    const failed = document.getElementById("failed");
    quindarvexText.put(failed, "text", quindarvexText.tx("programFailed", { reason: error.message }));
    failed.hidden = false;
    rejectReady(error);
  });
