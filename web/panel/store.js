// The panel's store: what the page alone owns of the panel, as one frozen
// record, changed only by `update`, which tells the panel's render. What
// the engine owns (the pace, the pauses, the camera, what is drawn) is not
// here: the sections read it from the page's state at each render, and
// change it through page.setOptions.

  /** @typedef {{
   *   language: string,            // the panel's language tag
   *   derived: boolean,            // the CSV and its command with the derived columns
   *   csv: null | number,          // while its workers write the CSV, the percent written
   *   announce: boolean,           // each bounce said through the live region
   *   said: null | { bounce: number, vx: number, r_omega: number },  // the bounce said last
   *   told: null | { readouts: object, count: number },  // the live values said last, and how often
   *   notice: null | { textKey: string, values: object },  // the one-line notice, a tx
   *   typed: Readonly<Record<string, string>>,  // by parameter, a field's text not yet set
   *   refused: Readonly<Record<string, { kind: string, argument: string, param: number,
   *                                      typed: string }>>,  // the module's complaint about it
   *   missing: Array<{ what: string, why: string }>,  // the parts that could not start
   *   welcome: boolean,            // the welcome line shown
   *   lesson: null | string,       // the lesson open, by its id
   *   answer: boolean,             // the open lesson's answer shown
   *   glossary: boolean,           // the glossary open
   *   chartTables: Readonly<Record<string, boolean>>,  // by chart, its table of points open
   *   link: string,                // the link copied last
   *   fullscreen: boolean,
   *   measuring: boolean,          // the measuring tools open
   *   marks: { a: null | { step: number, time: number },  // the stopwatch's marks
   *            b: null | { step: number, time: number } },
   *   tape: { shown: boolean,      // the tape on the picture, its ends in m
   *           ends: ReadonlyArray<{ x: number, h: number }> },  // from the launch point
   * }} PanelState */

  /** @param {PanelState} initial
   *  @param {(state: PanelState) => void} changed */
  function createStore(initial, changed) {
    let state = Object.freeze({ ...initial });
    return {
      get: () => state,
      // The parts given changed; the panel rendered if any differs.
      /** @param {Partial<PanelState>} partial */
      update(partial) {
        if (Object.entries(partial).every(([k, v]) => state[k] === v)) return;
        state = Object.freeze({ ...state, ...partial });
        changed(state);
      },
    };
  }

export { createStore };
