// The canvas's drawing buffer at the viewport's size in device pixels, and
// its displays as the window system shows a window: its size first, then
// the first display; later, a display after every change of size while the
// animation is stopped. The size comes from a ResizeObserver where the
// browser reports it in device pixels, else from CSS pixels times the
// pixel ratio; the first size, before any layout, from canvasLayout.

  // The room that the page keeps round the canvas, in CSS pixels.
  const ring = 8;          // the focus ring, 4 pixels all round
  const menuRow = 56;      // the menu's button under the canvas
  const lineRoom = 144;    // the canvas's eight lines of text, as text
  const chartRoom = 292;   // one chart under a small canvas, lower, with its caption and its tools
  // One column of the panel: at zoom 1, and a little wider where the
  // projector's zoom magnifies it, so that a chart is twice its own size.
  const columnOf = (zoom) => (zoom > 1 ? 490 * zoom : 440);
  const windowSize = 750;  // the desktop's window

  // The zoom of the panel's sections: larger on a projector's screen.
  function panelZoom(width, height) {
    if (width >= 3200 && height >= 1800) return 2;
    if (width >= 2400 && height >= 1300) return 1.5;
    return 1;
  }

  // The page's layout in a browser window of `width` by `height` CSS
  // pixels, from nothing else (no layout is needed, so that the first
  // frame comes at its size): where the panel goes, and the canvas's side.
  // With the panel, in a window at least 1000 pixels wide and 1.2 times as
  // wide as high, the panel goes beside the canvas: its two columns to the
  // right ("two"), or one to the right and the charts under the canvas
  // ("one"), whichever leaves the canvas larger. Elsewhere, and without the
  // panel, it goes below ("below"). The canvas is square, with room for
  // the menu's row under it and, where it is smaller than the desktop's
  // window, for its lines of text as text; below the panel, as large as
  // the window's width and height allow.
  /** @param {number} width @param {number} height @param {boolean} panel */
  function canvasLayout(width, height, panel) {
    const zoom = panelZoom(width, height);
    const floor = (x) => Math.max(0, Math.floor(x));
    if (panel && width >= 1000 && width >= 1.2 * height) {
      const column = columnOf(zoom);
      const two = floor(Math.min(height - ring - menuRow, width - ring - 2 * column));
      const under = height - ring - menuRow - chartRoom * zoom;
      const across = width - ring - column;
      const big = Math.min(across, under);
      const one = floor(big >= windowSize ? big : Math.min(across, under - lineRoom));
      return two >= one ? { kind: "two", side: two, zoom } : { kind: "one", side: one, zoom };
    }
    // The ring where there is room for it round the desktop's window.
    const room = width >= windowSize + ring && height >= windowSize + ring ? ring : 0;
    return { kind: "below", side: floor(Math.min(width, height) - room), zoom };
  }

  // The layout of the browser's window now given to the page: #program's
  // class ("two", "one" or "below") and its --side, --under and
  // --panel-zoom. A canvas given a size of its own (its corner dragged)
  // has the panel below it, out of its way.
  function layOut(program) {
    const sized = /** @type {HTMLElement} */ (program.querySelector("#viewport")).style.width;
    const layout = canvasLayout(window.innerWidth, window.innerHeight,
                                program.classList.contains("with-panel") && sized === "");
    for (const kind of ["two", "one", "below"]) {
      program.classList.toggle(kind, kind === layout.kind);
    }
    program.style.setProperty("--side", layout.side + "px");
    // The canvas's column down to the charts, in the "one" layout.
    const under = layout.side + ring + menuRow + (layout.side < windowSize ? lineRoom : 0);
    program.style.setProperty("--under", under + "px");
    program.style.setProperty("--panel-zoom", String(layout.zoom));
    return layout;
  }

  /** @param {{ canvas: HTMLCanvasElement,
   *            sceneText: import("./scene_text.js").SceneText,
   *            frames: import("./frames.js").FrameLoop,
   *            isEnded: () => boolean }} parts */
  function createResize({ canvas, sceneText, frames, isEnded }) {
    let shown = false;

    // The drawing buffer at `size`, or the canvas's box; true if it changed.
    function fit(size) {
      const ratio = window.devicePixelRatio || 1;
      const css = canvas.getBoundingClientRect();
      const width = size ? size.width : Math.round(css.width * ratio);
      const height = size ? size.height : Math.round(css.height * ratio);
      if (canvas.width === width && canvas.height === height) return false;
      canvas.width = width;
      canvas.height = height;
      sceneText.refit();
      return true;
    }

    const program = /** @type {HTMLElement} */ (canvas.closest("#program"));
    // Laid out again once the canvas has been given a size of its own, in
    // the next frame, so that what the observer reports is not changed in
    // its own report.
    let laying = 0;
    function layOutAgain() {
      if (laying === 0 && canvas.parentElement.style.width !== "" &&
          !program.classList.contains("below")) {
        laying = requestAnimationFrame(() => {
          laying = 0;
          layOut(program);
        });
      }
    }

    function resized(size) {
      layOutAgain();
      const changed = fit(size);
      if (isEnded()) return;
      if (!shown) {
        shown = true;
        frames.draw();
      } else if (changed && !frames.running()) {
        frames.draw();
      }
    }

    // Watched from now on, the first display at once: before the browser's
    // first rendering update, which then puts it on the screen, so that at
    // that update the frame is there to be shown rather than yet to be
    // drawn. Its size is the layout's, worked out without laying out.
    function start() {
      const ratio = window.devicePixelRatio || 1;
      const first = Math.round(layOut(program).side * ratio);
      const firstSize = { width: first, height: first };
      if (typeof ResizeObserver !== "function") {
        window.addEventListener("resize", () => {
          layOut(program);
          resized(null);
        });
        resized(firstSize);
        return;
      }
      window.addEventListener("resize", () => layOut(program));
      let reported = false;
      const observer = new ResizeObserver((entries) => {
        const entry = entries[entries.length - 1];
        const box = entry.devicePixelContentBoxSize &&
                    entry.devicePixelContentBoxSize[0];
        const size = box ? { width: box.inlineSize, height: box.blockSize } : null;
        // The first display came before the first report, at the size
        // that the layout gave then; where the report's exact size differs
        // (a pixel ratio that is no whole number), the same pose is drawn
        // again at it, without a step.
        if (!reported && shown) {
          reported = true;
          if (fit(size) && !isEnded()) frames.draw(0);
          return;
        }
        reported = true;
        resized(size);
      });
      try {
        observer.observe(canvas, { box: "device-pixel-content-box" });
      } catch (error) {
        observer.observe(canvas);
      }
      resized(firstSize);
    }

    return { start, resized };
  }

export { createResize };
