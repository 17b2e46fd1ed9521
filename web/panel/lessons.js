// The panel's lessons: a picker of six runs to show a class, each with a
// title, what to watch, one question and its link, opened in one click;
// and the one-line welcome that says how to start.
//
// A lesson is nothing but a link: opening it replays the link's run, as
// opening its address does, so that the picker, the address bar and the
// README's links all give the same state.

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

  // The picker in `section`; open(fragment) opens a link's run.
  function createLessons(section, { element, open }) {
    const picker = element("div", { class: "lesson-picker", role: "group",
                                    "aria-label": tx("lessons.title") });
    const detail = element("div", { class: "lesson-detail", hidden: "" });
    section.append(element("h2", { text: tx("lessons.title") }), picker, detail);

    function show(lesson) {
      for (const b of picker.querySelectorAll("button")) {
        b.setAttribute("aria-pressed", String(b.dataset.lesson === lesson.id));
      }
      detail.replaceChildren(
        element("h3", { text: tx(`lesson.${lesson.id}.title`) }),
        element("p", { text: tx(`lesson.${lesson.id}.watch`) }),
        element("p", { class: "question" }, [
          element("strong", { text: tx("lessons.question") }), " ",
          tx(`lesson.${lesson.id}.question`)]),
        element("p", { class: "lesson-link" }, [
          tx("lessons.link"), " ", element("code", { text: "#" + lesson.link })]));
      detail.hidden = false;
    }

    for (const lesson of lessons) {
      const button = element("button", { type: "button", "data-lesson": lesson.id,
                                         "aria-pressed": "false",
                                         text: tx(`lesson.${lesson.id}.title`) });
      button.addEventListener("click", () => {
        open(lesson.link);
        show(lesson);
      });
      picker.append(button);
    }

    // The lesson whose link the page was opened with, in whatever language.
    const run = location.hash.slice(1).split("&").filter((part) => !part.startsWith("lang="));
    const opened = lessons.find((l) => l.link === run.join("&"));
    if (opened) show(opened);

    // Its texts are all kept with their keys: a change of language
    // rewrites them.
    return { lessons };
  }

  // The welcome, once, above the panel: how to start.
  function welcome(root, { element }) {
    const line = element("p", { id: "panel-welcome", role: "note" }, [
      tx("welcome"), " ",
      element("button", { type: "button", text: tx("welcome.close") })]);
    line.querySelector("button").addEventListener("click", () => line.remove());
    root.prepend(line);
    return line;
  }

export { createLessons, welcome, lessons };
