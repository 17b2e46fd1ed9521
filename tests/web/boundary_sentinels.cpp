// The records that cross between the page's module and its scripts, each
// filled with values of its own, field by field and element by element, so
// that a field read at the wrong offset, as the wrong type or with the
// wrong count reads a value that no other field holds. Built to
// WebAssembly with the page's layout table, and read under node by the
// page's own reader (boundary.test.mjs), which knows the values below by
// the fields' names and nothing of their places.
#include <emscripten/emscripten.h>

#include <cstdint>

#include "web/boundary.h"

namespace {

// These objects have static storage, so a pointer handed to the scripts stays valid after the call
// that returned it. Asking for the same name again refills and returns the same object.
TextRunRecord text_run;
FrameRecord frame;
MeshRecord mesh;
ViewRecord view;
SceneRecord scene;
StateRecord state;
ReadoutsRecord readouts;
TakeOffRecord take_off;
OverlayLineRecord overlay_line;
OverlayRectRecord overlay_rect;
OverlayTextRecord overlay_text;
OverlayRecord overlay;
GhostRecord ghost;
TimelineRecord timeline;

// Element i of a field whose values start at `base`.
float f(float base, int i) { return base + 0.125f * static_cast<float>(i); }

// The result is only a number in pointer form: no object lies behind it and nothing here
// dereferences it. The values passed in are multiples of four, so they suit the alignment of the
// pointed-to types.
template <class T>
const T* address(std::uintptr_t a) {
  return reinterpret_cast<const T*>(a);
}

// Distinct k keeps runs apart: k = 5 gives x 105, y 205, font kind 305 and length 405. The length
// is a marker, independent of how many characters the loop writes.
void fill(TextRunRecord& r, int k) {
  r.x = 100 + k;
  r.y = 200 + k;
  r.font_kind = static_cast<FontKind>(300 + k);
  r.length = 400 + k;
  for (int i = 0; i < text_slot; ++i) {
    // Fills the whole slot with no terminating zero. The letters wrap after Z: with k = 5, element
    // 0 is 'F' and element 21 is 'A' again.
    r.text[i] = static_cast<char>('A' + (i + k) % 26);
  }
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* sentinel_layout() {
  // Built on the first call and kept for the module's lifetime, since the caller receives a
  // pointer into the string's own storage.
  static const std::string json = boundary_layout_json();
  return json.c_str();
}

// The name must be a non-null, zero-terminated string, because it is copied into a std::string
// before any comparison.
EMSCRIPTEN_KEEPALIVE const void* sentinel_record(const char* name) {
  const std::string n = name;
  if (n == "text_run") {
    fill(text_run, 0);
    return &text_run;
  }
  if (n == "frame") {
    for (int p = 0; p < 2; ++p) {
      // Pass 0 holds radius 0.5 and a matrix from 10 to 11.875; pass 1 holds 1.5 and 30 to 31.875.
      // Steps of an eighth are exact in binary, so no rounding blurs a comparison.
      frame.passes[p].radius = 0.5 + p;
      for (int i = 0; i < 16; ++i) frame.passes[p].modelview[i] = f(10 + 20 * p, i);
    }
    // A marker too: the loop below fills max_text_runs slots whatever this count says.
    frame.run_count = 7;
    for (int k = 0; k < max_text_runs; ++k) fill(frame.runs[k], k);
    return &frame;
  }
  if (n == "mesh") {
    // Initialised by position, so these values must follow the order in which the record declares
    // its members; counts and addresses alternate.
    mesh = {11,  address<float>(0x1004),         address<float>(0x2008),
            22,  address<std::uint16_t>(0x300c), 33,
            address<std::uint16_t>(0x4010),      44,
            address<std::uint16_t>(0x5014)};
    return &mesh;
  }
  if (n == "view") {
    for (int i = 0; i < 16; ++i) view.projection[i] = f(1, i);
    for (int i = 0; i < 3; ++i) view.floor_offset[i] = f(5, i);
    for (int i = 0; i < 4; ++i) view.light_position[i] = f(7, i);
    return &view;
  }
  if (n == "scene") {
    for (int i = 0; i < 4; ++i) scene.floor_material[i] = f(1, i);
    for (int i = 0; i < 4; ++i) scene.ball_material[i] = f(2, i);
    for (int i = 0; i < 3; ++i) scene.text_colour[i] = f(3, i);
    for (int q = 0; q < 2; ++q) {
      for (int i = 0; i < 3; ++i) scene.floor_quads[q].normal[i] = f(10 + 10 * q, i);
      for (int c = 0; c < 4; ++c) {
        for (int i = 0; i < 3; ++i) {
          // The base encodes quad and corner: q = 1, c = 2, i = 1 gives 23 + 0.125 = 23.125. The
          // normals take bases 10 and 20, just below their quad's corners.
          scene.floor_quads[q].corners[c][i] = f(11 + 10 * q + c, i);
        }
      }
    }
    return &scene;
  }
  if (n == "state") {
    state.frames = 1.5;
    state.steps = 2.5;
    state.idle_toggle = 3;
    state.sim_clock = 4.5f;
    state.ball_phase = static_cast<Phase>(5);
    state.ball_x = 6.5f;
    state.ball_y = 7.5f;
    state.ball_angle = 8.5f;
    state.vxo = 9.5f;
    state.vyo = 10.5f;
    state.vthetao = 11.5f;
    state.flight_time = 12.5f;
    state.contact_time = 13.5;
    state.keep_mode = static_cast<KeepMode>(14);
    state.flight_dt = 15.5f;
    // Starting above every scalar set before it, this array cannot repeat one of them, however
    // large param_count is.
    for (int i = 0; i < param_count; ++i) state.param_ratio[i] = f(16, i);
    return &state;
  }
  if (n == "readouts") {
    readouts.vx = 1.5;
    readouts.vy = 2.5;
    readouts.omega = 3.5;
    readouts.r_omega = 4.5;
    readouts.height = 5.5;
    readouts.horizontal = 6.5;
    readouts.spin = 7.5;
    readouts.vertical = 8.5;
    readouts.grip = 9.5;
    readouts.squeeze = 10.5;
    readouts.total = 11.5;
    readouts.along = 12.5;
    readouts.across = 13.5;
    // The cast only carries a distinct number; it need not name a real phase.
    readouts.phase = static_cast<Phase>(14);
    readouts.sim_clock = 15.5;
    readouts.flight_dt = 16.5;
    readouts.bounces = 17;
    readouts.steps = 18.5;
    readouts.keep_mode = static_cast<KeepMode>(19);
    readouts.ball_x = 20.5f;
    readouts.ball_y = 21.5f;
    readouts.ball_angle = 22.5f;
    return &readouts;
  }
  if (n == "take_off") {
    take_off = {1, 2.5, 3.5, 4.5};
    return &take_off;
  }
  if (n == "overlay_line") {
    overlay_line = {{f(1, 0), f(1, 1)}, {f(2, 0), f(2, 1)}, 3.5f,
                    {f(4, 0), f(4, 1), f(4, 2)}};
    return &overlay_line;
  }
  if (n == "overlay_rect") {
    overlay_rect = {{f(1, 0), f(1, 1)}, {f(2, 0), f(2, 1)},
                    {f(3, 0), f(3, 1), f(3, 2), f(3, 3)}};
    return &overlay_rect;
  }
  if (n == "overlay_text") {
    for (int i = 0; i < 3; ++i) overlay_text.colour[i] = f(1, i);
    // An offset of 5 sets this nested run apart from the standalone one, which uses 0.
    fill(overlay_text.run, 5);
    return &overlay_text;
  }
  if (n == "overlay") {
    OverlayRecord& o = overlay;
    o.line_count = 1;
    o.lines = address<OverlayLineRecord>(0x1004);
    o.rect_count = 2;
    o.rects = address<OverlayRectRecord>(0x2008);
    o.text_count = 3;
    o.texts = address<OverlayTextRecord>(0x300c);
    o.trail_count = 4;
    o.trail = address<float>(0x4010);
    for (int i = 0; i < 3; ++i) o.trail_colour[i] = f(5, i);
    o.caption = 6;
    o.inset_shown = 7;
    o.pixels_per_metre = 8.5;
    o.metres_per_10_px = 9.5;
    o.stretch = 10.5;
    o.compression = 11.5;
    o.slide = 12.5;
    o.along_force = 13.5;
    o.across_force = 14.5;
    // The bases skip the numbers given to scalars outside the loop, such as 17.5 to 19.5, 22 and
    // 26.
    for (int i = 0; i < 2; ++i) {
      o.anchor[i] = f(15, i);
      o.contact_point[i] = f(16, i);
      o.inset_corner[i] = f(20, i);
      o.inset_size[i] = f(21, i);
      o.centre[i] = f(23, i);
      o.velocity_tip[i] = f(24, i);
      o.pixel_velocity[i] = 25 + 0.125 * i;
      o.spin_tail[i] = f(27, i);
      o.spin_tip[i] = f(28, i);
    }
    o.slide_arrow = 17.5;
    o.along_arrow = 18.5;
    o.across_arrow = 19.5;
    o.vectors_shown = 22;
    o.spin_turn = 26;
    return &overlay;
  }
  if (n == "ghost") {
    ghost = {1,    2,     3,     static_cast<Phase>(4), {f(5.5f, 0), f(5.5f, 1), f(5.5f, 2)},
             6.5f, 7.5,   8.5,   9.5,                   10.5,
             11.5f, 12.5f, 13.5, 14.5, {}};
    // Must follow the assignment above, which replaces the whole record, this matrix included.
    for (int i = 0; i < 16; ++i) ghost.modelview[i] = f(15.5f, i);
    return &ghost;
  }
  if (n == "timeline") {
    timeline = {1.5, 2.5, 3.5, 4};
    return &timeline;
  }
  // An unknown name yields null, so the caller has to check before reading.
  return nullptr;
}

}  // extern "C"
