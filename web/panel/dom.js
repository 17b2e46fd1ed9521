// The panel's one way of making markup: an element with its attributes and
// children, every text set as text, never as markup.

"use strict";

const quindarvexDom = (() => {
  function element(tag, attributes = {}, children = []) {
    const e = document.createElement(tag);
    for (const [key, value] of Object.entries(attributes)) {
      if (key === "text") e.textContent = value;
      else e.setAttribute(key, value);
    }
    for (const child of children) e.append(child);
    return e;
  }
  return { element };
})();
