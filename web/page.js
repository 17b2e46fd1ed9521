// The page's program: the core in WebAssembly, the WebGL 2 renderer, the
// keyboard and the pop-up menu, run as the desktop window runs them.
//
// The page's surface, relied on by the browser tests and the teaching panel:
//
// DOM
//   #viewport           the program's "window", 750 by 750 CSS pixels at
//                       first (smaller if the browser's window is), with a
//                       handle at its lower-right corner to resize it.
//   canvas#scene        fills #viewport; its drawing buffer follows the
//                       viewport's size in device pixels. It has tabindex 0
//                       and takes the focus on load and on click; keys are
//                       read from keydown on it.
//   div.menu[role=menu] one per open menu, entries div[role=menuitem] whose
//                       textContent is the label exactly (white-space: pre);
//                       entries that open a submenu have aria-haspopup=true.
//   #ended              hidden until the program ends; then says that it has
//                       ended and that reloading the page starts it again.
//
// Input
//   Any key that types a character (Return, Tab, Backspace and Delete
//   included), Escape aside, flips the idle toggle: the first press leaves
//   the animation stopped, the second starts it, the third stops it. Keys
//   that type nothing (arrows, function keys, modifiers alone) do nothing,
//   and keys held with Control, Alt or Meta are left to the browser.
//   Escape, and "Quit" in the menu, end the program: no further frame, no
//   further input, the canvas as last drawn, #ended shown.
//   The right button (contextmenu, its default prevented) opens the menu at
//   the pointer. Hovering a submenu entry opens it; a click on a choice
//   chooses and closes; Escape or a click outside closes without choosing.
//
// Frames
//   Running: one frame per requestAnimationFrame. Stopped: a frame only on
//   the first display, after a resize and when a menu closes. Each frame is
//   two model steps (one per ball pass), then the drawing.
//
// window.quindarvex
//   ready            Promise, resolved once the first frame is drawn (and
//                    rejected if the program cannot start); window.quindarvex
//                    and ready exist from the start, the rest once the
//                    module has loaded, before the first frame.
//   state()          {frames, steps, running, ended, sim_clock, ball_phase,
//                    ball_x, ball_y, ball_angle, vxo, vyo, vthetao,
//                    flight_time, contact_time, keep_mode, param_ratio: [8],
//                    flight_dt}; numbers as doubles widened from the floats.
//   debug.frame()    draws one frame now, as an exposure does.
//   debug.resize(w, h)  resizes #viewport to w by h CSS pixels and redraws
//                    as a resize does.
//   menuTree()       the top-level menu's entries: {label, value} for a
//                    choice, {label, children: [...]} for a submenu.
//   module           the Emscripten module (the core's exports).
//   setStepsPerFrame(n)  model steps per frame (default 2, one per pass;
//                    with more, only the last two are shown; with one or
//                    none, both passes show the pose then held).
//   setStepPolicy(f) f(n) gives the steps of each frame instead, asked at
//                    the start of every frame drawn, running or not, with n
//                    the count of setStepsPerFrame; null goes back to that
//                    count.
//   setRunning(run)  starts (true) or stops (false) the animation, the idle
//                    toggle set as a key press that did so sets it, so that
//                    the next key press stops or starts it again.
//   setCameraOffsetX(dx) moves the camera sideways (default 0, the
//                    desktop's camera), the floor and the light along with
//                    it, so that a ball followed keeps a floor under it.
//   onFrame(f)       calls f(state()) after every frame; returns a function
//                    that stops the calls.
//   onChoice(f)      calls f(event) for every menu choice but "Quit", with
//                    the choice as a trace event "@S:CHOICE": S the number
//                    of the model step that the choice comes before, e.g.
//                    "@2348:speed=5", "@1:vthetao=1", "@900:keep-modified".

"use strict";

