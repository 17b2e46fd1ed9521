// The run's CSV (the trace tool's, or the same for a spreadsheet) written
// in parallel: the run cut into parts at states that its timeline cached
// (lesson/csv_parts.h), each part written by a Web Worker that runs the
// page's own module, and the pieces joined in order, byte for byte the CSV
// that one writer makes. The page goes on while they write, and is told
// how far they have come.
//
// A worker's script is the page's module's script (#quindarvex-module)
// followed by csv_worker.js, as a Blob: the page needs no server, and its
// policy allows workers from blob: URLs alone. Each is handed the module
// that the page compiled, so that it neither reads nor compiles the
// module's bytes again, and its part as bytes: the run's state at the
// part's start with the choices still to come, rather than the run to
// replay to there. The states lie every 1,024 steps and at every choice,
// so that each worker writes its share of the rows and nothing else, and a
// part's bytes are some hundreds.
//
// How many: one a core but one (navigator.hardwareConcurrency - 1), which
// the page keeps for itself, to draw the run while they write (on two
// cores one worker, no sooner than the page alone, but the page does not
// stop); at most mostWorkers (each holds a module's memory of its own,
// 16 MB and more), and no more than the run has parts. The run is cut
// into partsPerWorker parts a worker (its cached states lie at most 1,024
// steps apart), and a worker that has written its part takes the next one
// left: a worker that a busy core slows writes fewer of them. On one core,
// or for a run of fewer than fromSteps steps (whose CSV one writer makes
// sooner than the workers start), the page writes it here as before, in
// one go. A worker that fails (it cannot start, its module does not load,
// a piece is not taken) stops them all, and the parts are written here,
// one after the other: `failed` says why.

import workerScript from "quindarvex:csv-worker";

  const mostWorkers = 8;
  const partsPerWorker = 4;
  const fromSteps = 100000;

  // The tests' hold on the workers: their number (0: the page alone), the
  // part whose worker fails, the run's least steps for them; told, as `written`, how the last
  // CSV was written (its workers, 0 for none, and why they failed).
  const testing = () => window.quindarvexCsvTest || {};
  const told = (written, workers) => {
    if (window.quindarvexCsvTest) window.quindarvexCsvTest.written = { workers, failed: written.failed };
    return written;
  };

  let scriptUrl = null;
  function workerUrl() {
    if (scriptUrl === null) {
      const module = document.getElementById("quindarvex-module").textContent;
      scriptUrl = URL.createObjectURL(
          new Blob([module, "\n", workerScript], { type: "text/javascript" }));
    }
    return scriptUrl;
  }

  // The workers that write a CSV: one a core but the page's own, which
  // draws the run meanwhile; none on a machine of one core.
  function workerCount() {
    const asked = testing().workers;
    if (asked !== undefined) return asked;
    const cores = navigator.hardwareConcurrency || 1;
    return Math.max(0, Math.min(cores - 1, mostWorkers));
  }

  /** @typedef {{ pieces: Array<Blob | Uint8Array>, complete: boolean, failed: string | null }} WrittenCsv */

  // The parts' pieces written here, in order.
  function writtenHere(core, parts, spreadsheet, failed) {
    const pieces = [];
    let complete = true;
    for (const part of parts) {
      const written = core.csvPart(part, spreadsheet);
      pieces.push(...written.pieces);
      complete = complete && written.complete;
    }
    return { pieces, complete, failed };
  }

  // The CSV of `core`'s run as it is now, with the derived columns if
  // `derived`, for a spreadsheet where `spreadsheet` gives its
  // { decimalComma, labels } (core.spreadsheetCsv); `progress(fraction)`
  // told as the workers start and as they write its rows.
  /** @returns {Promise<WrittenCsv>} */
  function writeCsv(core, { derived, spreadsheet = null }, progress) {
    const count = workerCount();
    const steps = core.readouts().steps;
    const here = () => Promise.resolve(told({
      ...(spreadsheet === null ? core.csv(derived)
          : core.spreadsheetCsv(derived, spreadsheet.decimalComma, spreadsheet.labels)),
      failed: null }, 0));
    if (count < 1 || steps < (testing().fromSteps ?? fromSteps)) return here();
    const parts = core.csvParts(derived, count * partsPerWorker);
    if (parts.length < 2) return here();
    progress(0);
    return new Promise((resolve) => {
      const pieces = parts.map(() => []);
      const rows = parts.map(() => 0);
      const workers = [];
      let next = 0;
      let done = 0;
      let over = false;
      const fail = (reason) => {
        if (over) return;
        over = true;
        for (const worker of workers) worker.terminate();
        resolve(told(writtenHere(core, parts, spreadsheet, reason), workers.length));
      };
      // The next part to `worker`, or its end when none is left.
      const give = (worker) => {
        if (next === parts.length) {
          worker.terminate();
          return;
        }
        const part = next++;
        worker.postMessage({ part, bytes: parts[part], spreadsheet,
                             fail: testing().fail === part, wasm: quindarvexWasmModule });
      };
      while (!over && workers.length < Math.min(count, parts.length)) {
        let worker;
        try {
          worker = new Worker(workerUrl());
        } catch (error) {
          fail(String(error.message));
          break;
        }
        workers.push(worker);
        worker.onerror = (event) => {
          event.preventDefault();
          fail(event.message || "a worker failed");
        };
        worker.onmessageerror = () => fail("a worker's message could not be read");
        worker.onmessage = ({ data }) => {
          if (over) return;
          if (data.error !== undefined) {
            fail(data.error);
          } else if (data.piece !== undefined) {
            pieces[data.part].push(data.piece);
            rows[data.part] = data.rows;
            progress(rows.reduce((sum, n) => sum + n, 0) / steps);
          } else if (!data.complete) {
            fail("a worker could not write its part whole");
          } else if (++done === parts.length) {
            over = true;
            for (const w of workers) w.terminate();
            resolve(told({ pieces: pieces.flat(), complete: true, failed: null },
                         workers.length));
          } else {
            give(worker);
          }
        };
        give(worker);
      }
    });
  }

export { writeCsv };
