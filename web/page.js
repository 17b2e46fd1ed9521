// The page's program: the core's run drawn on the canvas by the WebGL 2
// renderer, driven by the keyboard and the pop-up menu as the desktop
// window drives it.
//
// DOM
//   #viewport           the program's "window", 750 by 750 CSS pixels at
//                       first (smaller if the browser's window is), with a
//                       handle at its lower-right corner to resize it. On a
//                       touch screen, or opened in less room, it is square
//                       (class "square"): as large as the room allows.
//   canvas#scene        fills #viewport; its drawing buffer follows the
//                       viewport's size in device pixels. It has tabindex 0
//                       and takes the focus on load and on click; keys are
//                       read from keydown on it.
//   div.menu[role=menu] one per open menu, entries div[role=menuitem] whose
//                       textContent is the label exactly (white-space: pre);
//                       entries that open a submenu have aria-haspopup=true.
//   #ended              hidden until the program ends; then says that it has
//                       ended and that reloading the page starts it again.
//   #failed             the notice of a browser without WebGL 2: what to do.
//   button#scene-menu   below the canvas: opens the pop-up menu.
//   ul#scene-text       the canvas's lines of text (the intro screen or the
//                       HUD) as text, one li per line, as the frame drawn
//                       last gives them; shown (class "shown") where the
//                       canvas is smaller than 750 by 750 CSS pixels or its
//                       drawing buffer cannot hold them, else there for a
//                       screen reader only.
//
// Input
//   Any key that types a character (Return, Backspace and Delete included),
//   Escape and Tab aside, flips the idle toggle: the first press leaves the
//   animation stopped, the second starts it, the third stops it. Keys that
//   type nothing (arrows, function keys, modifiers alone) do nothing, and
//   keys held with Control, Alt or Meta are left to the browser. Tab and
//   Shift+Tab are the browser's too: they move the focus out of the canvas
//   and back, as on any page.
//   Escape, and "Quit" in the menu, end the program: no further frame, no
//   further input, the canvas as last drawn, #ended shown.
//   The right button (contextmenu, its default prevented) opens the menu at
//   the pointer. Hovering a submenu entry opens it; a click on a choice
//   chooses and closes; Escape or a click outside closes without choosing.
//   The menu key (ContextMenu) and Shift+F10 open it too, its first entry
//   focused, as does the menu button; the arrows, Enter, Space and Escape
//   are then the menu's (web/menus.js). The focus comes back to the canvas
//   when the menu closes.
//   Touch (and a pen): a tap on the canvas is a key press (Return), so two
//   taps start the ball; a long press (500 ms, the finger still) opens the
//   menu where it rests, once, whether or not the browser also sends
//   contextmenu for it, and is no tap: the animation stays as it was.
//
// Frames
//   Running: one frame per requestAnimationFrame. Stopped: a frame only on
//   the first display, after a resize and when a menu closes. A frame takes
//   the steps that the pace gives (the window's two at first, one per ball
//   pass), then the drawing. Paused from the teaching panel (its pause, a
//   step, a stop at a bounce), the ball stays put whatever is redrawn.
//   While the WebGL context is lost, nothing is drawn and a frame takes no
//   step; a step asked for by name is still taken.
//
// window.quindarvex, the surface that the browser tests use
//   ready            Promise, resolved once the first frame is drawn (or,
//                    without WebGL 2, taken without its picture; rejected
//                    if the program cannot start at all); window.quindarvex
//                    and ready exist from the start, the rest once the
//                    module has loaded, before the first frame.
//   picture          false where the browser gives no WebGL 2: the run goes
//                    on without its picture, #failed says what to do.
//   state()          {frames, steps, running, ended, sim_clock, ball_phase,
//                    ball_x, ball_y, ball_angle, vxo, vyo, vthetao,
//                    flight_time, contact_time, keep_mode, param_ratio: [8],
//                    flight_dt}; numbers as doubles widened from the floats.
//   debug.frame()    draws one frame now, as an exposure does.
//   debug.counts()   {draws, animationFrames}: the canvas's drawings and the
//                    page's own animation-frame callbacks so far.
//   debug.resize(w, h)  resizes #viewport to w by h CSS pixels and redraws
//                    as a resize does.
//   menuTree()       the top-level menu's entries: {label, value} for a
//                    choice, {label, children: [...]} for a submenu.
//   module           the Emscripten module (the core's exports).
//   setStepsPerFrame(n)  model steps per frame whatever the pace (default
//                    2, which leaves the steps to the pace; with more, only
//                    the last two are shown; with one or none, both passes
//                    show the pose then held).
//   setRunning(run)  starts (true) or stops (false) the animation, the idle
//                    toggle set as a key press that did so sets it, so that
//                    the next key press stops or starts it again.
//   onFrame(f)       calls f(state()) after every frame; returns a function
//                    that stops the calls.
//   onChoice(f)      calls f(event) for every menu choice but "Quit", with
//                    the choice as a trace event "@S:CHOICE": S the number
//                    of the model step that the choice comes before, e.g.
//                    "@2348:speed=5", "@1:vthetao=1", "@900:keep-modified".

