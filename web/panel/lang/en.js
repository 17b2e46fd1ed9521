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

};
