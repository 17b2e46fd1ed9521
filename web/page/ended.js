// The program's end as the page shows it (div#ended over the last frame):
// that it has ended, and Start again, which opens the run at the step it
// ended on from its own link, as a link opened in the address bar opens
// it: the page loaded afresh at the link's fragment. A run that no link
// can hold (over max_link_steps steps, or a fragment over max_link_length
// characters) starts again from the beginning, as the notice then says.
// The menu button is disabled, described by the notice's first line, and
// the canvas is no longer a control.

import * as quindarvexText from "../panel/text.js";

  const { put, tx } = quindarvexText;

  /** @param {{ ended: HTMLElement, canvas: HTMLCanvasElement,
   *            core: import("../core.js").Core }} parts */
  function createEnd({ ended, canvas, core }) {
    const again = document.getElementById("ended-again");
    const button = /** @type {HTMLButtonElement} */ (document.getElementById("start-again"));
    const menuButton = /** @type {HTMLButtonElement} */ (document.getElementById("scene-menu"));
    let shown = false;

    // The run's link fragment, naming the language only where the page's
    // differs from the browser's (as the panel's copied link does); "" for
    // a run that no link holds.
    function linkFragment() {
      const { max_link_steps: mostSteps, max_link_length: mostLength } = core.constants;
      if (core.state().steps > mostSteps) return "";
      const language = quindarvexText.language();
      const fragment = core.link(language === quindarvexText.browserLanguage() ? "" : language);
      return fragment.length > mostLength ? "" : fragment;
    }
    const sayAgain = () => put(again, "text",
                               tx(linkFragment() === "" ? "page.again.fresh" : "page.again"));
    // The language named by the link may change what it holds.
    quindarvexText.onLanguage(() => {
      if (shown) sayAgain();
    });

    button.addEventListener("click", () => {
      const fragment = linkFragment();
      history.replaceState(null, "", fragment === ""
        ? location.pathname + location.search : "#" + fragment);
      location.reload();
    });

    return {
      show() {
        shown = true;
        sayAgain();
        put(canvas, "aria-label", tx("page.canvas.ended"));
        canvas.tabIndex = -1;
        menuButton.disabled = true;
        menuButton.setAttribute("aria-describedby", "ended-title");
        ended.hidden = false;
      },
    };
  }

export { createEnd };
