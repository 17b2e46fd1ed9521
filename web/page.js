// The page's program: the core's run drawn on the canvas by the WebGL 2
// renderer, driven by the keyboard and the pop-up menu as the desktop
// window drives it. The engine in the module keeps every state of the run
// and its options; the page is put together here from pieces with one job
// each (web/page/): the picture and its lost context (display.js), the
// frames (frames.js), the text beside the canvas (scene_text.js), the
// keys (keyboard.js), the menu (menu.js), touch (touch.js), the canvas's
// size (resize.js), the first minute's hint (hint.js), the end and Start
// again (ended.js) and the tests' surface (surface.js).
//
// DOM
//   #viewport           the program's "window": square, its side worked
//                       out from the browser's window (resize.js, which
//                       also sets #program's layout class), with a handle
//                       at its lower-right corner to resize it.
//   canvas#scene        fills #viewport; its drawing buffer follows the
//                       viewport's size in device pixels. It has tabindex 0
//                       and takes the focus on load and on click; keys are
//                       read from keydown on it. Once the program has
//                       ended it leaves the tab order, and its label says
//                       that it has ended.
//   div.menu[role=menu] one per open menu, entries div[role=menuitem] whose
//                       textContent is the label exactly (white-space: pre);
//                       entries that open a submenu have aria-haspopup=true.
//   #ended              hidden until the program ends; then says that it has
//                       ended, with button#start-again, which loads the page
//                       afresh at the run's link, so that the run opens at
//                       the step it ended on (a run too long for a link
//                       starts from the beginning, as #ended-again says).
//   #failed             the notice of a browser without WebGL 2: what to do.
//   button#scene-menu   below the canvas: opens the pop-up menu; disabled
//                       once the program has ended.
//   p#scene-hint        beside it, hidden until the picture is clicked or
//                       tapped: what starts the ball on this device (taps,
//                       or keys, and the panel's Run); gone once the ball
//                       has run.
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
//   type nothing (arrows, function keys, modifiers alone) do nothing here
//   (F2 is the teaching panel's, which reads the live values aloud), and
//   keys held with Control, Alt or Meta are left to the browser. Tab and
//   Shift+Tab are the browser's too: they move the focus out of the canvas
//   and back, as on any page.
//   Escape, and "Quit" in the menu, end the program: no further frame, no
//   further input, the canvas as last drawn, #ended shown. Its Start again
//   is the one way on.
//   The right button (contextmenu, its default prevented) opens the menu at
//   the pointer. Hovering a submenu entry opens it; a click on a choice
//   chooses and closes; Escape or a click outside closes without choosing.
//   The menu key (ContextMenu) and Shift+F10 open it too, its first entry
//   focused, as does the menu button; the arrows, Enter, Space and Escape
//   are then the menu's (web/menus.js). The focus comes back to what opened
//   the menu when it closes: the menu button, or else the canvas.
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
//   debug.view()     the view of the frame drawn last: {shift, rise,
//                    projection, floor_offset, light_position}.
//   menuTree()       the top-level menu's entries: {label, value} for a
//                    choice, {label, children: [...]} for a submenu.
//   module           the Emscripten module (the core's exports).
//   engine           the handle of the page's engine, which every export
//                    of an engine takes first.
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

