// The panel's texts in English: the table that every other language
// follows, key for key. Each part of the panel has its own section.

"use strict";

quindarvexText.languages.en = {
  // ---- the welcome and the notices
  "welcome": "To start: press Run, or click the picture and press any key twice. Or open one of the lessons below.",
  "welcome.close": "OK",

  // ---- parameters and free values
  "params.title": "Parameters of the next launch",
  "params.note": "Each value is what the next relaunch takes; the percentage is the HUD's. Every choice is from the reference value, never from the current one.",
  "params.vxo": "horizontal launch velocity vx",
  "params.vyo": "vertical launch velocity vy",
  "params.vthetao": "launch spin \u03c9",
  "params.Y": "Young's modulus Y",
  "params.radius": "radius R",
  "params.mass": "mass m",
  "params.nu": "Poisson's ratio \u03bd",
  "params.gravity": "gravity g",
  "params.percent": "{percent}%",
  "params.free": "factor",
  "params.free.set": "Set",
  "params.range": "{least} to {most} \u00d7",
  "params.free.title": "any factor of the reference value from {least} to {most}, in steps of 0.01",
  "params.unphysical": "not physical: \u03bd > 0.5",
  "params.refused": "Not taken: {reason}.",
  "params.speed": "speed",
  "params.keep": "keep mode",
  "params.keep.original": "keep original",
  "params.keep.modified": "keep modified",
  "params.reset": "Reset to the reference values",
  "params.contact": "the last contact lasted {ns} ns",
  "params.contact.none": "no contact yet since the start",

  // ---- lessons
  "lessons.title": "Lessons",
  "lessons.open": "Open",
  "lessons.question": "Question for the class: ",
  "lessons.link": "Link: ",
  "lesson.shuttle.title": "1. The reference shuttle",
  "lesson.shuttle.watch": "Over the fifteen contact steps vx turns from 1 to \u22121 m/s and R\u00b7\u03c9 from 2.5 to \u22122.5 m/s, both through zero halfway. The ball shuttles between x = 0 and 8.15 m, and the sum stays at 801.75 J/kg.",
  "lesson.shuttle.question": "Why does this one ball come back along the same arc, bounce after bounce?",
  "lesson.walk.title": "2. Half the spin, which walks",
  "lesson.walk.watch": "R\u00b7\u03c9 starts at 1.25 m/s. The first bounce sends the ball back at only \u22120.286 m/s with R\u00b7\u03c9 \u22121.964 m/s; the second brings back (1, 1.25). The energy along the floor, 0.8125 J/kg, is the same at every take-off. Tick \u201ckeep the ball in view\u201d.",
  "lesson.walk.question": "Where does the energy of the horizontal motion go at the first bounce, and how does it come back?",
  "lesson.radius.title": "3. A doubled radius",
  "lesson.radius.watch": "The same spin on a ball twice as large: R\u00b7\u03c9 is 5 m/s and the spin holds 5 of the 5.5 J/kg along the floor. The first bounce throws the ball back at \u22122.43 m/s with R\u00b7\u03c9 \u22123.57 m/s; it walks to the left.",
  "lesson.radius.question": "Why does the same spin send a larger ball the other way?",
  "lesson.upright.title": "4. Leaving the floor without horizontal velocity",
  "lesson.upright.watch": "With the spin at 0.30 of its reference value, R\u00b7\u03c9 is 0.75 m/s, so 4R\u00b7\u03c9 = 3vx. The first bounce leaves vx at 0.000 m/s and R\u00b7\u03c9 at \u22121.750 m/s: the ball rises straight up. The sum stays at 800.61 J/kg.",
  "lesson.upright.question": "Which spin would make the ball leave the floor without horizontal velocity if vx were 2 m/s? Try it with the factor of \u03c9.",
  "lesson.contact.title": "5. Mass, Y and \u03bd: the contact, not the take-off",
  "lesson.contact.watch": "Four times the mass makes the contact last twice as long, 45.7 ns instead of 22.9 ns, yet the ball leaves the floor at \u22121 m/s with R\u00b7\u03c9 \u22122.5 m/s, as the reference ball does. Y and \u03bd do the same: try them. In this model both springs share one period: the normal spring is 3.5 times as stiff as the tangential one, so the grip always makes exactly half a swing. For a real elastic ball \u03bd does change the take-off.",
  "lesson.contact.question": "Why, in this model, do the mass, Y and \u03bd change how long the contact lasts but not how the ball leaves the floor?",
  "lesson.gravity.title": "6. Gravity sets the height, not the trade",
  "lesson.gravity.watch": "At half the gravity the flight lasts 16.31 s and the ball lands at x = 16.31 m, twice as far, having risen twice as high. The bounce still turns (1, 2.5) into (\u22121, \u22122.5), and the sum stays at 801.75 J/kg.",
  "lesson.gravity.question": "Why does the gravity change the flight but not the trade between motion and spin?",

  // ---- charts
  "charts.pinned": "pinned run",
  "charts.shown": "step shown",
  "charts.png": "PNG",
  "charts.png.title": "save this chart as a picture",
  "charts.vx": "vx",
  "charts.r_omega": "R\u00b7\u03c9",
  "charts.path": "path",
  "charts.x": "x",
  "charts.horizontal": "horizontal",
  "charts.spin": "spin",
  "charts.grip": "grip",
  "charts.vertical": "vertical",
  "charts.squeeze": "squeeze",
  "charts.total": "sum",
  "charts.axis.x": "x (m)",
  "charts.axis.height": "height (m)",
  "charts.axis.t": "t (s)",
  "charts.axis.takeoff": "bounce (0: launch)",
  "charts.axis.velocity": "m/s",
  "charts.axis.along": "along (J/kg)",
  "charts.axis.across": "across (J/kg)",
  "readouts.x": "x",
  "readouts.along": "along the floor",
  "readouts.across": "across the floor",
  "readouts.along.title": "horizontal + spin + grip",
  "readouts.across.title": "vertical + squeeze",
  "csv.derived": "with vx, vy, \u03c9, R\u00b7\u03c9, the energies and the bounces",

  // ---- the contact magnified, vectors, trail and scale
  "views.heading": "Drawn over the ball",
  "views.inset": "show the contact magnified",
  "views.vectors": "velocity and spin arrows",
  "views.trail": "trail",
  "views.scale": "scale",
  "views.key": "key {key} while the panel has the focus",
  "views.note": "During a contact the inset shows the floor's grip and squeeze, one magnification for both; the arrows there are each scaled to their largest in that contact.",

  // ---- the pinned run and the timeline
  "timeline.section": "Timeline and pinned run",
  "timeline.title": "Timeline",
  "timeline.slider": "step of the run shown",
  "timeline.back": "\u25c0 step",
  "timeline.back.title": "show the step before",
  "timeline.forward": "step \u25b6",
  "timeline.forward.title": "show the step after",
  "timeline.at_end": "step {step}: the run as it stands",
  "timeline.shown": "step {step} of {last} shown again: Run or Step goes on from here and drops the later steps",
  "pin": "Pin this run",
  "pin.title": "keep this run to compare with: after the next relaunch a ghost ball replays it",
  "pin.remove": "Unpin",
  "pin.show": "show its ghost",
  "pin.none": "No run pinned.",
  "pin.pinned": "Pinned: a run of {steps} steps, replayed from its launch at step {launch}.",
  "pin.waiting": "Its ghost appears at the next relaunch.",
  "pin.by_steps": "The ghost takes one step for each step of the ball.",
  "pin.by_time": "Another speed: the two are aligned by the time since each run's relaunch, summed from the steps and their time steps (the clock never restarts and stands still during a contact); the ghost's contact shows its steps as they come.",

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
