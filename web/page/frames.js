// The page's frames: each one record from the module (core.frame), drawn
// by the renderer and its text put beside the canvas, and the animation
// frames that run them while the engine's animation runs. What a frame
// takes (the pace, the hold, the follow camera, the ghost, the overlay)
// the engine decides; the loop only asks and draws.

import * as quindarvexRenderer from "../renderer.js";

  /** @param {{ core: import("../core.js").Core, canvas: HTMLCanvasElement,
   *            display: import("./display.js").Display,
   *            sceneText: import("./scene_text.js").SceneText,
   *            isEnded: () => boolean, state: () => any,
   *            onFirstFrame: (() => void) | null }} parts */
  function createFrameLoop({ core, canvas, display, sceneText, isEnded, state, onFirstFrame }) {
    const windowSteps = core.constants.frame_steps;
    let stepsPerFrame = windowSteps;
    let frameRequest = 0;
    /** @type {import("../core.js").Frame | null} */
    let lastFrame = null;  // the frame drawn last
    const listeners = new Set();
    // What the page has done, for the tests: canvas drawings and its own
    // animation-frame callbacks.
    const counts = { draws: 0, animationFrames: 0 };

    const running = () => core.options().running;

    function notify() {
      if (listeners.size === 0) return;
      const s = state();
      for (const f of listeners) f(s);
    }

    // On a touch screen, a canvas smaller than the desktop's window leaves
    // its text to its lines below it, out of the ball's way: a phone's
    // canvas is too small to show it clear of the ball, or whole.
    const touch = matchMedia("(pointer: coarse)").matches;

    function drawn(frame) {
      lastFrame = frame;
      const renderer = display.renderer();
      if (renderer) {
        renderer.draw(frame, !(touch && sceneText.small()));
        ++counts.draws;
      }
    }

    // A frame drawn and its text shown, then told.
    function present(frame) {
      drawn(frame);
      sceneText.show(frame.text, frame.lineStep);
      sync();  // a stop at a bounce pauses
      if (onFirstFrame) {
        onFirstFrame();
        onFirstFrame = null;
      }
      notify();
    }

    // Frames for the window that the canvas shows: its own size, or, where
    // it magnifies its text, the window that it magnifies.
    const shownWindow = () => quindarvexRenderer.windowOf(canvas.width, canvas.height);
    const frameOf = (request, steps) => {
      const { width, height } = shownWindow();
      return core.frame(request, steps, performance.now(), width, height);
    };

    // One frame: `steps` steps exactly, or, left out, the paced steps (the
    // test surface's steps per frame, if it set them).
    function draw(steps) {
      if (isEnded()) return;
      if (display.lost()) {
        // Nothing to draw on: a step asked for is taken all the same.
        if (steps > 0) {
          core.steps(steps);
          notify();
        }
        return;
      }
      if (steps !== undefined) present(frameOf("steps", steps));
      else if (stepsPerFrame !== windowSteps) present(frameOf("steps", stepsPerFrame));
      else present(frameOf("paced", 0));
    }

    // A step of the run shown again from the timeline: held there, with the
    // camera as it was at that step.
    function showStep(step) {
      if (isEnded()) return;
      core.showStep(step);
      sync();
      if (!display.lost()) drawn(frameOf("held", 0));
      notify();
    }

    // A link's run replayed (core.openLink): its last frame drawn, and, if
    // choices came after its last step, the pose held drawn again.
    function openLink(fragment) {
      const { width, height } = shownWindow();
      const link = core.openLink(fragment, width, height);
      if (link.notice !== "" || isEnded()) return link;
      sync();
      if (display.lost()) notify();
      else present(link.frame);
      if (link.choicesAfter) draw(0);
      return link;
    }

    function tick() {
      ++counts.animationFrames;
      frameRequest = 0;
      if (isEnded() || !running()) return;
      draw();
      sync();
    }

    // The animation frames requested while the engine runs, none else.
    function sync() {
      const on = !isEnded() && running();
      if (on && frameRequest === 0) {
        frameRequest = requestAnimationFrame(tick);
      } else if (!on && frameRequest !== 0) {
        cancelAnimationFrame(frameRequest);
        frameRequest = 0;
      }
    }

    return {
      draw,
      showStep,
      openLink,
      sync,
      running,
      counts: () => ({ ...counts }),
      lastFrame: () => lastFrame,
      setStepsPerFrame(n) {
        stepsPerFrame = Math.max(0, Math.floor(n));
      },
      onFrame(f) {
        listeners.add(f);
        return () => listeners.delete(f);
      },
    };
  }

  /** @typedef {ReturnType<typeof createFrameLoop>} FrameLoop */

export { createFrameLoop };
