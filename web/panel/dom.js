// The panel's one way of making markup: an element with its attributes and
// children, every text set as text, never as markup. A text given as
// quindarvexText.tx(key) keeps its key, so that a change of language
// rewrites it; as a child it is a span of its own.

import * as quindarvexText from "./text.js";

  const { isText, put } = quindarvexText;
  function element(tag, attributes = {}, children = []) {
    const e = document.createElement(tag);
    for (const [key, value] of Object.entries(attributes)) {
      if (isText(value)) put(e, key, value);
      else if (key === "text") e.textContent = value;
      else e.setAttribute(key, value);
    }
    for (const child of children) {
      e.append(isText(child) ? element("span", { text: child }) : child);
    }
    return e;
  }
export { element };
