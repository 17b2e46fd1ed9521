// A worker of the page's CSV: the page's own module, started here by the
// module's script (the worker's script begins with it), writes the parts
// of the CSV that the page hands it, one after the other (lesson/
// csv_parts.h), and posts back each piece of rows as soon as it is made,
// so that the page shows how far it has come. A piece goes as its bytes,
// handed over whole (transferred, not copied): a Blob made in a worker
// costs it many times what it costs the page, which makes the file of
// them.
//
// Messages from the page: { part, bytes, spreadsheet, fail, wasm }, the
// part's number and its bytes, the spreadsheet's marks and labels (null for
// the trace tool's CSV), the page's compiled module (null if it has none)
// and `fail`, the tests' own failure, thrown here. To the page:
// { part, piece, rows } for each piece, with the rows of the part written
// so far, then { part, complete }, or { part, error }.

import { createCore } from "./core.js";

  // The step of the first or the last row among the rows in `bytes`: its
  // first field (the header's line is none).
  const stepAt = (bytes, start) => {
    let step = 0;
    for (let i = start; i < bytes.length && bytes[i] >= 48 && bytes[i] <= 57; ++i) {
      step = 10 * step + bytes[i] - 48;
    }
    return step;
  };
  const firstStep = (bytes) => stepAt(bytes, bytes[0] >= 48 && bytes[0] <= 57
                                                 ? 0 : bytes.indexOf(10) + 1);
  function lastStep(bytes) {
    let start = bytes.length - 1;
    while (start > 0 && bytes[start - 1] !== 10) --start;
    return stepAt(bytes, start);
  }

  // The module started from the page's compiled module, or where the page
  // has none, from its own bytes (its script's data: URL).
  let core = null;
  const started = (wasm) => Promise.resolve(createQuindarvexModule(
      wasm ? quindarvexCompiledModule(wasm) : {})).then((module) => createCore(module));

  // The tests' failure is thrown at once, as the page's error event sees a
  // worker's; any other is posted.
  self.onmessage = (event) => {
    const { part, bytes, spreadsheet, fail, wasm } = event.data;
    if (core === null) core = started(wasm);
    if (fail) throw new Error(`the tests' failure of part ${part}`);
    core.then((c) => {
      let first = 0;
      const { complete } = c.csvPart(bytes, spreadsheet, (rows) => {
        if (first === 0) first = firstStep(rows);
        const piece = rows.slice();
        postMessage({ part, piece, rows: lastStep(rows) - first + 1 },
                    { transfer: [piece.buffer] });
        return piece;
      });
      postMessage({ part, complete });
    }).catch((error) => postMessage({ part, error: String(error && error.message) }));
  };
