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
    /**
     * @template {string} N
     * @param {N} name
     * @param {number} pointer
     * @returns {N extends keyof Records ? Records[N] : any}
     */
    function read(name, pointer) {
      const record = layout.records[name];
      /** @type {any} */
      const out = {};
      for (const [field, f] of Object.entries(record.fields)) {
        const at = pointer + f.offset;
        if (f.type in heaps) {
          const values = array(f.type, at, f.count);
          out[field] = f.shape.length === 0 ? values[0] : shaped(values, f.shape);
        } else {
          const size = layout.records[f.type].size;
          out[field] = f.shape.length === 0
            ? read(f.type, at)
            : Array.from({ length: f.count }, (_, i) => read(f.type, at + i * size));
        }
      }
      return out;
    }
    return { read, array };
  }

  // The name of a value of one of the table's enumerations.
  function nameOf(values, number) {
    for (const [name, value] of Object.entries(values)) {
      if (value === number) return name;
    }
    throw new Error(`no value ${number} in ${JSON.stringify(values)}`);
  }

  /** @param {any} module */
  function createCore(module) {
    const text = (pointer) => module.UTF8ToString(pointer);
    /** @type {import("./records").Layout} */
    const layout = JSON.parse(text(module._web_layout()));
    const { read, array } = recordReader(module, layout);
    const { enums, constants } = layout;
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
    const frame = (pointer) => {
      const f = read("frame", pointer);
      return {
        passes: f.passes,
        text: f.runs.slice(0, f.run_count).map((run) => ({
          x: run.x, y: run.y, font: run.font_kind,
          bytes: run.text.subarray(0, run.length),
        })),
      };
    };
    const list = (count, item) => Array.from({ length: count }, (_, i) => item(i));

    return {
      layout, enums, constants, module,

      // The page: start-up, keys, menus, frames.
      start: () => module._web_start(),
      // A key's action by name: "quit", "run" or "stop".
      key: (code) => nameOf(enums.key_action, module._web_key(code)),
      setRunning: (run) => module._web_set_running(run ? 1 : 0),
      // A menu entry's outcome by name: "relaunched", "quit" or "nothing".
      choose: (menu, value) =>
        nameOf(enums.menu_outcome, module._web_choose(menu, value)),
      // A choice given as a trace event; false if it is none.
      chooseEvent: (event) =>
        withText(event, (p) => module._web_choose_event(p)) === 1,
      lastEvent: () => text(module._web_last_event()),
      relaunch: () => text(module._web_relaunch()),
      steps: (count) => module._web_steps(count),
      nextFrame: (steps) => frame(module._web_next_frame(steps)),
      pacedFrame: (wallSeconds) => frame(module._web_paced_frame(wallSeconds)),
      stoppedAtBounce: () => module._web_stopped_at_bounce() === 1,
      setRate: (steps, frames) => module._web_set_rate(steps, frames),
      setRealTime: (on) => module._web_set_real_time(on ? 1 : 0),
      setPauseAtBounce: (on) => module._web_set_pause_at_bounce(on ? 1 : 0),
      /** @returns {State} */
      state() {
        const s = /** @type {any} */ (read("state", module._web_state()));
        s.param_ratio = Array.from(s.param_ratio);
        return s;
      },
      menuTree: () => JSON.parse(text(module._web_menu_tree())),

      // What the renderer draws.
      view: (shift, rise = 0) => read("view", module._web_view(shift, rise)),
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
      follow: (shift) => module._web_follow(shift),
      // The camera's rise that keeps the ball in view upward too.
      followRise: (shift, rise) => module._web_follow_rise(shift, rise),

      // What is drawn over the scene (draw/overlay.h): the options by name,
      // then the overlay of the pose drawn last at window pixels.
      setOverlays: ({ inset = false, vectors = false, trail = false, scale = false }) =>
        module._web_set_overlays(inset ? 1 : 0, vectors ? 1 : 0, trail ? 1 : 0,
                                 scale ? 1 : 0),
      overlay(width, height, shift = 0, rise = 0) {
        // Its counts and pointers replaced by what they point to.
        const o = /** @type {any} */ (
          read("overlay", module._web_overlay(width, height, shift, rise)));
        const items = (name, count, pointer) => {
          const size = layout.records[name].size;
          return list(count, (i) => read(name, pointer + i * size));
        };
        // Lines and rectangles are floats alone: read as one block, each
        // field at its offset.
        const floatItems = (name, count, pointer) => {
          const { size, fields } = layout.records[name];
          const stride = size / 4;
          const d = array("f32", pointer, count * stride);
          return list(count, (i) => {
            const item = {};
            for (const [field, f] of Object.entries(fields)) {
              const at = i * stride + f.offset / 4;
              item[field] = d.subarray(at, at + f.count);
            }
            return item;
          });
        };
        o.lines = floatItems("overlay_line", o.line_count, o.lines);
        o.rects = floatItems("overlay_rect", o.rect_count, o.rects);
        o.texts = items("overlay_text", o.text_count, o.texts).map((t) => ({
          colour: t.colour, x: t.run.x, y: t.run.y, font: t.run.font_kind,
          bytes: t.run.text.subarray(0, t.run.length),
        }));
        o.trail = array("f32", o.trail, 2 * o.trail_count);
        return o;
      },
      setFollow: (on) => module._web_set_follow(on ? 1 : 0),

      // The pinned run, its ghost, and the run's timeline.
      pin: () => module._web_pin(),
      unpin: () => module._web_unpin(),
      ghost: () => read("ghost", module._web_ghost()),
      pinnedLink: () => text(module._web_pinned_link()),
      timeline: () => read("timeline", module._web_timeline()),
      showStep: (step) => module._web_show_step(step),

      // The lesson's figures and the run's record.
      /** @returns {Readouts} */
      readouts() {
        const r = /** @type {Readouts} */ (read("readouts", module._web_readouts()));
        r.speed = text(module._web_speed_label());
        r.keep = text(module._web_keep_label());
        return r;
      },
      takeOffs: (from) =>
        list(module._web_take_off_count() - from,
             (i) => read("take_off", module._web_take_off(from + i))),
      events: () => list(module._web_event_count(), (i) => text(module._web_event(i))),
      // The link's fragment, naming `language` unless it is "".
      link: (language = "") => withText(language, (p) => text(module._web_link(p))),
      command: () => text(module._web_command()),
      // A link's notice ("" for a good link) and, if good, its run.
      readLink(fragment) {
        const notice = withText(fragment, (p) => text(module._web_read_link(p)));
        if (notice !== "") return { notice };
        return {
          notice,
          steps: module._web_link_steps(),
          language: text(module._web_link_language()),
          events: list(module._web_link_event_count(),
                       (i) => text(module._web_link_event(i))),
        };
      },
      // Bytes allocated in the module's memory.
      heapInUse: () => module._web_heap_in_use(),
      // The trace command, with "--derived" when asked for.
      commandWith: (derived) => text(module._web_command_derived(derived ? 1 : 0)),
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
      // What the next relaunch takes: {values, ratios, flight_dt,
      // keep_mode, contact_duration}.
      nextLaunch() {
        const n = read("next_launch", module._web_next_launch());
        return { ...n, values: Array.from(n.values), ratios: Array.from(n.ratios) };
      },
      // The run's CSV, as Blobs of whole rows; with the derived columns
      // when asked for. Each piece, a csv_piece record, is copied once,
      // straight out of the module's memory into a Blob of its own; a Blob
      // that cannot be made (no memory left) is 0 to the module, not a
      // throw, which would leave its frames without freeing what they hold.
      csv(derived = false) {
        const pieces = [];
        module.csvPiece = (pointer) => {
          const { data, size } = read("csv_piece", pointer);
          try {
            pieces.push(new Blob([module.HEAPU8.subarray(data, data + size)]));
            return 1;
          } catch (error) {
            return 0;
          }
        };
        const complete = module._web_write_csv(derived ? 1 : 0) === 1;
        module.csvPiece = null;
        return { pieces, complete };
      },
    };
  }

export { createCore, recordReader };
