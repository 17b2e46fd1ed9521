// The tape on the picture: a line between two ends that a student drags
// (mouse, pen or finger) or moves from the keyboard, and its two figures,
// the distance along the floor and the height between its ends, at the
// picture's own scales (core.pictureScale: heights of the ball's lowest
// point, as the trail and the scale of heights draw them, ten times
// smaller than lengths along the floor). Its ends are held in metres from
// the launch point, so that the tape stays on what it measures when the
// picture is drawn at another size or the camera follows the ball. An end
// let go near a point of the run (the launch point, the last flight's
// take-off and impact, the take-off of the flight under way) is put on it.
//
// Drawn over the canvas, in the canvas's box: the line and its figures
// hidden from a screen reader, which reads them in the panel, and the two
// ends, buttons in the Tab round while the tape is shown.

import { createMarkup, write } from "./dom.js";
import * as quindarvexText from "./text.js";

  const { t, tx, number: fixed } = quindarvexText;
  const svgNs = "http://www.w3.org/2000/svg";
  const snapReach = 8;  // CSS pixels
  // The keys' moves, m: along the floor and of height, with Shift larger.
  const moves = { along: 0.05, alongShift: 1, up: 0.5, upShift: 10 };
  // Hundredths of a metre, to which the ends are held.
  const rounded = (v) => Math.round(v * 100) / 100;

  // The tape over `canvas`, in `viewport`; its state in `store`.
  /** @param {import("../core.js").Core} core */
  function createTape(core, { viewport, canvas, store }) {
    const markup = createMarkup();
    const { element } = markup;
    const line = document.createElementNS(svgNs, "line");
    line.setAttribute("class", "tape-line");
    const picture = document.createElementNS(svgNs, "svg");
    picture.setAttribute("aria-hidden", "true");
    picture.append(line);
    const label = element("span", { class: "tape-label", "aria-hidden": "true" });
    const keys = element("span", { id: "tape-keys", hidden: "", text: tx("tape.keys") });
    const ends = ["a", "b"].map((name) => element("button", {
      type: "button", class: "tape-end", "data-end": name, "aria-describedby": "tape-keys" }));
    const root = element("div", { id: "tape", hidden: "" }, [picture, label, keys, ...ends]);
    viewport.append(root);

    const state = () => store.get().tape;
    const setEnd = (i, end) => {
      const next = state().ends.slice();
      next[i] = { x: rounded(end.x), h: rounded(end.h) };
      store.update({ tape: { ...state(), ends: Object.freeze(next) } });
    };

    // The picture's scales for the canvas's box as laid out now, CSS pixels
    // from its top left.
    function scale() {
      const width = canvas.clientWidth;
      const height = canvas.clientHeight;
      const s = core.pictureScale(width, height);
      return {
        toPixels: (end) => ({ left: s.launch_x + end.x * s.pixels_per_metre_x,
                              top: height - (s.floor_y + end.h * s.pixels_per_metre_y) }),
        toMetres: (left, top) => ({ x: (left - s.launch_x) / s.pixels_per_metre_x,
                                    h: (height - top - s.floor_y) / s.pixels_per_metre_y }),
      };
    }

    // The points of the run that an end snaps to, on the floor.
    function points() {
      const m = core.measures();
      const xs = [0, m.take_off_x];
      if (m.flights > 0) xs.push(m.last_take_off_x, m.last_impact_x);
      return xs.map((x) => ({ x, h: 0 }));
    }

    // End `i` dragged to the pointer of `event`.
    function dragTo(i, event) {
      const box = canvas.getBoundingClientRect();
      const s = scale();
      const left = event.clientX - box.left;
      const top = event.clientY - box.top;
      const near = points().find((p) => {
        const at = s.toPixels(p);
        return Math.hypot(at.left - left, at.top - top) <= snapReach;
      });
      setEnd(i, near ?? s.toMetres(left, top));
    }

    ends.forEach((button, i) => {
      let dragging = null;  // the pointer's id
      button.addEventListener("pointerdown", (event) => {
        dragging = event.pointerId;
        button.setPointerCapture(event.pointerId);
        event.preventDefault();
        button.focus();
      });
      button.addEventListener("pointermove", (event) => {
        if (event.pointerId === dragging) dragTo(i, event);
      });
      const release = (event) => {
        if (event.pointerId !== dragging) return;
        dragging = null;
        if (event.type === "pointerup") dragTo(i, event);
      };
      button.addEventListener("pointerup", release);
      button.addEventListener("pointercancel", release);
      // A finger held still on an end while dragging it opens no menu.
      button.addEventListener("contextmenu", (event) => {
        if (dragging === null) return;
        event.preventDefault();
        event.stopPropagation();
      });
      button.addEventListener("keydown", (event) => {
        const end = state().ends[i];
        const shift = event.shiftKey;
        const along = shift ? moves.alongShift : moves.along;
        const up = shift ? moves.upShift : moves.up;
        const m = core.measures();
        const to = {
          ArrowLeft: { x: end.x - along, h: end.h },
          ArrowRight: { x: end.x + along, h: end.h },
          ArrowUp: { x: end.x, h: end.h + up },
          ArrowDown: { x: end.x, h: end.h - up },
          Home: { x: 0, h: 0 },
          End: m.flights > 0 ? { x: m.last_impact_x, h: 0 } : null,
        }[event.key];
        if (to === undefined || event.ctrlKey || event.altKey || event.metaKey) return;
        event.preventDefault();
        if (to !== null) setEnd(i, to);
      });
    });

    // The distance along the floor and the height from end A to end B, m.
    function lengths() {
      const [a, b] = state().ends;
      return { dx: rounded(b.x - a.x), dh: rounded(b.h - a.h) };
    }

    // Drawn at every render while shown: the camera may have moved.
    function render({ ui }) {
      markup.render(ui.language);
      write(root, "hidden", !ui.tape.shown);
      if (!ui.tape.shown) return;
      const s = scale();
      const [a, b] = ui.tape.ends.map((end) => s.toPixels(end));
      const px = (v) => v.toFixed(1);
      write(line, "x1", px(a.left));
      write(line, "y1", px(a.top));
      write(line, "x2", px(b.left));
      write(line, "y2", px(b.top));
      ends.forEach((button, i) => {
        const at = i === 0 ? a : b;
        const end = ui.tape.ends[i];
        write(button, "style.left", px(at.left) + "px");
        write(button, "style.top", px(at.top) + "px");
        write(button, "aria-label", t("tape.end", {
          end: i === 0 ? "A" : "B", x: fixed(end.x, 2), h: fixed(end.h, 2) }));
      });
      const { dx, dh } = lengths();
      write(label, "text", t("tape.label", { dx: fixed(dx, 2), dh: fixed(dh, 2) }));
      write(label, "style.left", px((a.left + b.left) / 2) + "px");
      write(label, "style.top", px((a.top + b.top) / 2) + "px");
    }

    return {
      render,
      lengths,
      show: (on) => store.update({ tape: { ...state(), shown: on } }),
      // For the tests: the ends in metres, set and read, and where the
      // picture puts a point.
      actions: {
        set: (next) => store.update({ tape: { ...state(), ends: Object.freeze(next.slice()) } }),
        ends: () => state().ends,
        pixels: () => state().ends.map((end) => scale().toPixels(end)),
        at: (end) => scale().toPixels(end),
      },
    };
  }

export { createTape };
