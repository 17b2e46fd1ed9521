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

  // ---- phones, tablets, the keyboard and screen readers

};