import * as quindarvexMenus from "./menus.js";
import * as quindarvexRenderer from "./renderer.js";
import * as quindarvexText from "./panel/text.js";

  // The character code that the desktop's keyboard callback would get for
  // a key, or null for a key that reaches no callback there. Keys held with
  // Control, Alt or Meta are the browser's own commands (reload, close,
  // new tab) and are left to it; AltGr characters still count.
  function characterCode(event, returnKey) {
    const altGraph = event.getModifierState && event.getModifierState("AltGraph");
    if ((event.ctrlKey || event.altKey || event.metaKey) && !altGraph) return null;
    if (event.key === "Tab") return null;  // the focus moves on
    const named = { Escape: 27, Enter: returnKey, Backspace: 8, Delete: 127 };
    if (event.key in named) return named[event.key];
    if ([...event.key].length !== 1) return null;
    const code = event.key.codePointAt(0);
    return code < 256 ? code : 63;  // beyond Latin-1: "?"
  }

  // The page over `core`: its canvas, menus and frames. `context`: the
  // renderer's context as startContext began it. `onFirstFrame` is called
  // once the first frame is drawn. Returns the page's controls for
  // the teaching panel and, as `surface`, what window.quindarvex offers.
  /** @param {{ core: import("./core.js").Core, [part: string]: any }} parts */
  function createPage({ viewport, canvas, ended, core, glyphs, context,
                        onFirstFrame }) {
    // Without WebGL 2 the run goes on without its picture: the canvas's
    // text beside it, and the panel's figures, charts, CSV and link.
    let renderer = null;
    try {
      renderer = new quindarvexRenderer.Renderer(canvas, core, glyphs, context);
    } catch (error) {
      noPicture(viewport, canvas, error);
    }
    const sceneText = document.getElementById("scene-text");
    // A touch screen's canvas, or one opened in less room than the
    // window's, is square; a desktop's is clamped by the browser's window.
    const roomShort = viewport.parentElement.clientWidth < core.constants.window_size ||
      window.innerHeight < core.constants.window_size;
    if (roomShort || matchMedia("(pointer: coarse)").matches) {
      viewport.classList.add("square");
    }
    const tree = core.menuTree();

    let running = false;
    let isEnded = false;
    let contextLost = false;
    let frameRequest = 0;
    let stepsPerFrame = core.constants.frame_steps;
    let held = false;             // paused from the panel
    let lastRunningFrame = null;  // performance.now() of the last running frame
    let follow = false;           // the camera keeps the ball in view
    let shift = 0;                // the camera's shift along the floor
    let rise = 0;                 // and upward
    let overlaysOn = false;       // something is drawn over the scene
    let lastOverlay = null;       // what was drawn over the last frame
    const frameListeners = new Set();
    const choiceListeners = new Set();
    // What the page has done, for the tests: canvas drawings and its own
    // animation-frame callbacks.
    const counts = { draws: 0, animationFrames: 0 };

    function state() {
      const s = core.state();
      delete s.idle_toggle;
      return { ...s, running, ended: isEnded };
    }

    function notifyFrame() {
      if (frameListeners.size === 0) return;
      const s = state();
      for (const f of frameListeners) f(s);
    }

    // The steps of a paced frame: none while held; otherwise the pace's,
    // with the wall clock's time since the last running frame.
    function pacedFrame() {
      if (running) held = false;
      if (held) return core.nextFrame(0);
      const now = performance.now();
      const wall = running && lastRunningFrame !== null
                       ? (now - lastRunningFrame) / 1000 : 0;
      lastRunningFrame = running ? now : null;
      return core.pacedFrame(wall);
    }

    // One frame: `steps` steps exactly, or, left out, the paced steps.
    function drawFrame(steps) {
      if (isEnded) return;
      if (contextLost) {
        // Nothing to draw on: a step asked for is taken all the same.
        if (steps > 0) {
          core.steps(steps);
          notifyFrame();
        }
        return;
      }
      // The camera follows the pose drawn last.
      if (follow) {
        rise = core.followRise(shift, rise);
        shift = core.follow(shift);
        if (renderer) renderer.setCameraShift(shift, rise);
      }
      let frame;
      if (steps !== undefined) frame = core.nextFrame(steps);
      else if (stepsPerFrame !== core.constants.frame_steps) frame = core.nextFrame(stepsPerFrame);
      else frame = pacedFrame();
      frame.ghost = ghostPose();
      if (renderer) {
        renderer.draw(frame);
        ++counts.draws;
        drawOverlays();
      }
      showText(frame.text);
      if (steps === undefined && stepsPerFrame === core.constants.frame_steps && core.stoppedAtBounce()) {
        pause();
      }
      if (onFirstFrame) {
        onFirstFrame();
        onFirstFrame = null;
      }
      notifyFrame();
    }

    // The panel's overlays over the frame just drawn; nothing at all while
    // every option is off.
    function drawOverlays() {
      lastOverlay = null;
      if (!overlaysOn) return;
      lastOverlay = core.overlay(canvas.width, canvas.height, shift, rise);
      renderer.drawOverlays(lastOverlay);
    }

    // The pinned run's ghost, while it replays beside the ball.
    let ghostShown = true;
    function ghostPose() {
      if (!ghostShown) return null;
      const ghost = core.ghost();
      return ghost.shown ? ghost : null;
    }

    // A step of the run shown again from the timeline: held there, with the
    // camera as it was at that step.
    function showStep(step) {
      if (isEnded) return;
      if (running) pause();
      held = true;
      core.showStep(step);
      // The shift along the floor as it was at that step; the rise, which
      // no cached state keeps, found again from the pose shown.
      shift = core.timeline().camera_shift;
      rise = follow ? core.followRise(shift, 0) : 0;
      renderer.setCameraShift(shift, rise);
      if (contextLost) {
        notifyFrame();
        return;
      }
      const frame = core.nextFrame(0);
      frame.ghost = ghostPose();
      renderer.draw(frame);
      ++counts.draws;
      drawOverlays();
      notifyFrame();
    }

    function tick() {
      ++counts.animationFrames;
      frameRequest = 0;
      if (!running || isEnded) return;
      drawFrame();
      if (running) frameRequest = requestAnimationFrame(tick);
    }

    function setRunning(run) {
      running = run;
      if (running && frameRequest === 0) {
        frameRequest = requestAnimationFrame(tick);
      } else if (!running && frameRequest !== 0) {
        cancelAnimationFrame(frameRequest);
        frameRequest = 0;
      }
    }

    // Started or stopped from outside the keyboard.
    function run(on) {
      if (isEnded) return;
      core.setRunning(on);
      setRunning(on);
    }

    function pause() {
      held = true;
      lastRunningFrame = null;
      run(false);
    }

    function end() {
      setRunning(false);
      isEnded = true;
      menu.close(false);
      ended.hidden = false;
      canvas.blur();
    }

    // The canvas's lines as text beside it; shown where the canvas cannot
    // show them whole at their own pixel size, or is smaller than the
    // desktop's window.
    let shownText = null;
    let lastRuns = [];
    function showText(runs) {
      lastRuns = runs;
      const lines = runs.map((r) => String.fromCharCode(...r.bytes));
      const joined = lines.join("\n");
      if (joined !== shownText) {
        shownText = joined;
        // Measured again only when the text or the canvas's size changes,
        // and before the lines change: the canvas's box is read from the
        // layout as it stands, which a change of the lines would make the
        // browser lay out anew at once.
        const fits = textFits(runs);
        sceneText.replaceChildren(...lines.map((line) => {
          const li = document.createElement("li");
          li.textContent = line;
          return li;
        }));
        sceneText.classList.toggle("shown", !fits);
      }
    }
    function textFits(runs) {
      if (!renderer) return false;
      const css = canvas.getBoundingClientRect();
      if (css.width < 749.5 || css.height < 749.5) return false;
      const glyphs = runs.reduce((n, r) => n + r.bytes.filter((c) => c > 32).length, 0);
      const inside = renderer.textRectangles(runs, canvas.width, canvas.height)
                         .filter(([x, y, w, h]) => x >= 0 && y >= 0 &&
                                 x + w <= canvas.width && y + h <= canvas.height);
      return inside.length >= glyphs;
    }

    // The drawing buffer at the viewport's size in device pixels; true if
    // it changed.
    function fitCanvas(size) {
      const ratio = window.devicePixelRatio || 1;
      const css = canvas.getBoundingClientRect();
      const width = size ? size.width : Math.round(css.width * ratio);
      const height = size ? size.height : Math.round(css.height * ratio);
      if (canvas.width === width && canvas.height === height) return false;
      canvas.width = width;
      canvas.height = height;
      if (sceneText) sceneText.classList.toggle("shown", !textFits(lastRuns));
      return true;
    }

    // As the window system shows a window: its size first, then the first
    // display; later, a display after every change of size.
    let shown = false;
    function resized(size) {
      const changed = fitCanvas(size);
      if (isEnded) return;
      if (!shown) {
        shown = true;
        drawFrame();
      } else if (changed && !running) {
        drawFrame();
      }
    }

    function chose(event) {
      for (const f of choiceListeners) f(event);
    }

    const menuButton = document.getElementById("scene-menu");
    const menu = new quindarvexMenus.PopupMenu(
      viewport.closest("main") || document.body, tree,
      (menuNumber, value) => {
        if (isEnded) return;
        if (core.choose(menuNumber, value) === "quit") {
          end();
          return;
        }
        chose(core.lastEvent());
      },
      () => {
        menuButton.setAttribute("aria-expanded", "false");
        if (isEnded) return;
        canvas.focus();
        if (!running) drawFrame();  // the window is exposed again
      },
      { id: "scene-menu-list", label: () => say("menuName") });

    function openMenu(x, y, fromKeyboard) {
      if (isEnded) return;
      menu.show(x, y, fromKeyboard);
      menuButton.setAttribute("aria-expanded", "true");
    }
    function openMenuFromKeyboard() {
      const r = canvas.getBoundingClientRect();
      openMenu(Math.max(0, r.left) + 24, Math.max(0, r.top) + 24, true);
    }

    canvas.addEventListener("keydown", (event) => {
      if (isEnded || menu.isOpen()) return;
      if (event.key === "ContextMenu" || (event.key === "F10" && event.shiftKey)) {
        event.preventDefault();
        openMenuFromKeyboard();
        return;
      }
      const code = characterCode(event, core.constants.return_key);
      if (code === null) return;
      event.preventDefault();
      const action = core.key(code);
      if (action === "quit") end();
      else setRunning(action === "run");
    });
    canvas.addEventListener("mousedown", () => canvas.focus());
    // The canvas's focus ring, on its box (it would cover its pixels).
    const ring = () => viewport.classList.toggle(
      "focus-ring", document.activeElement === canvas && canvas.matches(":focus-visible"));
    canvas.addEventListener("focus", ring);
    canvas.addEventListener("blur", ring);
    viewport.addEventListener("contextmenu", (event) => {
      event.preventDefault();
      if (isEnded) return;
      openMenu(event.clientX, event.clientY, false);
    });
    menuButton.addEventListener("click", (event) => {
      if (isEnded) return;
      const r = menuButton.getBoundingClientRect();
      openMenu(r.left, r.bottom, event.detail === 0);
    });
    touchInput(canvas, {
      tap() {
        if (isEnded || menu.isOpen()) return;
        const action = core.key(core.constants.return_key);
        if (action === "quit") end();
        else setRunning(action === "run");
      },
      longPress(x, y) {
        if (isEnded || menu.isOpen()) return;
        openMenu(x, y, false);
      },
    });

    // A lost GL context draws nothing and takes no steps of its own until
    // it is back; then everything is built again and, as after an
    // exposure, drawn.
    canvas.addEventListener("webglcontextlost", (event) => {
      event.preventDefault();
      contextLost = true;
    });
    canvas.addEventListener("webglcontextrestored", () => {
      renderer = new quindarvexRenderer.Renderer(canvas, core, glyphs);
      renderer.setCameraShift(shift, rise);
      contextLost = false;
      if (!running) drawFrame();
    });

    // The canvas fills the viewport; its size in device pixels comes from
    // the observer where the browser reports it, else from CSS pixels times
    // the pixel ratio.
    if (typeof ResizeObserver === "function") {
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
          if (fitCanvas(size) && !isEnded) drawFrame(0);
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
      // The first display at once, before the browser's first rendering
      // update, which then puts it on the screen: at that update the
      // frame is there to be shown rather than yet to be drawn.
      resized(null);
    } else {
      window.addEventListener("resize", () => resized(null));
      resized(null);
    }

    const surface = {
      state,
      picture: renderer !== null,  // false without WebGL 2
      menuTree: () => quindarvexMenus.publicTree(tree),
      module: core.module,
      debug: {
        frame: () => drawFrame(),
        counts: () => ({ ...counts }),
        resize(width, height) {
          viewport.style.width = width + "px";
          viewport.style.height = height + "px";
          resized(null);
        },
      },
      setStepsPerFrame(n) {
        stepsPerFrame = Math.max(0, Math.floor(n));
      },
      setRunning: (on) => run(Boolean(on)),
      onFrame(f) {
        frameListeners.add(f);
        return () => frameListeners.delete(f);
      },
      onChoice(f) {
        choiceListeners.add(f);
        return () => choiceListeners.delete(f);
      },
    };

    canvas.focus();

    // What the teaching panel drives.
    return panelApi({
      core,
      surface,
      state,
      onFrame: surface.onFrame,
      onChoice: surface.onChoice,
      isHeld: () => held,
      // Run from the panel: the run goes on at the pace from now.
      run() {
        held = false;
        lastRunningFrame = null;
        run(true);
      },
      pause,
      // One step, held there.
      step() {
        if (isEnded) return;
        if (running) pause();
        held = true;
        drawFrame(1);
      },
      // Drawn again without a step: the camera or the text changed.
      redraw: () => drawFrame(0),
      // A choice made from the panel as a trace event, as the menu makes
      // its own: false if the event is none.
      choose(event) {
        if (isEnded || !core.chooseEvent(event)) return false;
        chose(core.lastEvent());
        if (!running) drawFrame();  // as the end of a menu choice redraws
        return true;
      },
      // The ball relaunched with what is in force, as a menu choice.
      relaunch() {
        if (isEnded) return;
        chose(core.relaunch());
        if (!running) drawFrame();  // as the end of a menu choice redraws
      },
      showStep,
      // Whether the pinned run's ghost is drawn (it replays all the same).
      setGhostShown(on) {
        ghostShown = on;
        if (!running) drawFrame(0);
      },
      setFollow(on) {
        follow = on;
        core.setFollow(on);
        shift = 0;
        rise = 0;
        if (renderer) renderer.setCameraShift(0);
        if (!running) drawFrame(0);
      },
      // What is drawn over the scene: {inset, vectors, trail, scale}, each
      // off unless true.
      setOverlays(options) {
        core.setOverlays(options);
        overlaysOn = Object.values(options).some(Boolean);
        if (!running && !isEnded) drawFrame(0);
      },
      // The overlay drawn over the last frame (null with every option off),
      // and the camera's shift and rise.
      overlay: () => lastOverlay,
      camera: () => ({ shift, rise }),
      // A run replayed from its start, held at its end: `replay(core)`
      // takes its steps and choices, and returns the steps of the last
      // frame, which is drawn then.
      replay(replayer) {
        core.start();
        held = true;
        drawFrame(replayer(core));
      },
    });
  }

  // ==== The teaching panel's API (options, setOptions, state().options,
  // openLink) over the page's calls above. ====
  // What the engine owns of the panel's controls is kept here, and read
  // and changed only through these calls.
  /** @typedef {{ running: boolean, follow: boolean, inset: boolean, vectors: boolean,
   *   trail: boolean, scale: boolean, ghostShown: boolean, pauseAtBounce: boolean,
   *   pace: { steps: number, frames: number, real: boolean } }} PageOptions */
  /** @typedef {{ notice: string, language: string,
   *   samples: Array<{ readouts: any, takeOffs: number }> }} OpenedLink */
  /** @template {{ core: import("./core.js").Core, state: () => { running: boolean },
   *             [call: string]: any }} P
   *  @param {P} page
   *  @returns {Omit<P, "state"> & {
   *    state: () => ReturnType<P["state"]> & { options: PageOptions },
   *    options: () => PageOptions,
   *    setOptions: (partial: Partial<PageOptions>) => void,
   *    openLink: (fragment: string) => OpenedLink }} */
  function panelApi(page) {
    const core = page.core;
    /** @type {PageOptions} */
    const options = {
      running: false, follow: false, inset: false, vectors: false, trail: false, scale: false,
      ghostShown: true, pauseAtBounce: false,
      pace: { steps: core.constants.frame_steps, frames: 1, real: false },
    };
    const state = () => {
      const s = page.state();
      options.running = s.running;
      return { ...s, options };
    };
    const stepOf = (event) => Number(/^@(\d+):/.exec(event)[1]);
    const maxChartPoints = 1500;  // the most samples a chart of the panel holds
    // A link's run replayed from its start: every choice before its step,
    // the charts sampled on the way, the last frame of one or two steps
    // drawn, as the page drew it, and the choices made after the last step
    // at the end, the ball still where it was. Returns the charts' samples.
    function replay(steps, events) {
      const samples = [];
      let takeOffs = 0;
      const stride = Math.max(1, Math.ceil(steps / maxChartPoints));
      const inRun = events.filter((e) => stepOf(e) <= steps);
      const lastChoice = inRun.length > 0 ? stepOf(inRun[inRun.length - 1]) : 0;
      const lastFrame = steps === 0 ? 0
                      : (lastChoice === steps ? 1 : Math.min(core.constants.frame_steps, steps));
      const upTo = steps - lastFrame;
      let next = 0;
      page.replay(() => {
        let done = 0;
        const advance = (to) => {
          while (done < to) {
            const k = Math.min(to - done, stride - (done % stride));
            core.steps(k);
            done += k;
            if (done % stride === 0) samples.push({ readouts: core.readouts(), takeOffs });
          }
        };
        for (; next < events.length && stepOf(events[next]) <= upTo + 1; ++next) {
          advance(stepOf(events[next]) - 1);
          core.chooseEvent(events[next]);
          takeOffs += core.takeOffs(takeOffs).length;
        }
        advance(upTo);
        return lastFrame;
      });
      // The last frame's own sample, as a frame that took steps gives one.
      samples.push({ readouts: core.readouts(), takeOffs: core.takeOffs(0).length });
      if (next < events.length) {
        for (; next < events.length; ++next) core.chooseEvent(events[next]);
        page.redraw();
      }
      return samples;
    }
    return /** @type {any} */ ({
      ...page,
      state,
      options: () => state().options,
      setOptions(partial) {
        const given = (name) => Object.prototype.hasOwnProperty.call(partial, name);
        if (given("pace")) {
          options.pace = { ...partial.pace };
          core.setRealTime(options.pace.real);
          if (!options.pace.real) core.setRate(options.pace.steps, options.pace.frames);
        }
        if (given("pauseAtBounce")) {
          options.pauseAtBounce = partial.pauseAtBounce;
          core.setPauseAtBounce(options.pauseAtBounce);
        }
        const overlays = ["inset", "vectors", "trail", "scale"];
        if (overlays.some(given)) {
          for (const name of overlays.filter(given)) options[name] = partial[name];
          page.setOverlays(Object.fromEntries(overlays.map((name) => [name, options[name]])));
        }
        if (given("follow")) {
          options.follow = partial.follow;
          page.setFollow(options.follow);
        }
        if (given("ghostShown")) {
          options.ghostShown = partial.ghostShown;
          page.setGhostShown(options.ghostShown);
        }
        if (given("running") && partial.running !== page.state().running) {
          if (partial.running) page.run();
          else page.pause();
        }
      },
      /** @param {string} fragment */
      openLink(fragment) {
        const link = core.readLink(fragment.slice(0, core.constants.max_link_length + 1));
        if (link.notice !== "") return { notice: link.notice, language: "", samples: [] };
        return { notice: "", language: link.language, samples: replay(link.steps, link.events) };
      },
    });
  }
  // ==== End of the teaching panel's API. ====

  // A text of the page's own, in the class's language.
  const say = (key, values) => quindarvexText.t(key, values);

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

  // A tap and a long press of a finger or a pen on `target`: a press that
  // ends within `longPressTime` and never moved farther than `slop` CSS
  // pixels is a tap; one held still longer is a long press, at once, and no
  // tap when it ends. A contextmenu that the browser sends for the press
  // (as Android's does, while iPadOS sends none) opens no second menu.
  const longPressTime = 500;  // ms
  const slop = 10;            // CSS pixels
  function touchInput(target, { tap, longPress }) {
    let press = null;  // {id, x, y, timer, long}
    const cancel = () => {
      if (press) clearTimeout(press.timer);
      press = null;
    };
    const fire = () => {
      if (!press || press.long) return;
      clearTimeout(press.timer);
      press.long = true;
      longPress(press.x, press.y);
    };
    // The timer's end; a timer that ends late (the page was busy) may have
    // a lifted finger waiting in the queue: the input goes first.
    const held = () => {
      if (!press) return;
      if (performance.now() - press.at > 1.5 * longPressTime && !press.late) {
        press.late = true;
        press.timer = setTimeout(held, 50);
        return;
      }
      fire();
    };
    target.addEventListener("pointerdown", (event) => {
      if (event.pointerType === "mouse" || !event.isPrimary) return;
      cancel();
      press = { id: event.pointerId, x: event.clientX, y: event.clientY, long: false,
                at: performance.now(), late: false };
      press.timer = setTimeout(held, longPressTime);
    });
    target.addEventListener("pointermove", (event) => {
      if (!press || event.pointerId !== press.id || press.long) return;
      if (Math.hypot(event.clientX - press.x, event.clientY - press.y) > slop) cancel();
    });
    target.addEventListener("pointerup", (event) => {
      if (!press || event.pointerId !== press.id) return;
      const wasLong = press.long;
      cancel();
      if (!wasLong) tap();
      // The browser's own contextmenu for a long press may still follow.
      if (wasLong) suppressUntil = performance.now() + 1000;
    });
    target.addEventListener("pointercancel", (event) => {
      if (press && event.pointerId === press.id && press.long) {
        suppressUntil = performance.now() + 1000;
      }
      if (press && event.pointerId === press.id) cancel();
    });
    // Before any other listener: the browser's contextmenu for a press of
    // the finger is the long press itself.
    let suppressUntil = 0;
    window.addEventListener("contextmenu", (event) => {
      const fromPress = press !== null || performance.now() < suppressUntil;
      if (!fromPress) return;
      event.preventDefault();
      event.stopImmediatePropagation();
      fire();
    }, true);
  }

  /** @typedef {ReturnType<typeof createPage>} Page */

export { createPage, characterCode, touchInput };
