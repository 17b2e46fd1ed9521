// The panel's texts in English: the table that every other language
// follows, key for key. Each part of the panel has its own section.

"use strict";

quindarvexText.languages.en = {
  // ---- the welcome and the notices

  // ---- parameters and free values

  // ---- lessons

  // ---- charts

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

};
