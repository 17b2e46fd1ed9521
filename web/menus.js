// The pop-up menu, drawn by the page: the tree that the core's tables give,
// each menu a list of entries whose text is the label exactly.
//
// The mouse: hovering an entry that holds a submenu opens that submenu
// beside it; a click on a choice chooses it and closes every menu; Escape
// or a click outside closes them without a choice.
// Touch: one tap on an entry that holds a submenu opens it, one tap on a
// choice chooses it; a tap outside closes every menu.
// The keyboard, as menus of the platform go (role menu and menuitem, one
// entry focused at a time): Up and Down move through a menu's entries (Home
// and End to its ends), Right, Enter or Space open a submenu and focus its
// first entry, Left closes a submenu, Enter or Space choose, Escape and Tab
// close every menu. While a menu is open every key is the menu's: none
// reaches the page behind it.

  let menuCount = 0;
  /** @typedef {HTMLDivElement & { entry: { label: string, value?: number, menu?: number, children?: any[] } }} MenuItem */

  class PopupMenu {
    // tree: the top-level menu's entries, each {label, value, menu} or
    // {label, children}; onChoose(menu, value) is called for a choice;
    // onClose() once the menus are gone, chosen or not. options.label names
    // the top-level menu; options.id is its element's id.
    constructor(container, tree, onChoose, onClose, options = {}) {
      this.container = container;
      this.tree = tree;
      this.onChoose = onChoose;
      this.onClose = onClose;
      this.options = options;
      this.open = [];  // the menus on screen, top-level first
      this.openFor = [];  // the entry element that opened each submenu
      this.closeOnOutside = (event) => {
        if (!this.open.some((m) => m.contains(event.target))) {
          event.preventDefault();
          event.stopPropagation();
          this.close();
        }
      };
      // A touch or a pen outside; the mouse has its own listener above.
      this.closeOnOutsidePointer = (event) => {
        if (event.pointerType !== "mouse") this.closeOnOutside(event);
      };
      this.keys = (event) => this.key(event);
      // A finger's tap brings its mouse events only once it is lifted: a
      // submenu that they open may lie under it, and their click must not
      // choose in that submenu. A press is on from a pointerdown to the
      // click that ends it.
      this.pressing = false;
      this.press = () => { this.pressing = true; };
      this.pressEnd = () => setTimeout(() => { this.pressing = false; }, 0);
    }

    isOpen() { return this.open.length > 0; }

    // Opens the top-level menu with its top-left corner at (x, y), client
    // pixels. With `focusFirst` (opened from the keyboard) its first entry
    // takes the focus, else the menu itself does.
    show(x, y, focusFirst = false) {
      this.close(false);
      const menu = this.openMenu(this.tree, 0, x, y);
      document.addEventListener("mousedown", this.closeOnOutside, true);
      document.addEventListener("pointerdown", this.closeOnOutsidePointer, true);
      document.addEventListener("contextmenu", this.closeOnOutside, true);
      document.addEventListener("keydown", this.keys, true);
      document.addEventListener("pointerdown", this.press, true);
      document.addEventListener("click", this.pressEnd, true);
      this.pressing = false;
      if (focusFirst) this.focusItem(menu.firstChild);
      else menu.focus({ preventScroll: true });
    }

    focusItem(item) {
      const menu = item.parentElement;
      for (const other of menu.children) {
        other.classList.remove("active");
        other.tabIndex = -1;
      }
      item.classList.add("active");
      item.tabIndex = 0;
      item.focus({ preventScroll: true });
    }

    openMenu(entries, depth, x, y, opener = null) {
      while (this.open.length > depth) {
        this.open.pop().remove();
        const was = this.openFor.pop();
        if (was) was.setAttribute("aria-expanded", "false");
      }
      const menu = /** @type {HTMLDivElement & { openedInPress: boolean }} */ (
        document.createElement("div"));
      menu.className = "menu";
      menu.setAttribute("role", "menu");
      // The desktop's own labels, in English whatever the page's language.
      menu.lang = "en";
      menu.tabIndex = -1;
      // Opened by a press that began outside it: that press chooses nothing
      // in it.
      menu.openedInPress = this.pressing;
      menu.addEventListener("pointerdown", () => { menu.openedInPress = false; });
      if (opener) {
        menu.setAttribute("aria-labelledby", opener.id);
        opener.setAttribute("aria-expanded", "true");
      } else {
        if (this.options.id) menu.id = this.options.id;
        const label = typeof this.options.label === "function" ? this.options.label()
                                                               : this.options.label;
        if (label) menu.setAttribute("aria-label", label);
      }
      for (const entry of entries) {
        const item = /** @type {MenuItem} */ (document.createElement("div"));
        item.setAttribute("role", "menuitem");
        item.id = `menuitem-${++menuCount}`;
        item.className = "menuitem";
        item.tabIndex = -1;
        item.textContent = entry.label;
        item.entry = entry;
        if (entry.children) {
          item.setAttribute("aria-haspopup", "true");
          item.setAttribute("aria-expanded", "false");
          item.classList.add("submenu");
        }
        item.addEventListener("mouseenter", () => {
          this.focusItem(item);
          if (entry.children) {
            if (this.openFor[depth + 1] !== item) this.openSubmenu(item, depth);
          } else {
            this.closeBelow(depth);
          }
        });
        item.addEventListener("mousedown", (event) => {
          event.preventDefault();  // the focus stays where the menu put it
        });
        item.addEventListener("click", (event) => {
          event.preventDefault();
          if (entry.children) {
            // A tap: no hover came first, or it opened another submenu.
            if (this.openFor[depth + 1] !== item) this.openSubmenu(item, depth);
            return;
          }
          if (menu.openedInPress) return;
          this.choose(entry);
        });
        item.addEventListener("contextmenu", (event) => event.preventDefault());
        menu.appendChild(item);
      }
      this.container.appendChild(menu);
      this.open.push(menu);
      this.openFor.push(opener);
      this.place(menu, x, y, opener);
      return menu;
    }

    // The submenu of the entry `item` of the menu at `depth`.
    openSubmenu(item, depth) {
      const r = item.getBoundingClientRect();
      return this.openMenu(item.entry.children, depth + 1, r.right, r.top, item);
    }

    closeBelow(depth) {
      while (this.open.length > depth + 1) {
        this.open.pop().remove();
        const was = this.openFor.pop();
        if (was) was.setAttribute("aria-expanded", "false");
      }
    }

    choose(entry) {
      this.close(false);
      this.onChoose(entry.menu, entry.value);
      this.onClose();
    }

    // A key while a menu is open: the menu's, whatever it is.
    key(event) {
      event.preventDefault();
      event.stopPropagation();
      const focused = document.activeElement;
      let depth = this.open.findIndex((m) => m.contains(focused));
      if (depth < 0) depth = this.open.length - 1;
      const menu = this.open[depth];
      const items = /** @type {MenuItem[]} */ ([...menu.children]);
      const item = items.find((i) => i === focused) ?? null;
      const at = item ? items.indexOf(item) : -1;
      const shift = event.shiftKey;
      switch (event.key) {
        case "ArrowDown":
          this.focusItem(items[(at + 1) % items.length]);
          break;
        case "ArrowUp":
          this.focusItem(items[at <= 0 ? items.length - 1 : at - 1]);
          break;
        case "Home":
          this.focusItem(items[0]);
          break;
        case "End":
          this.focusItem(items[items.length - 1]);
          break;
        case "ArrowRight":
          if (item && item.entry.children) {
            this.focusItem(this.openSubmenu(item, depth).firstChild);
          }
          break;
        case "Enter":
        case " ":
          if (!item) break;
          if (item.entry.children) {
            this.focusItem(this.openSubmenu(item, depth).firstChild);
          } else {
            this.choose(item.entry);
          }
          break;
        case "ArrowLeft":
          if (depth > 0) {
            const opener = this.openFor[depth];
            this.closeBelow(depth - 1);
            this.focusItem(opener);
          }
          break;
        case "Escape":
        case "Tab":
          this.close();
          break;
        default:
          if (shift && event.key === "F10") this.close();
          break;
      }
    }

    // Keeps a menu inside the page's visible area. A submenu that has no
    // room to the right of its menu opens to the left of it; with no room
    // there either, it goes below its entry, or above it, so that the entry
    // stays in sight.
    place(menu, x, y, opener) {
      const r = menu.getBoundingClientRect();
      const width = document.documentElement.clientWidth;
      const maxX = Math.max(0, width - r.width);
      const maxY = Math.max(0, document.documentElement.clientHeight - r.height);
      const parent = opener && opener.closest('[role="menu"]');
      const left = parent ? parent.getBoundingClientRect().left - r.width : -1;
      if (opener && x > maxX && left >= 0) {
        x = left;
      } else if (opener && x > maxX) {
        const o = opener.getBoundingClientRect();
        x = o.left + 24;
        y = o.bottom <= maxY || o.top - r.height < 0 ? o.bottom : o.top - r.height;
      }
      menu.style.left = Math.max(0, Math.min(x, maxX)) + "px";
      menu.style.top = Math.max(0, Math.min(y, maxY)) + "px";
    }

    // Closes every menu; notify: call onClose (a redraw follows).
    close(notify = true) {
      const wasOpen = this.isOpen();
      while (this.open.length > 0) this.open.pop().remove();
      for (const opener of this.openFor) {
        if (opener) opener.setAttribute("aria-expanded", "false");
      }
      this.openFor = [];
      document.removeEventListener("mousedown", this.closeOnOutside, true);
      document.removeEventListener("pointerdown", this.closeOnOutsidePointer, true);
      document.removeEventListener("contextmenu", this.closeOnOutside, true);
      document.removeEventListener("keydown", this.keys, true);
      document.removeEventListener("pointerdown", this.press, true);
      document.removeEventListener("click", this.pressEnd, true);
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

export { PopupMenu, publicTree };
