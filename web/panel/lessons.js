// The panel's lessons: a picker of six runs to show a class, each with a
// title, what to watch, one question and its link, opened in one click;
// and the one-line welcome that says how to start. The lesson open is the
// panel's store's.
//
// A lesson is nothing but a link: opening it replays the link's run, as
// opening its address does, so that the picker, the address bar and the
// README's links all give the same state.

import { createMarkup, write } from "./dom.js";
import * as quindarvexText from "./text.js";

  const { tx } = quindarvexText;

  // Each opens paused on its first impact step, where the contact can be
  // watched one step at a time.
  const lessons = [
    { id: "shuttle", link: "steps=2331" },
    { id: "walk", link: "steps=2331&events=@1:vthetao=1" },
    { id: "radius", link: "steps=2331&events=@1:radius=6" },
    { id: "upright", link: "steps=2331&events=@1:vthetao*0.30" },
    { id: "contact", link: "steps=2331&events=@1:mass*4.00" },
    { id: "gravity", link: "steps=4661&events=@1:gravity*0.50" },
  ];

  // The lesson whose link `fragment` is, in whatever language; null if
  // none is.
  function lessonOf(fragment) {
    const run = fragment.split("&").filter((part) => !part.startsWith("lang="));
    const lesson = lessons.find((l) => l.link === run.join("&"));
    return lesson ? lesson.id : null;
  }

  // The picker's section; open(lesson) opens a lesson's run.
  function createLessons(open) {
    const markup = createMarkup();
    const { element } = markup;
    const picker = element("div", { class: "lesson-picker", role: "group",
                                    "aria-label": tx("lessons.title") });
    const detail = element("div", { class: "lesson-detail", hidden: "" });
    const root = element("section", { class: "lessons", id: "panel-lessons",
                                      "aria-label": tx("lessons.title") },
                         [element("h2", { text: tx("lessons.title") }), picker, detail]);
    const buttons = lessons.map((lesson) => {
      const button = element("button", { type: "button", "data-lesson": lesson.id,
                                         "aria-pressed": "false",
                                         text: tx(`lesson.${lesson.id}.title`) });
      button.addEventListener("click", () => open(lesson));
      picker.append(button);
      return button;
    });

    // The detail of the lesson open, made when it opens, its texts kept
    // with their keys.
    let shown;  // the id of the lesson whose detail is made, null for none
    let details = null;
    function render({ ui }) {
      markup.render(ui.language);
      lessons.forEach((lesson, i) => {
        write(buttons[i], "aria-pressed", String(lesson.id === ui.lesson));
      });
      if (ui.lesson !== shown) {
        shown = ui.lesson;
        details = createMarkup();
        const e = details.element;
        detail.replaceChildren(...(shown === null ? [] : [
          e("h3", { text: tx(`lesson.${shown}.title`) }),
          e("p", { text: tx(`lesson.${shown}.watch`) }),
          e("p", { class: "question" }, [
            e("strong", { text: tx("lessons.question") }), " ", tx(`lesson.${shown}.question`)]),
          e("p", { class: "lesson-link" }, [
            tx("lessons.link"), " ",
            e("code", { text: "#" + lessons.find((l) => l.id === shown).link })])]));
        write(detail, "hidden", shown === null);
      }
      details.render(ui.language);
    }

    return { root, render };
  }

  // The welcome line, above the panel: how to start; close() takes it away.
  function createWelcome(close) {
    const markup = createMarkup();
    const { element } = markup;
    const ok = element("button", { type: "button", text: tx("welcome.close") });
    const root = element("p", { id: "panel-welcome", role: "note" }, [tx("welcome"), " ", ok]);
    ok.addEventListener("click", () => close());
    return { root, render: ({ ui }) => markup.render(ui.language) };
  }

export { createLessons, createWelcome, lessonOf, lessons };
