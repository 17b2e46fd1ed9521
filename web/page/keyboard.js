// The canvas's keys: each that types a character goes to the engine's
// idle toggle as the desktop's keyboard callback takes it; the menu key
// and Shift+F10 open the menu. The canvas takes the focus on a click, and
// shows its focus ring on its box.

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

  // `press(code)` takes a key's character code; `openMenu()` opens the menu
  // from the keyboard; neither while `quiet()` (the program ended, or the
  // menu is open and has the keys).
  /** @param {{ canvas: HTMLCanvasElement, viewport: HTMLElement, returnKey: number,
   *            quiet: () => boolean, press: (code: number) => void,
   *            openMenu: () => void }} parts */
  function keyboardInput({ canvas, viewport, returnKey, quiet, press, openMenu }) {
    canvas.addEventListener("keydown", (event) => {
      if (quiet()) return;
      if (event.key === "ContextMenu" || (event.key === "F10" && event.shiftKey)) {
        event.preventDefault();
        openMenu();
        return;
      }
      const code = characterCode(event, returnKey);
      if (code === null) return;
      event.preventDefault();
      press(code);
    });
    canvas.addEventListener("mousedown", () => canvas.focus());
    // The canvas's focus ring, on its box (it would cover its pixels).
    const ring = () => viewport.classList.toggle(
      "focus-ring", document.activeElement === canvas && canvas.matches(":focus-visible"));
    canvas.addEventListener("focus", ring);
    canvas.addEventListener("blur", ring);
  }

export { keyboardInput };
