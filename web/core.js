// The program's WebAssembly module as the page's scripts use it: its
// functions, and the records that it hands over read into plain objects.
// Every field, value and limit is read by its name from the layout table
// that the module exports (web/boundary.h); none is written here.

  // The module's memory views by element type, with their element sizes.
  const heaps = {
    f32: ["HEAPF32", 4], f64: ["HEAPF64", 8], i32: ["HEAP32", 4],
    u8: ["HEAPU8", 1], u16: ["HEAPU16", 2], ptr: ["HEAPU32", 4],
  };

  // The records by name, their types made from the module's layout table
  // (make_records_types.js), and the records that the core's functions
  // complete.
  /** @typedef {import("./records").Records} Records */
  /** @typedef {Omit<Records["state"], "param_ratio"> & { param_ratio: number[] }} State */
  /** @typedef {Records["readouts"] & { speed: string, keep: string }} Readouts */
  /** @typedef {ReturnType<typeof createCore>} Core */
  /** @typedef {ReturnType<Core["frame"]>} Frame */

  // A reader of the table's records. The memory can grow, which replaces
  // its views: each read takes them afresh from the module.
  /**
   * @param {any} module
   * @param {import("./records").Layout} layout
   */
  function recordReader(module, layout) {
    function array(type, at, count) {
      const [heap, size] = heaps[type];
      const start = at / size;
      return module[heap].slice(start, start + count);
    }
    // Nested arrays by the field's dimensions, typed arrays innermost.
    function shaped(values, shape) {
      if (shape.length <= 1) return values;
      const inner = values.length / shape[0];
      return Array.from({ length: shape[0] }, (_, i) =>
        shaped(values.subarray(i * inner, (i + 1) * inner), shape.slice(1)));
    }
    // A field's reader, (record's pointer) => value: a number read where it
    // lies, an array copied out, a nested record read by its own readers.
    function fieldReader({ type, offset, count, shape }) {
      if (type in heaps) {
        const [heap, size] = heaps[type];
        if (shape.length === 0) return (pointer) => module[heap][(pointer + offset) / size];
        return (pointer) => shaped(array(type, pointer + offset, count), shape);
      }
      if (shape.length === 0) return (pointer) => read(type, pointer + offset);
      const size = layout.records[type].size;
      return (pointer) =>
        Array.from({ length: count }, (_, i) => read(type, pointer + offset + i * size));
    }
    // Each record's fields with their readers, and an object of its shape
    // that each read copies: its fields in order, a number's NaN and any
    // other's null, so that what is stored into them keeps the shape that
    // was made once. Made at the record's first read.
    /** @type {Map<string, { fields: [string, (pointer: number) => any][], shape: any }>} */
    const readers = new Map();
    function readerOf(name) {
      let r = readers.get(name);
      if (r === undefined) {
        const entries = Object.entries(layout.records[name].fields);
        r = {
          fields: entries.map(([field, f]) => [field, fieldReader(f)]),
          shape: Object.fromEntries(entries.map(([field, f]) =>
            [field, f.shape.length === 0 && f.type in heaps ? NaN : null])),
        };
        readers.set(name, r);
      }
      return r;
    }
    /**
     * @template {string} N
     * @param {N} name
     * @param {number} pointer
     * @returns {N extends keyof Records ? Records[N] : any}
     */
    function read(name, pointer) {
      const { fields, shape } = readerOf(name);
      /** @type {any} */
      const out = { ...shape };
      for (const [field, reader] of fields) out[field] = reader(pointer);
      return out;
    }
    // `count` records `name` one after another from `pointer`, `stride`
    // bytes apart, as `read` reads each, but a field at a time across all
    // of them (a link's thousand chart samples are read at its opening).
    /** @returns {any[]} */
    function readAll(name, pointer, count, stride = layout.records[name].size) {
      const { shape } = readerOf(name);
      const out = Array.from({ length: count }, () => ({ ...shape }));
      for (const [field, f] of Object.entries(layout.records[name].fields)) {
        if (f.shape.length === 0 && f.type in heaps) {
          const [heap, size] = heaps[f.type];
          const view = module[heap];
          for (let i = 0; i < count; ++i) out[i][field] = view[(pointer + i * stride + f.offset) / size];
        } else if (f.shape.length === 0) {
          const inner = readAll(f.type, pointer + f.offset, count, stride);
          for (let i = 0; i < count; ++i) out[i][field] = inner[i];
        } else {
          const reader = fieldReader(f);
          for (let i = 0; i < count; ++i) out[i][field] = reader(pointer + i * stride);
        }
      }
      return out;
    }
    return { read, readAll, array };
  }

  // The name of a value of one of the table's enumerations.
  function nameOf(values, number) {
    for (const [name, value] of Object.entries(values)) {
      if (value === number) return name;
    }
    throw new Error(`no value ${number} in ${JSON.stringify(values)}`);
  }

  // The page's options that the engine keeps, by name (the contract with
  // the teaching panel).
  /** @typedef {{ running: boolean, follow: boolean, inset: boolean, vectors: boolean,
   *   trail: boolean, scale: boolean, ghostShown: boolean, pauseAtBounce: boolean,
   *   pace: { steps: number, frames: number, real: boolean } }} PageOptions */

  // The module's core over one engine: made on the first core of a module,
  // its handle kept with the module, so that every core of the module
  // drives the same run.
  /** @param {any} module */
  function createCore(module) {
    const text = (pointer) => module.UTF8ToString(pointer);
    /** @type {import("./records").Layout} */
    const layout = JSON.parse(text(module._web_layout()));
    const { read, readAll, array } = recordReader(module, layout);
    const { enums, constants } = layout;
    if (module.quindarvexEngine === undefined) module.quindarvexEngine = module._web_create();
    /** @type {number} */
    const engine = module.quindarvexEngine;
    const withText = (value, f) => {
      const size = module.lengthBytesUTF8(value) + 1;
      const pointer = module._malloc(size);
      module.stringToUTF8(value, pointer, size);
      try {
        return f(pointer);
      } finally {
        module._free(pointer);
      }
    };
    const list = (count, item) => Array.from({ length: count }, (_, i) => item(i));
    const textRun = (run) => ({
      x: run.x, y: run.y, font: run.font_kind, bytes: run.text.subarray(0, run.length),
    });
    // What is drawn over the scene (draw/overlay.h), at window pixels: its
    // counts and pointers replaced by what they point to.
    const overlay = (pointer) => {
      const o = /** @type {any} */ (read("overlay", pointer));
      const items = (name, count, at) => {
        const size = layout.records[name].size;
        return list(count, (i) => read(name, at + i * size));
      };
      // Lines and rectangles are floats alone: read as one block, each
      // field at its offset.
      const floatItems = (name, count, at) => {
        const { size, fields } = layout.records[name];
        const stride = size / 4;
        const d = array("f32", at, count * stride);
        return list(count, (i) => {
          const item = {};
          for (const [field, f] of Object.entries(fields)) {
            const from = i * stride + f.offset / 4;
            item[field] = d.subarray(from, from + f.count);
          }
          return item;
        });
      };
      o.lines = floatItems("overlay_line", o.line_count, o.lines);
      o.rects = floatItems("overlay_rect", o.rect_count, o.rects);
      o.texts = items("overlay_text", o.text_count, o.texts).map((t) => ({
        colour: t.colour, ...textRun(t.run),
      }));
      o.trail = array("f32", o.trail, 2 * o.trail_count);
      return o;
    };
    // Everything that a frame draws (the frame record), for the renderer.
    const frame = (pointer) => {
      const f = read("frame", pointer);
      return {
        view: f.view,
        passes: f.passes,
        ghost: f.ghost_shown === 1 ? f.ghost : null,
        ghostMaterial: f.ghost_material,
        real: f.real_shown === 1 ? f.real : null,
        realMaterial: f.real_material,
        text: f.runs.slice(0, f.run_count).map(textRun),
        lineStep: f.line_step,
        overlay: f.overlay === 0 ? null : overlay(f.overlay),
      };
    };

    // The pieces of a CSV that `write()` hands to Module.csvPiece, each
    // made by `make` from its bytes in the module's memory (by default a
    // Blob), and whether it wrote all of it (it returns 1).
    function csvPieces(write, make = (bytes) => new Blob([bytes])) {
      const pieces = [];
      module.csvPiece = (pointer) => {
        const { data, size } = read("csv_piece", pointer);
        try {
          pieces.push(make(module.HEAPU8.subarray(data, data + size)));
          return 1;
        } catch (error) {
          return 0;
        }
      };
      try {
        return { pieces, complete: write() === 1 };
      } finally {
        module.csvPiece = null;
      }
    }

    /** @returns {PageOptions} */
    function options() {
      const o = read("options", module._web_options(engine));
      return {
        running: o.running === 1, follow: o.follow === 1, inset: o.inset === 1,
        vectors: o.vectors === 1, trail: o.trail === 1, scale: o.scale === 1,
        ghostShown: o.ghost_shown === 1, pauseAtBounce: o.pause_at_bounce === 1,
        pace: { steps: o.pace_steps, frames: o.pace_frames,
                real: o.pace === enums.pace_kind.real_time },
      };
    }
    // The given options over those in force, set in one call.
    /** @param {Partial<PageOptions>} partial */
    function setOptions(partial) {
      const o = { ...options(), ...partial };
      const pace = { ...options().pace, ...(partial.pace || {}) };
      const fields = layout.records.options.fields;
      const values = {
        running: o.running, follow: o.follow, inset: o.inset, vectors: o.vectors,
        trail: o.trail, scale: o.scale, ghost_shown: o.ghostShown,
        pause_at_bounce: o.pauseAtBounce,
        pace: pace.real ? enums.pace_kind.real_time : enums.pace_kind.rate,
        pace_steps: pace.steps, pace_frames: pace.frames,
      };
      const pointer = module._malloc(layout.records.options.size);
      try {
        for (const [name, value] of Object.entries(values)) {
          module.HEAP32[(pointer + fields[name].offset) / 4] = Number(value);
        }
        module._web_set_options(engine, pointer);
      } finally {
        module._free(pointer);
      }
    }

    return {
      layout, enums, constants, module, engine,

      // The page: start-up, keys, menus, frames.
      start: () => module._web_start(engine),
      // A key's action by name: "quit", "run" or "stop".
      key: (code) => nameOf(enums.key_action, module._web_key(engine, code)),
      setRunning: (run) => module._web_set_running(engine, run ? 1 : 0),
      // A menu entry's outcome by name: "relaunched", "quit" or "nothing".
      choose: (menu, value) =>
        nameOf(enums.menu_outcome, module._web_choose(engine, menu, value)),
      // A choice given as a trace event; false if it is none.
      chooseEvent: (event) =>
        withText(event, (p) => module._web_choose_event(engine, p)) === 1,
      lastEvent: () => text(module._web_last_event(engine)),
      relaunch: () => text(module._web_relaunch(engine)),
      steps: (count) => module._web_steps(engine, count),
      // A frame (web_frame): "paced" at the page's clock, "steps" exactly,
      // or "held", the pose held with the camera where it stands.
      frame: (request, steps, clockMs, width, height) =>
        frame(module._web_frame(engine, enums.frame_request[request], steps, clockMs,
                                width, height)),
      // Held from the panel, paused first if running.
      hold: () => module._web_hold(engine),
      options,
      setOptions,
      /** @returns {State} */
      state() {
        const s = /** @type {any} */ (read("state", module._web_state(engine)));
        s.param_ratio = Array.from(s.param_ratio);
        return s;
      },
      menuTree: () => JSON.parse(text(module._web_menu_tree())),

      // What the renderer draws besides the frames.
      scene: () => read("scene", module._web_scene()),
      sphere(kind, radius) {
        const m = read("mesh", module._web_sphere(enums.mesh_kind[kind], radius));
        return {
          positions: array("f32", m.positions, 3 * m.vertex_count),
          normals: array("f32", m.normals, 3 * m.vertex_count),
          triangleStrips: array("u16", m.triangle_strips, m.triangle_strip_length),
          lineStrips: array("u16", m.line_strips, m.line_strip_length),
          lineLoops: array("u16", m.line_loops, m.line_loop_length),
        };
      },

      // The pinned run, its ghost, and the run's timeline.
      pin: () => module._web_pin(engine),
      unpin: () => module._web_unpin(engine),
      ghost: () => read("ghost", module._web_ghost(engine)),
      pinnedLink: () => text(module._web_pinned_link(engine)),
      // The real ball beside the ball (web_real), and its materials:
      // [{name, friction}], the friction in hundredths.
      real: () => read("real", module._web_real(engine)),
      realMaterials: () => JSON.parse(text(module._web_real_materials())),
      timeline: () => read("timeline", module._web_timeline(engine)),
      showStep: (step) => module._web_show_step(engine, step),

      // The lesson's figures and the run's record.
      /** @returns {Readouts} */
      readouts() {
        const r = /** @type {Readouts} */ (read("readouts", module._web_readouts(engine)));
        r.speed = text(module._web_speed_label(engine));
        r.keep = text(module._web_keep_label(engine));
        return r;
      },
      // The measuring tools' figures, and the picture's scales for a
      // canvas of `width` by `height` pixels with the camera drawn last.
      measures: () => read("measures", module._web_measures(engine)),
      pictureScale: (width, height) =>
        read("picture", module._web_picture(engine, width, height)),
      takeOffs: (from) =>
        list(module._web_take_off_count(engine) - from,
             (i) => read("take_off", module._web_take_off(engine, from + i))),
      events: () => list(module._web_event_count(engine),
                         (i) => text(module._web_event(engine, i))),
      // The link's fragment, naming `language` unless it is "".
      link: (language = "") =>
        withText(language, (p) => text(module._web_link(engine, p))),
      command: () => text(module._web_command(engine)),
      // A link's notice ("" for a good link) and, if good, its run.
      readLink(fragment) {
        const notice = withText(fragment, (p) => text(module._web_read_link(engine, p)));
        if (notice !== "") return { notice };
        return {
          notice,
          steps: module._web_link_steps(engine),
          language: text(module._web_link_language(engine)),
          events: list(module._web_link_event_count(engine),
                       (i) => text(module._web_link_event(engine, i))),
        };
      },
      // A link's fragment read and, if good, its run replayed from a fresh
      // start (web_open_link): its notice, language and the charts'
      // samples (each with the real ball's x and height where it runs, or
      // null), and the frame to draw then (null for a bad link) for a
      // canvas of `width` by `height` pixels.
      openLink(fragment, width, height) {
        const l = read("link", withText(
            fragment, (p) => module._web_open_link(engine, p, width, height)));
        return {
          notice: text(l.notice),
          language: text(l.language),
          samples: readAll("chart_sample", l.samples, l.sample_count).map(
            (s) => ({ readouts: s.readouts, takeOffs: s.take_offs,
                      real: s.real_running === 1 ? { running: 1, x: s.real_x, height: s.real_height }
                                                 : null })),
          frame: l.frame === 0 ? null : frame(l.frame),
          choicesAfter: l.choices_after === 1,
        };
      },
      // Bytes allocated in the module's memory.
      heapInUse: () => module._web_heap_in_use(),
      // The trace command, with "--derived" when asked for.
      commandWith: (derived) =>
        text(module._web_command_derived(engine, derived ? 1 : 0)),
      // The parameters' event names, reference values and free ranges, and
      // the menu's factors.
      paramTable() {
        const t = read("param_table", module._web_param_table());
        return {
          params: t.params.map((p) => ({ ...p, name: text(p.name) })),
          factors: Array.from(t.factors),
        };
      },
      // "" for an event that the trace tool reads, else why not.
      checkEvent: (event) => withText(event, (p) => text(module._web_check_event(p))),
      // What is wrong with an event, for the page to say in its own words:
      // {kind, argument, param}, kind a name of enums.complaint_kind ("none"
      // for an event that the trace tool reads), param the parameter of a
      // bad free factor (-1 otherwise).
      checkEventKind(event) {
        const c = withText(event, (p) => read("event_check", module._web_check_event_kind(p)));
        return { kind: nameOf(enums.complaint_kind, c.kind), argument: text(c.argument),
                 param: c.param_index };
      },
      // What the next relaunch takes: {values, ratios, flight_dt,
      // keep_mode, contact_duration}.
      nextLaunch() {
        const n = read("next_launch", module._web_next_launch(engine));
        return { ...n, values: Array.from(n.values), ratios: Array.from(n.ratios) };
      },
      // The run's CSV, as Blobs of whole rows; with the derived columns
      // when asked for. Each piece, a csv_piece record, is copied once,
      // straight out of the module's memory into a Blob of its own; a Blob
      // that cannot be made (no memory left) is 0 to the module, not a
      // throw, which would leave its frames without freeing what they hold.
      csv: (derived = false) => csvPieces(() => module._web_write_csv(engine, derived ? 1 : 0)),
      // The same CSV in at most `count` parts, each as its bytes: for
      // csvPart, in another instance of the module (a worker), in order.
      csvParts(derived, count) {
        const { pieces, complete } = csvPieces(
            () => (module._web_csv_parts(engine, derived ? 1 : 0, count) > 0 ? 1 : 0),
            (bytes) => bytes.slice());
        return complete ? pieces : [];
      },
      // A part's rows, in pieces as csv() gives them, or each made by
      // `make(bytes)`; for a spreadsheet, as spreadsheetCsv() writes them,
      // where `spreadsheet` is given as { decimalComma, labels }.
      csvPart(part, spreadsheet = null, make = undefined) {
        const pointer = module._malloc(part.length);
        try {
          module.HEAPU8.set(part, pointer);
          if (spreadsheet === null) {
            return csvPieces(() => module._web_write_csv_part(pointer, part.length), make);
          }
          return withText(spreadsheet.labels.join("\n"), (p) => csvPieces(
            () => module._web_write_spreadsheet_csv_part(
              pointer, part.length, spreadsheet.decimalComma ? 1 : 0, p), make));
        } finally {
          module._free(pointer);
        }
      },
      // The names of the run's CSV's columns, with the derived ones when
      // asked for, and the real ball's when the run has them.
      csvColumns: (derived = false) =>
        text(module._web_csv_columns(engine, derived ? 1 : 0)).split("\n"),
      // The same CSV for a spreadsheet, in the same pieces: with a decimal
      // comma and ';' between fields when asked for, under `labels`, one
      // for each of csvColumns(derived); not complete, and empty, unless
      // there is one for each.
      spreadsheetCsv: (derived, decimalComma, labels) =>
        withText(labels.join("\n"), (p) => csvPieces(() => module._web_write_spreadsheet_csv(
          engine, derived ? 1 : 0, decimalComma ? 1 : 0, p))),
    };
  }

export { createCore, recordReader };
