// The panel's lessons: a picker of the eight runs to show a class, each
// with a title, what to watch, one question, a hint, an answer kept hidden
// until asked for, and its link, opened in one click; the glossary of the
// words they use; and the one-line welcome that says how to start. The
// lesson open, whether its answer is shown and whether the glossary is
// open are the panel's store's.
//
// A lesson is a link and the options it sets: opening it replays the
// link's run, as opening its address does, so that the picker, the address
// bar and the README's links all give the same state; the panel then sets
// what the lesson names (lesson_texts.js).

import { createMarkup, write } from "./dom.js";
import { glossary, glossaryKey, lessonKey, lessons } from "./lesson_texts.js";
import { toolbar } from "./roving.js";
import * as quindarvexText from "./text.js";

  const { t, tx } = quindarvexText;

  // The lesson whose link `fragment` is, in whatever language, the first
  // of those with that link; null if none is.
  function lessonOf(fragment) {
    const run = fragment.split("&").filter((part) => !part.startsWith("lang="));
    const lesson = lessons.find((l) => l.link === run.join("&"));
    return lesson ? lesson.id : null;
  }

  // A link's text with a place to break after each of its parts ("&")
  // and events (","), so that a long link wraps between them.
  const linkParts = (link, e) =>
    link.split(/(?<=[&,])/).flatMap((part, i) => (i === 0 ? [part] : [e("wbr"), part]));

  // The picker's section. `actions`: open(lesson) opens a lesson,
  // answer() shows the open lesson's answer if hidden and hides it if
  // shown, glossary() likewise opens or closes the glossary, and
  // toGlossary() opens it.
  function createLessons(actions) {
    const markup = createMarkup();
    const { element } = markup;
    // The lessons one Tab stop (roving.js).
    const picker = element("div", { class: "lesson-picker", role: "toolbar",
                                    "aria-label": tx("lessons.title") });
    const detail = element("div", { class: "lesson-detail", hidden: "" });

    // The glossary, a disclosure of its own: every word with its text.
    const glossaryButton = element("button", {
      type: "button", id: "panel-glossary-toggle", "aria-expanded": "false",
      "aria-controls": "panel-glossary", text: tx("glossary.title") });
    const words = element("dl", { id: "panel-glossary", class: "glossary", tabindex: "-1",
                                  "aria-label": tx("glossary.title"), hidden: "" },
                          glossary.flatMap((id) => [
                            element("dt", { text: tx(glossaryKey(id, "term")) }),
                            element("dd", { text: tx(glossaryKey(id, "text")) })]));
    glossaryButton.addEventListener("click", () => actions.glossary());

    const root = element("section", { class: "lessons", id: "panel-lessons",
                                      "aria-label": tx("lessons.title") },
                         [element("h2", { text: tx("lessons.title") }), picker, detail,
                          element("h3", { class: "glossary-title" }, [glossaryButton]), words]);
    const buttons = lessons.map((lesson) => {
      const button = element("button", { type: "button", "data-lesson": lesson.id,
                                         "aria-pressed": "false",
                                         text: tx(lessonKey(lesson.id, "title")) });
      button.addEventListener("click", () => actions.open(lesson));
      picker.append(button);
      return button;
    });
    toolbar(picker);

    // The detail of the lesson open, made when it opens, its texts kept
    // with their keys.
    let shown;  // the id of the lesson whose detail is made, null for none
    let details = null;
    let answerButton = null;
    let answer = null;
    function makeDetail(id) {
      details = createMarkup();
      const e = details.element;
      const part = (name) => tx(lessonKey(id, name));
      const labelled = (label, name, attributes = {}) =>
        e("p", attributes, [e("strong", { text: tx(label) }), " ", part(name)]);
      answerButton = e("button", { type: "button", id: "panel-answer-toggle",
                                   class: "disclosure", "aria-expanded": "false",
                                   "aria-controls": "panel-lesson-answer" });
      answer = labelled("lessons.answer", "answer",
                        { id: "panel-lesson-answer", class: "answer", hidden: "" });
      const toGlossary = e("button", { type: "button", id: "panel-lesson-glossary",
                                       class: "disclosure", "aria-controls": "panel-glossary",
                                       text: tx("lessons.glossary") });
      answerButton.addEventListener("click", () => actions.answer());
      toGlossary.addEventListener("click", () => {
        actions.toGlossary();
        words.focus();
      });
      detail.replaceChildren(
        e("h3", { text: part("title") }),
        e("p", { text: part("watch") }),
        labelled("lessons.question", "question", { class: "question" }),
        labelled("lessons.hint", "hint", { class: "hint" }),
        e("p", {}, [answerButton]), answer,
        e("p", { class: "lesson-link" }, [
          tx("lessons.link"), " ",
          e("code", {}, linkParts("#" + lessons.find((l) => l.id === id).link, e))]),
        e("p", {}, [toGlossary]));
    }

    function render({ ui }) {
      markup.render(ui.language);
      lessons.forEach((lesson, i) => {
        write(buttons[i], "aria-pressed", String(lesson.id === ui.lesson));
      });
      if (ui.lesson !== shown) {
        shown = ui.lesson;
        if (shown === null) detail.replaceChildren();
        else makeDetail(shown);
        write(detail, "hidden", shown === null);
      }
      if (shown !== null) {
        details.render(ui.language);
        write(answerButton, "aria-expanded", String(ui.answer));
        write(answerButton, "text", t(ui.answer ? "lessons.answer.hide" : "lessons.answer.show"));
        write(answer, "hidden", !ui.answer);
      }
      write(glossaryButton, "aria-expanded", String(ui.glossary));
      write(words, "hidden", !ui.glossary);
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