(() => {
  const keyAction = { stop: 0, run: 1, quit: 2 };

  // The core's exports, with the flat records read into plain objects.
  function wrapCore(module) {
    const f32 = (pointer, count) =>
      module.HEAPF32.slice(pointer >> 2, (pointer >> 2) + count);
    const i32 = (pointer, count) =>
      module.HEAP32.slice(pointer >> 2, (pointer >> 2) + count);
    const u16 = (pointer, count) =>
      module.HEAPU16.slice(pointer >> 1, (pointer >> 1) + count);
    const runSlot = 128;
    const maxRuns = 16;
    return {
      start: () => module._web_start(),
      key: (code) => module._web_key(code),
      setRunning: (run) => module._web_set_running(run ? 1 : 0),
      choose: (menu, value) => module._web_choose(menu, value),
      nextFrame(steps) {
        const p = module._web_next_frame(steps);
        const radius = module.HEAPF64.slice(p >> 3, (p >> 3) + 2);
        const modelview = [f32(p + 16, 16), f32(p + 80, 16)];
        const count = module.HEAP32[(p + 144) >> 2];
        const runs = i32(p + 148, 4 * count);
        const textBase = p + 148 + 16 * maxRuns;
        const text = [];
        for (let i = 0; i < count; ++i) {
          const start = textBase + i * runSlot;
          text.push({
            x: runs[4 * i], y: runs[4 * i + 1], font: runs[4 * i + 2],
            bytes: module.HEAPU8.slice(start, start + runs[4 * i + 3]),
          });
        }
        return { radius, modelview, text };
      },
      state() {
        const p = module._web_state() >> 3;
        const v = module.HEAPF64.slice(p, p + 23);
        return {
          frames: v[0], steps: v[1], idle_toggle: v[2], sim_clock: v[3],
          ball_phase: v[4], ball_x: v[5], ball_y: v[6], ball_angle: v[7],
          vxo: v[8], vyo: v[9], vthetao: v[10], flight_time: v[11],
          contact_time: v[12], keep_mode: v[13], flight_dt: v[14],
          param_ratio: Array.from(v.slice(15, 23)),
        };
      },
      menuTree: () => JSON.parse(module.UTF8ToString(module._web_menu_tree())),
      choiceEvent: (menu, value) =>
        module.UTF8ToString(module._web_choice_event(menu, value)),
      sphere(kind, radius) {
        const p = module._web_sphere(kind, radius) >> 2;
        const w = module.HEAP32;
        const vertices = w[p];
        return {
          positions: f32(w[p + 1], 3 * vertices),
          normals: f32(w[p + 2], 3 * vertices),
          triangleStrips: u16(w[p + 4], w[p + 3]),
          lineStrips: u16(w[p + 6], w[p + 5]),
          lineLoops: u16(w[p + 8], w[p + 7]),
        };
      },
      projection: (dx) => f32(module._web_projection(dx), 16),
      scene() {
        const s = f32(module._web_scene(), 45);
        const quad = (q) => ({
          normal: Array.from(s.slice(15 + 15 * q, 18 + 15 * q)),
          corners: [0, 1, 2, 3].map((c) =>
            Array.from(s.slice(18 + 15 * q + 3 * c, 21 + 15 * q + 3 * c))),
        });
        return {
          lightPosition: s.slice(0, 4), floorMaterial: s.slice(4, 8),
          ballMaterial: s.slice(8, 12), textColour: Array.from(s.slice(12, 15)),
          floorQuads: [quad(0), quad(1)],
        };
      },
    };
  }

  // The character code that the desktop's keyboard callback would get for
  // a key, or null for a key that reaches no callback there. Keys held with
  // Control, Alt or Meta are the browser's own commands (reload, close,
  // new tab) and are left to it; AltGr characters still count.
  function characterCode(event) {
    const altGraph = event.getModifierState && event.getModifierState("AltGraph");
    if ((event.ctrlKey || event.altKey || event.metaKey) && !altGraph) return null;
    const named = { Escape: 27, Enter: 13, Tab: 9, Backspace: 8, Delete: 127 };
    if (event.key in named) return named[event.key];
    if ([...event.key].length !== 1) return null;
    const code = event.key.codePointAt(0);
    return code < 256 ? code : 63;  // beyond Latin-1: "?"
  }

  // There from the start, so that a test can wait for the first frame at
  // once; the rest of the surface is added once the module has loaded.
  let resolveReady;
  let rejectReady;
  const surface = {
    ready: new Promise((resolve, reject) => {
      resolveReady = resolve;
      rejectReady = reject;
    }),
  };
  window.quindarvex = surface;

  async function main() {
    const viewport = document.getElementById("viewport");
    const canvas = document.getElementById("scene");
    const ended = document.getElementById("ended");

    const module = await createQuindarvexModule();
    const core = wrapCore(module);
    core.start();
    let renderer = new quindarvexRenderer.Renderer(canvas, core,
                                                   quindarvexGlyphs);
    let cameraOffsetX = 0;
    let contextLost = false;
    const tree = core.menuTree();

    let running = false;
    let isEnded = false;
    let frameRequest = 0;
    let stepsPerFrame = 2;
    let stepPolicy = null;
    const frameListeners = new Set();
    const choiceListeners = new Set();

    function state() {
      const s = core.state();
      delete s.idle_toggle;
      return { ...s, running, ended: isEnded };
    }

    function drawFrame() {
      if (isEnded || contextLost) return;
      renderer.draw(core.nextFrame(stepPolicy ? stepPolicy(stepsPerFrame)
                                              : stepsPerFrame));
      if (resolveReady) {
        resolveReady();
        resolveReady = null;
      }
      if (frameListeners.size > 0) {
        const s = state();
        for (const f of frameListeners) f(s);
      }
    }

    function tick() {
      frameRequest = 0;
      if (!running || isEnded) return;
      drawFrame();
      frameRequest = requestAnimationFrame(tick);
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

    function end() {
      setRunning(false);
      isEnded = true;
      menu.close(false);
      ended.hidden = false;
      canvas.blur();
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

    const menu = new quindarvexMenus.PopupMenu(
      document.body, tree,
      (menuNumber, value) => {
        if (isEnded) return;
        const event = core.choiceEvent(menuNumber, value);
        if (core.choose(menuNumber, value) === 1) {
          end();
          return;
        }
        for (const f of choiceListeners) f(event);
      },
      () => {
        if (isEnded) return;
        canvas.focus();
        if (!running) drawFrame();  // the window is exposed again
      });

    canvas.addEventListener("keydown", (event) => {
      if (isEnded || menu.isOpen()) return;
      const code = characterCode(event);
      if (code === null) return;
      event.preventDefault();
      const action = core.key(code);
      if (action === keyAction.quit) end();
      else setRunning(action === keyAction.run);
    });
    canvas.addEventListener("mousedown", () => canvas.focus());
    viewport.addEventListener("contextmenu", (event) => {
      event.preventDefault();
      if (isEnded) return;
      menu.show(event.clientX, event.clientY);
    });

    // A lost GL context draws nothing and takes no steps until it is back;
    // then everything is built again and, as after an exposure, drawn.
    canvas.addEventListener("webglcontextlost", (event) => {
      event.preventDefault();
      contextLost = true;
    });
    canvas.addEventListener("webglcontextrestored", () => {
      renderer = new quindarvexRenderer.Renderer(canvas, core,
                                                 quindarvexGlyphs);
      renderer.setCameraOffsetX(cameraOffsetX);
      contextLost = false;
      if (!running) drawFrame();
    });

    // The canvas fills the viewport; its size in device pixels comes from
    // the observer where the browser reports it, else from CSS pixels times
    // the pixel ratio.
    if (typeof ResizeObserver === "function") {
      const observer = new ResizeObserver((entries) => {
        const entry = entries[entries.length - 1];
        const box = entry.devicePixelContentBoxSize &&
                    entry.devicePixelContentBoxSize[0];
        resized(box ? { width: box.inlineSize, height: box.blockSize } : null);
      });
      try {
        observer.observe(canvas, { box: "device-pixel-content-box" });
      } catch (error) {
        observer.observe(canvas);
      }
      // Its first report brings the first display.
    } else {
      window.addEventListener("resize", () => resized(null));
      resized(null);
    }

    Object.assign(surface, {
      state,
      menuTree: () => quindarvexMenus.publicTree(tree),
      module,
      debug: {
        frame: drawFrame,
        resize(width, height) {
          viewport.style.width = width + "px";
          viewport.style.height = height + "px";
          resized(null);
        },
      },
      setStepsPerFrame(n) {
        stepsPerFrame = Math.max(0, Math.floor(n));
      },
      setStepPolicy(f) {
        stepPolicy = typeof f === "function" ? f : null;
      },
      setRunning(run) {
        if (isEnded) return;
        core.setRunning(Boolean(run));
        setRunning(Boolean(run));
      },
      setCameraOffsetX(dx) {
        cameraOffsetX = dx;
        renderer.setCameraOffsetX(dx);
      },
      onFrame(f) {
        frameListeners.add(f);
        return () => frameListeners.delete(f);
      },
      onChoice(f) {
        choiceListeners.add(f);
        return () => choiceListeners.delete(f);
      },
    });

    canvas.focus();
  }

  main().catch((error) => {
    const failed = document.getElementById("failed");
    failed.textContent = "The program could not start: " + error.message;
    failed.hidden = false;
    rejectReady(error);
  });
})();
