// The canvas's drawing buffer at the viewport's size in device pixels, and
// its displays as the window system shows a window: its size first, then
// the first display; later, a display after every change of size while the
// animation is stopped. The size comes from a ResizeObserver where the
// browser reports it in device pixels, else from CSS pixels times the
// pixel ratio.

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

    function resized(size) {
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
    // drawn.
    function start() {
      if (typeof ResizeObserver !== "function") {
        window.addEventListener("resize", () => resized(null));
        resized(null);
        return;
      }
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
      resized(null);
    }

    return { start, resized };
  }

export { createResize };
