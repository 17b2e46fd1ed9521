// The panel's texts in English: the table that every other language
// follows, key for key. Each part of the panel has its own section.

"use strict";

quindarvexText.languages.en = {
  // ---- the welcome and the notices

  // ---- parameters and free values

  // ---- lessons

  // ---- charts

  // ---- the contact magnified, vectors, trail and scale

  // ---- the pinned run and the timeline

  // ---- phones, tablets, the keyboard and screen readers
  menuName: "Menu",
  menuButton: "Menu",
  noWebgl: "This browser shows no picture of the ball ({reason}). Open this " +
           "page in another browser (a recent Firefox, " +
           "Chrome, Edge or Safari), or turn on graphics acceleration (or " +
           "hardware acceleration) in this browser's settings and reload the " +
           "page, or install the desktop program. The panel's figures, " +
           "charts, CSV and link still work below.",
  howToUse: "By touch: tap the picture twice to start the ball, once more to " +
            "stop it; press and hold it, or press Menu, for the menu. From " +
            "the keyboard: Shift+F10 or the menu key on the picture opens the " +
            "menu; Tab leaves the picture.",
  liveValues: "Live values",
  announce: "announce each bounce",
  bounceSaid: "bounce {bounce}: vx {vx} m/s, R\u00b7\u03c9 {r_omega} m/s",
  chartPath: "Path of the ball, height against x; now x {x} m, height {y} m.",
  chartX: "x against time; now x {x} m at {t} s.",
  chartTakeOffNone: "vx and R\u00b7\u03c9 at each take-off; no take-off yet.",
  chartTakeOff: "vx and R\u00b7\u03c9 at each take-off; {count} so far, " +
                "the last (bounce {bounce}): vx {vx} m/s, R\u00b7\u03c9 {r_omega} m/s.",
  chartEnergy: "Energies per unit mass against time; at {t} s: horizontal " +
               "{horizontal}, spin {spin}, grip {grip}, vertical {vertical}, " +
               "squeeze {squeeze}, sum {total} J/kg.",

};
