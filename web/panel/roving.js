// The panel's groups of controls that take one Tab stop each (WAI-ARIA's
// toolbar pattern, with a roving tabindex): the arrows, Home and End move
// the focus among a group's controls, and the control focused last keeps
// the group's stop, so that Tab comes back to it. A control that is
// disabled or hidden is passed over; a group whose stop is disabled (the
// program ended) gives it to its first control that still works.
//
// The parameters' rows (`rows`) share one stop among them: the row focused
// last is in the Tab order, its factors as one toolbar and its slider, field
// and Set as a stop each; Up and Down on its buttons move to the same
// button of the row above or below. The slider and the field keep every key
// of their own.

import { write } from "./dom.js";

  const controls = "button, input, select";
  const usable = (e) => !e.disabled && e.closest("[hidden]") === null;
  const modified = (event) => event.ctrlKey || event.altKey || event.metaKey;

  // The place that key `key` moves to from place `i` of `n`, along a row
  // (undefined for a key that moves nothing).
  function along(key, i, n) {
    switch (key) {
      case "ArrowRight": return (i + 1) % n;
      case "ArrowLeft": return (i + n - 1) % n;
      case "Home": return 0;
      case "End": return n - 1;
      default: return undefined;
    }
  }

  // Each group's own way of setting its stop again, for `syncAll`.
  const groups = new Set();

  // `container` a toolbar (its role and `label`, a tx, are the caller's):
  // Left and Right, and Up and Down as well, move along its controls.
  function toolbar(container) {
    let current = null;
    const all = () => [...container.querySelectorAll(controls)];
    function sync() {
      const list = all().filter(usable);
      const stop = list.includes(current) ? current : list[0];
      for (const e of all()) write(e, "tabindex", e === stop ? "0" : "-1");
    }
    container.addEventListener("focusin", (event) => {
      if (!all().includes(event.target)) return;
      current = event.target;
      sync();
    });
    container.addEventListener("keydown", (event) => {
      const list = all().filter(usable);
      const i = list.indexOf(event.target);
      if (i < 0 || modified(event)) return;
      const key = { ArrowDown: "ArrowRight", ArrowUp: "ArrowLeft" }[event.key] ?? event.key;
      const next = along(key, i, list.length);
      if (next === undefined) return;
      event.preventDefault();
      list[next].focus();
    });
    sync();
    groups.add(sync);
    return { sync };
  }

  // `list` the rows, each { factors: the element holding its factor
  // buttons, free: [slider, field, Set] }.
  function rows(list) {
    let row = 0;
    let column = 0;
    const buttons = list.map((r) => [...r.factors.querySelectorAll("button")]);
    const sets = list.map((r) => r.free[r.free.length - 1]);
    function sync() {
      list.forEach((r, k) => {
        const usableButtons = buttons[k].filter(usable);
        const wanted = buttons[k][column];
        const stop = k !== row ? null : usable(wanted) ? wanted : usableButtons[0];
        for (const b of buttons[k]) write(b, "tabindex", b === stop ? "0" : "-1");
        for (const e of r.free) write(e, "tabindex", k === row ? "0" : "-1");
      });
    }
    const focus = (k, e) => {
      row = k;
      sync();
      e.focus();
    };
    list.forEach((r, k) => {
      const parent = r.factors.parentElement;
      parent.addEventListener("focusin", (event) => {
        const at = buttons[k].indexOf(event.target);
        if (at < 0 && !r.free.includes(event.target)) return;
        row = k;
        if (at >= 0) column = at;
        sync();
      });
      parent.addEventListener("keydown", (event) => {
        if (modified(event)) return;
        const at = buttons[k].indexOf(event.target);
        const isSet = event.target === sets[k];
        if (at < 0 && !isSet) return;
        const step = { ArrowDown: 1, ArrowUp: -1 }[event.key];
        if (step !== undefined) {
          event.preventDefault();
          const to = Math.max(0, Math.min(list.length - 1, k + step));
          focus(to, isSet ? sets[to] : buttons[to][column]);
          return;
        }
        if (at < 0) return;
        const next = along(event.key, at, buttons[k].length);
        if (next === undefined) return;
        event.preventDefault();
        column = next;
        focus(k, buttons[k][next]);
      });
    });
    sync();
    groups.add(sync);
    return { sync };
  }

  // Every group's stop set again: some of their controls were disabled.
  const syncAll = () => {
    for (const sync of groups) sync();
  };

export { toolbar, rows, syncAll };
