// The page's side of the program in WebAssembly: its one animation, the idle
// toggle, and the small C functions through which the page's script drives
// them. Every rule lives in the shared core (model, menus, frame
// description); this file only hands its results over in flat memory that
// the script reads.
//
// The frame record that web_next_frame returns, in 32-bit words:
//   words 0-3    the two passes' sphere radii, as two doubles
//   words 4-35   the two passes' modelview matrices, 16 floats each,
//                column by column
//   word 36      the number of text runs, n
//   words 37-    n runs of 4 ints: x, y, font kind, byte length; then the
//                runs' text, each run in a slot of text_slot bytes
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "app/keyboard.h"
#include "draw/frame.h"
#include "draw/scene_transform.h"
#include "draw/sphere_mesh.h"
#include "menus/menu_logic.h"
#include "menus/menu_table.h"
#include "trace/events.h"

namespace {

constexpr int max_runs = 16;
constexpr int text_slot = 128;  // bytes; the longest line is 56

struct FrameRecord {
  double radius[2];
  float modelview[2][16];
  std::int32_t run_count;
  std::int32_t runs[max_runs][4];
  char text[max_runs][text_slot];
};

// Everything the page's program holds, passed by reference to whatever
// changes it.
struct Page {
  Animation animation;
  int idle_toggle = start_idle_toggle;
  double frames = 0;
  double steps = 0;
  FrameRecord record{};
};

Page page;

void write_record(const Frame& frame, FrameRecord& record) {
  for (int pass = 0; pass < 2; ++pass) {
    record.radius[pass] = frame.passes[pass].radius;
    const Matrix4 m = ball_modelview(frame.passes[pass]);
    std::memcpy(record.modelview[pass], m.m, sizeof m.m);
  }
  int n = 0;
  for (const TextRun& run : frame.text) {
    if (n == max_runs) break;
    const std::size_t length =
        std::min(run.text.size(), static_cast<std::size_t>(text_slot));
    record.runs[n][0] = run.x;
    record.runs[n][1] = run.y;
    record.runs[n][2] = run.font_kind;
    record.runs[n][3] = static_cast<std::int32_t>(length);
    std::memcpy(record.text[n], run.text.data(), length);
    ++n;
  }
  record.run_count = n;
}

// A mesh in flat memory: counts, then pointers into the mesh's own arrays.
struct MeshRecord {
  std::int32_t vertex_count;
  const float* positions;
  const float* normals;
  std::int32_t triangle_strip_length;
  const std::uint16_t* triangle_strips;
  std::int32_t line_strip_length;
  const std::uint16_t* line_strips;
  std::int32_t line_loop_length;
  const std::uint16_t* line_loops;
};

SphereMesh meshes[2];
MeshRecord mesh_records[2];

std::string json_string(const char* text) {
  std::string out = "\"";
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c == '"' || *c == '\\') out += '\\';
    out += *c;
  }
  return out + "\"";
}

// A menu as JSON: an array of its items, each {label, value} or, for a
// submenu, {label, children}; every choice also names its menu.
std::string menu_json(int menu) {
  std::string out = "[";
  bool first = true;
  for (const MenuItem& item : menu_items(menu)) {
    if (!first) out += ",";
    first = false;
    out += "{\"label\":" + json_string(item.label);
    if (item.submenu == no_submenu) {
      out += ",\"menu\":" + std::to_string(menu) +
             ",\"value\":" + std::to_string(item.value);
    } else {
      out += ",\"children\":" + menu_json(item.submenu);
    }
    out += "}";
  }
  return out + "]";
}

}  // namespace

