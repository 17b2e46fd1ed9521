// The panel's markup and its one way of writing it. An element is made
// with its attributes and children, every text set as text, never as
// markup. After that a section writes its elements only through `write`,
// which remembers what it wrote last to each element and writes nothing
// that it wrote already: the page is written, never read back, and a
// render that shows nothing new writes nothing.

import * as quindarvexText from "./text.js";

  const { isText, textOf } = quindarvexText;

  // What `write` wrote last: by element, by what it wrote ("text", a
  // property as "value", "checked" or "hidden", "style.NAME", or an
  // attribute's name).
  const written = new WeakMap();
  const properties = new Set(["value", "checked", "hidden"]);

  // `value` written to `node` as its `name`, unless written there already;
  // an attribute of value null is removed.
  function write(node, name, value) {
    let memo = written.get(node);
    if (memo === undefined) {
      memo = new Map();
      written.set(node, memo);
    }
    if (memo.has(name) && memo.get(name) === value) return;
    memo.set(name, value);
    if (name === "text") node.textContent = value;
    else if (properties.has(name)) node[name] = value;
    else if (name.startsWith("style.")) node.style.setProperty(name.slice(6), value);
    else if (value === null) node.removeAttribute(name);
    else node.setAttribute(name, value);
  }
  // What was written to `node` as `name` forgotten: the user changed it
  // (a box ticked, a value typed), and the next render writes it whatever
  // it wrote before.
  const forget = (node, name) => {
    const memo = written.get(node);
    if (memo) memo.delete(name);
  };

  // An element with its attributes and children; `keep(node, name, text)`
  // takes each attribute or text given as a tx, and each child given as
  // one (a span of its own).
  function make(keep, tag, attributes = {}, children = []) {
    const e = document.createElement(tag);
    for (const [key, value] of Object.entries(attributes)) {
      if (isText(value)) keep(e, key, value);
      else if (key === "text") e.textContent = value;
      else e.setAttribute(key, value);
    }
    for (const child of children) {
      e.append(isText(child) ? make(keep, "span", {}, []) : child);
      if (isText(child)) keep(e.lastChild, "text", child);
    }
    return e;
  }

  // An element whose texts are all plain.
  const element = (tag, attributes = {}, children = []) =>
    make(() => { throw new Error("a text kept by key outside a section's markup"); },
         tag, attributes, children);

  // A section's markup, whose texts are kept by key: its `element` holds
  // each tx with the section, and `render(language)` writes them in the
  // language in force, once for each language.
  function createMarkup() {
    const texts = [];  // [node, name, tx]
    const keep = (node, name, text) => texts.push([node, name, text]);
    let renderedIn = null;
    return {
      element: (tag, attributes = {}, children = []) => make(keep, tag, attributes, children),
      render(language) {
        if (language === renderedIn) return;
        renderedIn = language;
        for (const [node, name, text] of texts) write(node, name, textOf(text));
      },
    };
  }

export { write, forget, element, createMarkup };
