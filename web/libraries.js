// The bundled libraries, each started on its own: build_page.js wraps each
// one's script in a call of `load`, so that a library that throws while it
// starts leaves its name empty (null) instead of stopping every script
// after it, the canvas's included. A library sees the `navigator` of
// quindarvexLocale.libraryNavigator(), whose language is always a valid tag.
//
// `optional` puts a part of the panel that rests on a library (the charts)
// behind a guard: where the part cannot be made, or one of its methods
// throws, the part is dropped (its methods do nothing from then on), the
// rest of the panel goes on, and `report` is told what is missing, once.

import * as quindarvexLocale from "./locale.js";
import * as quindarvexText from "./panel/text.js";

  const failed = [];  // { name, message } of each library that did not start

  const messageOf = (error) =>
    (error && typeof error.message === "string" ? `${error.name}: ${error.message}`
                                                : String(error));

  // The value that `start(navigator)` returns, or null if it throws.
  function load(name, start) {
    try {
      const library = start(quindarvexLocale.libraryNavigator());
      if (library === undefined || library === null) throw new Error("it defined nothing");
      return library;
    } catch (error) {
      failed.push({ name, message: messageOf(error) });
      return null;
    }
  }

  // Why a part is missing, in words: the first library that did not start
  // (as a text of the panel's), else the error that the part threw.
  function reason(error) {
    if (failed.length > 0) {
      const [f] = failed;
      return quindarvexText.tx("missing.library", { name: f.name, message: f.message });
    }
    return messageOf(error);
  }

  // The object that `create()` makes, behind the guard; `report(what,
  // why)` once, if it fails.
  /**
   * @template {object} T
   * @param {string} what
   * @param {() => T} create
   * @param {(what: string, why: any) => void} report
   * @returns {T}
   */
  function optional(what, create, report) {
    let part = null;
    let dropped = false;
    const drop = (error) => {
      if (dropped) return;
      dropped = true;
      part = null;
      report(what, reason(error));
    };
    try {
      part = create();
    } catch (error) {
      drop(error);
    }
    return new Proxy(/** @type {T} */ ({}), {
      get(target, key) {
        return (...args) => {
          if (part === null) return undefined;
          try {
            return part[key](...args);
          } catch (error) {
            drop(error);
            return undefined;
          }
        };
      },
    });
  }

export { load, optional };