extern "C" {

// The program as start-up leaves it: the model and the menus fresh, the
// animation stopped, no frame drawn.
EMSCRIPTEN_KEEPALIVE void web_start() { page = Page{}; }

// A key with this character code: 0 the animation stops (or stays
// stopped), 1 it runs, 2 the program ends.
EMSCRIPTEN_KEEPALIVE int web_key(int key) {
  switch (press_key(page.idle_toggle, static_cast<unsigned char>(key))) {
    case KeyAction::quit:
      return 2;
    case KeyAction::run:
      return 1;
    case KeyAction::stop:
      break;
  }
  return 0;
}

// The animation started (1) or stopped (0) from outside the keyboard: the
// toggle as the key press that did so would leave it.
EMSCRIPTEN_KEEPALIVE void web_set_running(int run) {
  page.idle_toggle = run != 0 ? 1 : 0;
}

// Entry `value` of `menu` (numbered as in menus/menu_table.h): 1 when the
// program is to end ("Quit"), 0 otherwise.
EMSCRIPTEN_KEEPALIVE int web_choose(int menu, int value) {
  return choose_menu_item(page.animation, menu, value) == MenuOutcome::quit ? 1
                                                                            : 0;
}

// One frame: `steps` model steps (2 is the program's frame, one step per
// pass), then the frame's description. With more steps the first ones are
// not shown; with one or none both passes show the pose that the model
// then holds.
EMSCRIPTEN_KEEPALIVE const FrameRecord* web_next_frame(int steps) {
  ModelState& m = page.animation.model;
  Frame frame;
  if (steps >= 2) {
    for (int i = 2; i < steps; ++i) advance_ball(m);
    frame = next_frame(m);
  } else {
    if (steps == 1) advance_ball(m);
    frame.passes[0] = frame.passes[1] = ball_pose(m);
    frame.text = frame_text(m);
  }
  page.steps += steps > 0 ? steps : 0;
  page.frames += 1;
  write_record(frame, page.record);
  return &page.record;
}

// The state that the page reports, as doubles: frames, steps, idle toggle,
// sim_clock, ball_phase, ball_x, ball_y, ball_angle, vxo, vyo, vthetao,
// flight_time, contact_time, keep_mode, flight_dt, then param_ratio[0..7].
EMSCRIPTEN_KEEPALIVE const double* web_state() {
  static double state[15 + param_count];
  const ModelState& m = page.animation.model;
  const double values[15] = {page.frames,
                             page.steps,
                             static_cast<double>(page.idle_toggle),
                             static_cast<double>(m.sim_clock),
                             static_cast<double>(m.ball_phase),
                             static_cast<double>(m.ball_x),
                             static_cast<double>(m.ball_y),
                             static_cast<double>(m.ball_angle),
                             static_cast<double>(m.current_params.vxo),
                             static_cast<double>(m.current_params.vyo),
                             static_cast<double>(m.current_params.vthetao),
                             static_cast<double>(m.flight_time),
                             m.contact_time,
                             static_cast<double>(page.animation.keep_mode),
                             static_cast<double>(m.flight_dt)};
  std::memcpy(state, values, sizeof values);
  for (int k = 0; k < param_count; ++k) {
    state[15 + k] = static_cast<double>(m.param_ratio[k]);
  }
  return state;
}

// A choice as the trace tool's event names it, "@S:CHOICE" with S the step
// that it comes before: "@1:vyo=5", "@900:speed=3", "@40:keep-modified";
// empty for "Quit" and for anything that is not a choice.
EMSCRIPTEN_KEEPALIVE const char* web_choice_event(int menu, int value) {
  static std::string event;
  std::optional<TraceEvent> choice = trace_event_of({menu, value});
  if (!choice) {
    event.clear();
    return event.c_str();
  }
  choice->step = static_cast<std::uint64_t>(page.steps) + 1;
  event = format_trace_event(*choice);
  return event.c_str();
}

// The menu tree as JSON, from the top-level menu down.
EMSCRIPTEN_KEEPALIVE const char* web_menu_tree() {
  static const std::string json = menu_json(top_menu);
  return json.c_str();
}

// The solid (kind 0) or wire (kind 1) sphere of the given radius.
EMSCRIPTEN_KEEPALIVE const MeshRecord* web_sphere(int kind, double radius) {
  const int slices = kind == 0 ? solid_sphere_slices : wire_sphere_slices;
  SphereMesh& mesh = meshes[kind == 0 ? 0 : 1];
  mesh = sphere_mesh(radius, slices, slices);
  mesh_records[kind == 0 ? 0 : 1] = {
      static_cast<std::int32_t>(mesh.positions.size() / 3),
      mesh.positions.data(),
      mesh.normals.data(),
      static_cast<std::int32_t>(mesh.triangle_strips.size()),
      mesh.triangle_strips.data(),
      static_cast<std::int32_t>(mesh.line_strips.size()),
      mesh.line_strips.data(),
      static_cast<std::int32_t>(mesh.line_loops.size()),
      mesh.line_loops.data()};
  return &mesh_records[kind == 0 ? 0 : 1];
}

// The camera's projection matrix, the camera moved sideways by dx (0: the
// desktop's camera).
EMSCRIPTEN_KEEPALIVE const float* web_projection(double dx) {
  static Matrix4 m;
  Camera moved = camera;
  moved.eye[0] += dx;
  moved.centre[0] += dx;
  m = camera_projection(moved);
  return m.m;
}

// The fixed scene, in floats: the light's position (4), the floor's and
// the ball's material (4 each), the text colour as bytes widened (3), then
// for each of the two floor quads its normal (3) and corners (12).
EMSCRIPTEN_KEEPALIVE const float* web_scene() {
  static float scene[4 + 4 + 4 + 3 + 2 * 15];
  float* out = scene;
  for (float v : light_position) *out++ = v;
  for (float v : floor_material) *out++ = v;
  for (float v : ball_material) *out++ = v;
  for (unsigned char v : text_colour) *out++ = static_cast<float>(v);
  for (const FloorQuad& quad : floor_quads) {
    for (float v : quad.normal) *out++ = v;
    for (const auto& corner : quad.corners) {
      for (float v : corner) *out++ = v;
    }
  }
  return scene;
}

}  // extern "C"
