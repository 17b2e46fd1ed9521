// The page's texts in the class's language: every text that the panel and
// the page around the canvas show is looked up here by its key, in the table
// of the language in force, with English where that table has no entry. The
// canvas's texts and the pop-up menu's labels are the desktop's own and
// never pass through here; nor do the trace command, the link and the CSV.
//
// A text is held as its key and the values of its placeholders (a `tx`),
// never as the words shown: a change of language renders it again, the
// panel's by the panel's sections, who listen to `onLanguage`, and the
// page's around the canvas from here (`put`).
//
// Numbers are written in the language's way (its decimal mark, its
// grouping); a field reads either decimal mark.

import * as quindarvexLocale from "../locale.js";

  // Tables by language tag, filled by the files in web/panel/lang/.
  const languages = {};
  let current = "en";
  const listeners = [];

  // A text held by its key, rendered in the language in force wherever it
  // is shown (see quindarvexDom.createMarkup, and `put`); a value of its
  // placeholders may be such a text too.
  const tx = (key, values) => Object.freeze({ textKey: key, values: values || {} });
  const isText = (value) => value !== null && typeof value === "object" && "textKey" in value;
  // A number as a placeholder's value, written in the language in force
  // each time its text is, with `digits` decimals.
  const nx = (value, digits = 0) => Object.freeze({ numberValue: value, digits });
  const isNumber = (value) => value !== null && typeof value === "object" && "numberValue" in value;

  // Text `key` in `language`, with each "{name}" replaced by values[name].
  function textIn(language, key, values = {}) {
    const table = Object.prototype.hasOwnProperty.call(languages, language)
                      ? languages[language] : {};
    const own = Object.prototype.hasOwnProperty.call(table, key);
    const text = own ? table[key] : languages.en[key];
    if (typeof text !== "string") throw new Error(`no text for "${key}"`);
    return text.replace(/\{(\w+)\}/g, (all, name) => {
      if (!Object.prototype.hasOwnProperty.call(values, name)) return all;
      const value = values[name];
      if (isText(value)) return textIn(language, value.textKey, value.values);
      return isNumber(value) ? number(value.numberValue, value.digits) : String(value);
    });
  }
  const t = (key, values) => textIn(current, key, values);

  // The text of a tx in the language in force.
  const textOf = (text) => t(text.textKey, text.values);

  // The page's own texts around the canvas: each node's texts (by "text"
  // for its text, else an attribute's name), held here and written again
  // at each change of language. The panel renders its own.
  const pageTexts = new Map();
  function writeText(node, name, value) {
    if (name === "text") node.textContent = value;
    else node.setAttribute(name, value);
  }
  // `text` (a tx) set on `node` as its text ("text") or as its attribute
  // `name`, now and in every language chosen later.
  function put(node, name, text) {
    if (!pageTexts.has(node)) pageTexts.set(node, new Map());
    pageTexts.get(node).set(name, text);
    writeText(node, name, textOf(text));
  }

  // ---- numbers in the language in force, each format made once for it
  let formats = new Map();
  function format(kind, digits, options) {
    const key = kind + digits;
    let f = formats.get(key);
    if (f === undefined) {
      f = quindarvexLocale.numberFormat(current, options);
      formats.set(key, f);
    }
    return f;
  }
  // `value` with `digits` decimals; a value that rounds to zero is written
  // without a sign.
  function number(value, digits) {
    if (!Number.isFinite(value)) return String(value);
    return format("fixed", digits, { minimumFractionDigits: digits, maximumFractionDigits: digits })
        .format(Number(value.toFixed(digits)) || 0);
  }
  // `value` to `digits` significant digits at most (a time step).
  function significant(value, digits) {
    if (!Number.isFinite(value)) return String(value);
    return format("significant", digits, { maximumSignificantDigits: digits }).format(value);
  }
  // A chart's tick, as the charting library would write it.
  const tick = (value) => format("tick", 0, {}).format(value);
  // A number typed in a field, with the decimal point: a decimal comma, or
  // a point, taken alike; anything else is left as it is for the reader to
  // refuse.
  const decimal = (typed) =>
    String(typed).trim().replace(/^([+-]?\d*),(\d*)$/, "$1.$2");

  // The first of the tables that matches the browser's preferences, or
  // English.
  const browserLanguage = () => quindarvexLocale.pick(Object.keys(languages)) ?? "en";

  const language = () => current;
  const available = () => Object.keys(languages);
  // A language's own name for itself, for the picker.
  const nameOf = (tag) => textIn(tag, "language.name");
  // The language in force made `tag`, if there is a table for it: the
  // page's texts written again, and the listeners told.
  // Returns whether there is one.
  function setLanguage(tag) {
    if (!Object.prototype.hasOwnProperty.call(languages, tag)) return false;
    if (tag === current) return true;
    current = tag;
    formats = new Map();
    document.documentElement.lang = tag;
    for (const [node, texts] of pageTexts) {
      for (const [name, text] of texts) writeText(node, name, textOf(text));
    }
    for (const listener of listeners) listener(tag);
    return true;
  }
  const onLanguage = (listener) => listeners.push(listener);

export {
    t,
    tx,
    nx,
    isText,
    textOf,
    put,
    languages,
    language,
    available,
    nameOf,
    browserLanguage,
    setLanguage,
    onLanguage,
    number,
    significant,
    tick,
    decimal,
};
