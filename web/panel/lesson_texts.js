// The nine lessons and the glossary as plain data, for the panel to show:
// each lesson's link, the panel's options it sets and the keys of its
// texts in the tables of web/panel/lang/; the glossary's words and the
// keys of their texts. Nothing here makes markup.
//
// A lesson's texts are `lesson.ID.PART` for each of its parts: its title,
// what to watch, the question for the class, a hint and the answer (kept
// hidden until asked for). A word of the glossary is `glossary.ID.term`,
// with its explanation in `glossary.ID.text`.

  const lessonParts = ["title", "watch", "question", "hint", "answer"];

  // The labels that go with them: the picker's headings, the answer's
  // button and the way from a lesson to the glossary, and the glossary's
  // heading.
  const labelKeys = ["lessons.hint", "lessons.answer", "lessons.answer.show",
                     "lessons.answer.hide", "lessons.glossary", "glossary.title"];

  // Each opens paused on its link's last step: the first impact step
  // (step 2331) but for the sixth, the eighth and the ninth. `options` are what the
  // lesson sets once its link is open, in this order: `inset` ticks "show
  // the contact magnified"; `pin` pins the run as opened, then `choose` is
  // the menu's choice, its labels letter for letter, which relaunches the
  // ball beside the ghost of the pinned run (`event`: the same choice as a
  // link's event); `real` opens the real ball's figures, whose ball the
  // link's events set off.
  const lessons = [
    { id: "shuttle", link: "steps=2331" },
    { id: "walk", link: "steps=2331&events=@1:vthetao=1" },
    { id: "radius", link: "steps=2331&events=@1:radius=6" },
    { id: "upright", link: "steps=2331&events=@1:vthetao*0.30" },
    { id: "contact", link: "steps=2331&events=@1:mass*4.00" },
    { id: "gravity", link: "steps=4661&events=@1:gravity*0.50" },
    { id: "grip", link: "steps=2331", options: { inset: true } },
    { id: "walker", link: "steps=5000",
      options: { pin: true, choose: { menu: ["Change_Theta_o", "decrease  50%"],
                                      event: "vthetao=1" } } },
    { id: "real", link: "steps=2400&events=@1:real=steel/0.40,@1:keep-original",
      options: { real: true } },
  ];

  // The words the lessons use, in the order the glossary lists them.
  const glossary = ["r_omega", "spin", "take_off", "impact", "grip", "squeeze",
                    "energy", "joule_per_kg"];
  const glossaryParts = ["term", "text"];

  const lessonKey = (id, part) => `lesson.${id}.${part}`;
  const glossaryKey = (id, part) => `glossary.${id}.${part}`;

export { lessons, lessonParts, labelKeys, glossary, glossaryParts, lessonKey, glossaryKey };
