// The skip links at the top of the page: to the picture, the controls, the
// charts and the parameters, in the page's order, so that the keyboard
// reaches each without the Tab stops before it. Hidden until focused. A
// link moves the focus to its target (a section takes it as a whole, so
// that Tab goes on from there), and leaves the page's address alone: the
// address's fragment is a run's link.

import { createMarkup, write } from "./dom.js";
import * as quindarvexText from "./text.js";

  const { tx } = quindarvexText;

  // `targets`: [key of the link's text, element, its id if it has none],
  // in the page's order.
  function createSkipLinks(targets) {
    const markup = createMarkup();
    const { element } = markup;
    const root = element("nav", { class: "skip-links", "aria-label": tx("skip.label") },
                         targets.map(([key, target, id]) => {
                           if (target.id === "") write(target, "id", id);
                           const link = element("a", { href: "#" + target.id, text: tx(key) });
                           link.addEventListener("click", (event) => {
                             event.preventDefault();
                             if (!target.hasAttribute("tabindex")) write(target, "tabindex", "-1");
                             target.focus();
                             target.scrollIntoView({ block: "nearest" });
                           });
                           return link;
                         }));
    return { root, render: ({ ui }) => markup.render(ui.language) };
  }

export { createSkipLinks };
