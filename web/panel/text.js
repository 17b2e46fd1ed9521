// The panel's texts in the class's language: every text that the panel
// shows is looked up here by its key, in the table of the language in force,
// with English where that table has no entry. The canvas's texts and the
// pop-up menu's labels are the desktop's own and never pass through here.

"use strict";

const quindarvexText = (() => {
  // Tables by language tag, filled by the files in web/panel/lang/.
  const languages = {};
  let current = "en";

  // Text `key`, with each "{name}" replaced by values[name].
  function t(key, values = {}) {
    const table = languages[current] || {};
    const text = key in table ? table[key] : languages.en[key];
    if (text === undefined) throw new Error(`no text for "${key}"`);
    return text.replace(/\{(\w+)\}/g, (all, name) =>
      (name in values ? String(values[name]) : all));
  }

  return {
    t,
    languages,
    language: () => current,
    setLanguage(tag) {
      if (tag in languages) current = tag;
    },
  };
})();
