// The canvas's pop-up menu (web/menus.js): opened by the right button at
// the pointer, by the menu button below the canvas, and from the keyboard
// with its first entry focused. A choice goes to the engine; "Quit" ends
// the program. The focus comes back to what opened the menu when it closes
// (the menu button, or else the canvas), by a choice, Escape or a click
// outside alike, and, the window exposed again, a stopped animation is
// drawn again.

import * as quindarvexMenus from "../menus.js";
import * as quindarvexText from "../panel/text.js";

  /** @param {{ viewport: HTMLElement, canvas: HTMLCanvasElement, tree: any,
   *            isEnded: () => boolean, choose: (menu: number, value: number) => void,
   *            closed: () => void }} parts */
  function createSceneMenu({ viewport, canvas, tree, isEnded, choose, closed }) {
    const button = document.getElementById("scene-menu");
    /** @type {HTMLElement} */
    let opener = canvas;
    const menu = new quindarvexMenus.PopupMenu(
      viewport.closest("main") || document.body, tree,
      (menuNumber, value) => {
        if (!isEnded()) choose(menuNumber, value);
      },
      () => {
        button.setAttribute("aria-expanded", "false");
        if (isEnded()) return;
        opener.focus();
        closed();
      },
      { id: "scene-menu-list", label: () => quindarvexText.t("menuName") });

    /** @param {HTMLElement} [from] */
    function open(x, y, fromKeyboard, from = canvas) {
      if (isEnded()) return;
      opener = from;
      menu.show(x, y, fromKeyboard);
      button.setAttribute("aria-expanded", "true");
    }
    function openFromKeyboard() {
      const r = canvas.getBoundingClientRect();
      open(Math.max(0, r.left) + 24, Math.max(0, r.top) + 24, true);
    }

    viewport.addEventListener("contextmenu", (event) => {
      event.preventDefault();
      if (isEnded()) return;
      open(event.clientX, event.clientY, false);
    });
    button.addEventListener("click", (event) => {
      if (isEnded()) return;
      const r = button.getBoundingClientRect();
      open(r.left, r.bottom, event.detail === 0, button);
    });

    return {
      open,
      openFromKeyboard,
      isOpen: () => menu.isOpen(),
      // Closed without a choice (the program ended).
      close: () => menu.close(false),
    };
  }

export { createSceneMenu };
