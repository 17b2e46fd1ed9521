// window.quindarvex, the surface that the browser tests use (its members
// are listed in web/page.js).

import * as quindarvexMenus from "../menus.js";

  /** @param {{ core: import("../core.js").Core, tree: any, viewport: HTMLElement,
   *            display: import("./display.js").Display,
   *            frames: import("./frames.js").FrameLoop,
   *            resized: (size: any) => void, state: () => any,
   *            setRunning: (on: boolean) => void,
   *            onChoice: (f: (event: string) => void) => () => void }} parts */
  function createSurface({ core, tree, viewport, display, frames, resized, state, setRunning,
                           onChoice }) {
    return {
      state,
      picture: display.picture,  // false without WebGL 2
      menuTree: () => quindarvexMenus.publicTree(tree),
      module: core.module,
      engine: core.engine,  // the module's handle of the page's engine
      debug: {
        frame: () => frames.draw(),
        counts: frames.counts,
        resize(width, height) {
          viewport.style.width = width + "px";
          viewport.style.height = height + "px";
          resized(null);
        },
        // The view of the frame drawn last.
        view: () => frames.lastFrame().view,
      },
      setStepsPerFrame: frames.setStepsPerFrame,
      setRunning: (on) => setRunning(Boolean(on)),
      onFrame: frames.onFrame,
      onChoice,
    };
  }

export { createSurface };