import * as quindarvexDisplay from "./page/display.js";
import * as quindarvexEnded from "./page/ended.js";
import * as quindarvexFrames from "./page/frames.js";
import * as quindarvexHint from "./page/hint.js";
import * as quindarvexKeyboard from "./page/keyboard.js";
import * as quindarvexMenu from "./page/menu.js";
import * as quindarvexResize from "./page/resize.js";
import * as quindarvexSceneText from "./page/scene_text.js";
import * as quindarvexSurface from "./page/surface.js";
import * as quindarvexTouch from "./page/touch.js";

  // The options that change what is drawn.
  const drawnOptions = ["follow", "inset", "vectors", "trail", "scale", "ghostShown"];

  // The page over `core`: its canvas, menus and frames. `context`: the
  // renderer's context as startContext began it. `onFirstFrame` is called
  // once the first frame is drawn. Returns the page's controls for
  // the teaching panel and, as `surface`, what window.quindarvex offers.
  /** @param {{ core: import("./core.js").Core, [part: string]: any }} parts */
  function createPage({ viewport, canvas, ended, core, glyphs, context,
                        onFirstFrame }) {
    const tree = core.menuTree();

    // The program's end: no further frame, no further input.
    let isEnded = false;
    const hasEnded = () => isEnded;

    /** @returns {any} */
    function state() {
      const s = /** @type {any} */ (core.state());
      const running = s.running === 1;
      for (const name of ["idle_toggle", "running", "held", "camera_shift", "camera_rise"]) {
        delete s[name];
      }
      return { ...s, running, ended: isEnded, options: core.options() };
    }

    const display = quindarvexDisplay.createDisplay({
      viewport, canvas, core, glyphs, context,
      // As after an exposure, drawn.
      restored: () => {
        if (!frames.running()) frames.draw();
      },
    });
    const sceneText = quindarvexSceneText.createSceneText({
      list: document.getElementById("scene-text"), canvas, display });
    const frames = quindarvexFrames.createFrameLoop({
      core, canvas, display, sceneText, isEnded: hasEnded, state, onFirstFrame });

    const hint = quindarvexHint.createHint({
      hint: document.getElementById("scene-hint"), canvas, core, isEnded: hasEnded,
      onFrame: frames.onFrame });
    const endNotice = quindarvexEnded.createEnd({ ended, canvas, core });
    const endListeners = new Set();

    const choiceListeners = new Set();
    function chose(event) {
      for (const f of choiceListeners) f(event);
    }
    function onChoice(f) {
      choiceListeners.add(f);
      return () => choiceListeners.delete(f);
    }

    function end() {
      isEnded = true;
      core.setRunning(false);
      frames.sync();
      menu.close();
      hint.update();
      endNotice.show();
      canvas.blur();
      for (const f of endListeners) f();
    }

    const menu = quindarvexMenu.createSceneMenu({
      viewport, canvas, tree, isEnded: hasEnded,
      choose(menuNumber, value) {
        if (core.choose(menuNumber, value) === "quit") end();
        else chose(core.lastEvent());
      },
      closed: () => {
        if (!frames.running()) frames.draw();  // the window is exposed again
      },
    });

    // A key's character code, as the desktop's keyboard callback takes it.
    const keyListeners = new Set();
    function press(code) {
      if (core.key(code) === "quit") end();
      else frames.sync();
      hint.update();
      for (const f of keyListeners) f();
    }
    const quiet = () => isEnded || menu.isOpen();
    quindarvexKeyboard.keyboardInput({
      canvas, viewport, returnKey: core.constants.return_key, quiet, press,
      openMenu: () => menu.openFromKeyboard(),
    });
    quindarvexTouch.touchInput(canvas, {
      tap() {
        if (!quiet()) press(core.constants.return_key);
      },
      longPress(x, y) {
        if (!quiet()) menu.open(x, y, false);
      },
    });

    // Started or stopped from outside the keyboard.
    function setRunning(on) {
      if (isEnded) return;
      core.setRunning(on);
      frames.sync();
    }

    // The given options set at once; drawn again if what is drawn changed.
    /** @param {Partial<import("./core.js").PageOptions>} partial */
    function setOptions(partial) {
      const given = { ...partial };
      if (isEnded) delete given.running;
      const before = core.options();
      core.setOptions(given);
      frames.sync();
      const after = core.options();
      if (drawnOptions.some((name) => before[name] !== after[name]) && !after.running) {
        frames.draw(0);
      }
    }

    const resize = quindarvexResize.createResize({ canvas, sceneText, frames, isEnded: hasEnded });
    resize.start();
    // The first frame is drawn: its programs' link status is asked for once
    // it has been shown.
    requestAnimationFrame(() => setTimeout(() => display.checkPrograms(), 0));

    const surface = quindarvexSurface.createSurface({
      core, tree, viewport, display, frames, resized: resize.resized, state, setRunning,
      onChoice });

    canvas.focus();

    // What the teaching panel drives.
    return {
      core,
      surface,
      state,
      onFrame: frames.onFrame,
      onChoice,
      // Calls f() once the program has ended.
      onEnded(f) {
        endListeners.add(f);
      },
      // Calls f() after each key press (or tap) that reached the engine:
      // it may have started or stopped the ball without a frame.
      onKey(f) {
        keyListeners.add(f);
      },
      isHeld: () => core.state().held === 1,
      options: () => core.options(),
      setOptions,
      // One step, held there.
      step() {
        if (isEnded) return;
        core.hold();
        frames.sync();
        frames.draw(1);
      },
      // Drawn again without a step: the camera or the text changed.
      redraw: () => frames.draw(0),
      // A choice made from the panel as a trace event, as the menu makes
      // its own: false if the event is none.
      choose(event) {
        if (isEnded || !core.chooseEvent(event)) return false;
        chose(core.lastEvent());
        if (!frames.running()) frames.draw();  // as the end of a menu choice redraws
        return true;
      },
      // Choices made together, one after the other before the same step,
      // then drawn once: false, and none made, if one of them is no event.
      chooseAll(events) {
        if (isEnded || !events.every((event) => core.checkEvent(event) === "")) return false;
        for (const event of events) {
          core.chooseEvent(event);
          chose(core.lastEvent());
        }
        if (!frames.running()) frames.draw();
        return true;
      },
      // The ball relaunched with what is in force, as a menu choice.
      relaunch() {
        if (isEnded) return;
        chose(core.relaunch());
        if (!frames.running()) frames.draw();  // as the end of a menu choice redraws
      },
      showStep: (step) => frames.showStep(step),
      // A link's fragment read (at most max_link_length + 1 characters of
      // it) and, if good, its run replayed from a fresh start to its step,
      // its last frame drawn: its notice ("" if good), the language it
      // names ("" for none) and the charts' samples in order, each after
      // the take-offs numbered below its `takeOffs`.
      openLink(fragment) {
        const link = frames.openLink(fragment.slice(0, core.constants.max_link_length + 1));
        return { notice: link.notice, language: link.language, samples: link.samples };
      },
      // The overlay drawn over the last frame (null with every option off),
      // and the camera's shift and rise.
      overlay: () => {
        const frame = frames.lastFrame();
        return frame ? frame.overlay : null;
      },
      camera: () => {
        const s = core.state();
        return { shift: s.camera_shift, rise: s.camera_rise };
      },
    };
  }

  /** @typedef {ReturnType<typeof createPage>} Page */

export { createPage };
