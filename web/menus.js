// The pop-up menu, drawn by the page: the tree that the core's tables give,
// each menu a list of entries whose text is the label exactly. Hovering an
// entry that holds a submenu opens that submenu beside it; a click on a
// choice chooses it and closes every menu; Escape or a click outside closes
// them without a choice.

"use strict";

const quindarvexMenus = (() => {
  class PopupMenu {
    // tree: the top-level menu's entries, each {label, value, menu} or
    // {label, children}; onChoose(menu, value) is called for a choice;
    // onClose() once the menus are gone, chosen or not.
    constructor(container, tree, onChoose, onClose) {
      this.container = container;
      this.tree = tree;
      this.onChoose = onChoose;
      this.onClose = onClose;
      this.open = [];  // the menus on screen, top-level first
      this.closeOnOutside = (event) => {
        if (!this.open.some((m) => m.contains(event.target))) {
          event.preventDefault();
          event.stopPropagation();
          this.close();
        }
      };
      this.closeOnEscape = (event) => {
        if (event.key === "Escape") {
          event.preventDefault();
          event.stopPropagation();
          this.close();
        }
      };
    }

    isOpen() { return this.open.length > 0; }

    // Opens the top-level menu with its top-left corner at (x, y), client
    // pixels.
    show(x, y) {
      this.close(false);
      this.openMenu(this.tree, 0, x, y);
      document.addEventListener("mousedown", this.closeOnOutside, true);
      document.addEventListener("contextmenu", this.closeOnOutside, true);
      document.addEventListener("keydown", this.closeOnEscape, true);
    }

    openMenu(entries, depth, x, y) {
      while (this.open.length > depth) this.open.pop().remove();
      const menu = document.createElement("div");
      menu.className = "menu";
      menu.setAttribute("role", "menu");
      for (const entry of entries) {
        const item = document.createElement("div");
        item.setAttribute("role", "menuitem");
        item.className = "menuitem";
        item.textContent = entry.label;
        if (entry.children) {
          item.setAttribute("aria-haspopup", "true");
          item.classList.add("submenu");
        }
        item.addEventListener("mouseenter", () => {
          for (const other of menu.children) other.classList.remove("active");
          item.classList.add("active");
          if (entry.children) {
            const r = item.getBoundingClientRect();
            this.openMenu(entry.children, depth + 1, r.right, r.top);
          } else {
            while (this.open.length > depth + 1) this.open.pop().remove();
          }
        });
        item.addEventListener("mousedown", (event) => {
          event.preventDefault();  // keep the focus on the canvas
        });
        item.addEventListener("click", (event) => {
          event.preventDefault();
          if (entry.children) return;
          this.close(false);
          this.onChoose(entry.menu, entry.value);
          this.onClose();
        });
        item.addEventListener("contextmenu", (event) => event.preventDefault());
        menu.appendChild(item);
      }
      this.container.appendChild(menu);
      this.open.push(menu);
      this.place(menu, x, y);
    }

    // Keeps a menu inside the page's visible area.
    place(menu, x, y) {
      const r = menu.getBoundingClientRect();
      const maxX = Math.max(0, document.documentElement.clientWidth - r.width);
      const maxY = Math.max(0, document.documentElement.clientHeight - r.height);
      menu.style.left = Math.min(x, maxX) + "px";
      menu.style.top = Math.min(y, maxY) + "px";
    }

    // Closes every menu; notify: call onClose (a redraw follows).
    close(notify = true) {
      const wasOpen = this.isOpen();
      while (this.open.length > 0) this.open.pop().remove();
      document.removeEventListener("mousedown", this.closeOnOutside, true);
      document.removeEventListener("contextmenu", this.closeOnOutside, true);
      document.removeEventListener("keydown", this.closeOnEscape, true);
      if (notify && wasOpen) this.onClose();
    }
  }

  // The tree as the page shows it to others: {label, value} for a choice,
  // {label, children} for a submenu.
  function publicTree(entries) {
    return entries.map((e) => e.children
      ? { label: e.label, children: publicTree(e.children) }
      : { label: e.label, value: e.value });
  }

  return { PopupMenu, publicTree };
})();
