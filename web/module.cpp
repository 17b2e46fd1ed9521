// The page's program in WebAssembly: one animation, run by the page's canvas
// and read by the teaching panel beside it, and the small C functions
// through which the page's scripts drive it. Every rule lives in the shared
// core (model, menus, frame description) and the display-free lesson and
// trace code; this file only hands their results over, in the records of
// web/boundary.h.
#include <emscripten/emscripten.h>

#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/keyboard.h"
#include "draw/follow.h"
#include "draw/frame.h"
#include "draw/overlay.h"
#include "draw/scene_transform.h"
#include "draw/sphere_mesh.h"
#include "lesson/engine.h"
#include "lesson/record.h"
#include "menus/menu_logic.h"
#include "menus/menu_table.h"
#include "trace/events.h"
#include "web/boundary.h"
#include "web/json.h"

namespace {

// The page's one engine: the animation, its run and everything that
// follows it (lesson/engine.h).
const EngineId engine_id = create_engine();
LessonEngine& engine() { return *engine_of(engine_id); }

Overlay overlay;
OverlayRecord overlay_record;
std::vector<OverlayTextRecord> overlay_texts;

FrameRecord frame_record;
StateRecord state_record;
ReadoutsRecord readouts_record;
TakeOffRecord take_off_record;
GhostRecord ghost_record;
TimelineRecord timeline_record;
NextLaunchRecord next_launch_record;
ViewRecord view_record;
SceneRecord scene_record;
SphereMesh meshes[2];
MeshRecord mesh_records[2];
std::string text_out;  // the last string handed to the script

const char* hand_over(std::string text) {
  text_out = std::move(text);
  return text_out.c_str();
}

const FrameRecord* hand_over(const Frame& frame) {
  FrameRecord& record = frame_record;
  for (int pass = 0; pass < 2; ++pass) {
    record.passes[pass].radius = frame.passes[pass].radius;
    const Matrix4 m = ball_modelview(frame.passes[pass]);
    std::memcpy(record.passes[pass].modelview, m.m, sizeof m.m);
  }
  int n = 0;
  for (const TextRun& run : frame.text) {
    if (n == max_text_runs) break;
    TextRunRecord& out = record.runs[n++];
    const std::size_t length =
        std::min(run.text.size(), static_cast<std::size_t>(text_slot));
    out.x = run.x;
    out.y = run.y;
    out.font_kind = static_cast<FontKind>(run.font_kind);
    out.length = static_cast<std::int32_t>(length);
    std::memcpy(out.text, run.text.data(), length);
  }
  record.run_count = n;
  return &record;
}

// A menu as JSON: an array of its items, each {label, value} or, for a
// submenu, {label, children}; every choice also names its menu.
void write_menu(JsonWriter& json, int menu) {
  json.open('[');
  for (const MenuItem& item : menu_items(menu)) {
    json.open('{');
    json.key("label");
    json.string(item.label);
    if (item.submenu == no_submenu) {
      json.key("menu");
      json.number(menu);
      json.key("value");
      json.number(item.value);
    } else {
      json.key("children");
      write_menu(json, item.submenu);
    }
    json.close('}');
  }
  json.close(']');
}

}  // namespace

extern "C" {

// The table by which the scripts read every record and value that crosses.
EMSCRIPTEN_KEEPALIVE const char* web_layout() {
  static const std::string json = boundary_layout_json();
  return json.c_str();
}

// The program as start-up leaves it: the model, the menus and the lesson's
// run fresh, the animation stopped, no frame drawn. The pace and its
// options, and the options of what is drawn over the scene, are kept
// (EngineSettings).
EMSCRIPTEN_KEEPALIVE void web_start() { engine().start(); }

// A key with this character code: a KeyAction.
EMSCRIPTEN_KEEPALIVE int web_key(int key) {
  return static_cast<int>(engine().press_key(static_cast<unsigned char>(key)));
}

// The animation started (1) or stopped (0) from outside the keyboard: the
// toggle as the key press that did so would leave it.
EMSCRIPTEN_KEEPALIVE void web_set_running(int run) {
  engine().set_running(run != 0);
}

// Entry `value` of `menu` (numbered as in menus/menu_table.h), kept in the
// run's record: a MenuOutcome.
EMSCRIPTEN_KEEPALIVE int web_choose(int menu, int value) {
  return static_cast<int>(engine().choose(menu, value));
}

// A choice given as a trace event, made now: 1 if it was read.
EMSCRIPTEN_KEEPALIVE int web_choose_event(const char* text) {
  TraceEvent event;
  if (!parse_trace_event(text, event)) return 0;
  engine().choose(event);
  return 1;
}

// The last choice made, as the trace tool's event "@S:CHOICE" with S the
// step that it came before; empty if none was made.
EMSCRIPTEN_KEEPALIVE const char* web_last_event() {
  const RunRecord record = engine().record();
  return hand_over(record.events.empty()
                       ? std::string()
                       : format_trace_event(record.events.back()));
}

// Relaunches the ball with what is in force: the last choice made once
// more. Returns that choice.
EMSCRIPTEN_KEEPALIVE const char* web_relaunch() {
  return hand_over(format_trace_event(engine().relaunch()));
}

// `count` model steps, no frame.
EMSCRIPTEN_KEEPALIVE void web_steps(double count) {
  for (double i = 0; i < count; ++i) engine().steps(1);
}

// A frame of exactly `steps` model steps (0: the pose held drawn again).
EMSCRIPTEN_KEEPALIVE const FrameRecord* web_next_frame(int steps) {
  return hand_over(engine().next_frame(steps));
}

// A frame of the steps that the pace gives, `wall_seconds` after the last
// running frame (real time only).
EMSCRIPTEN_KEEPALIVE const FrameRecord* web_paced_frame(double wall_seconds) {
  return hand_over(engine().paced_frame(wall_seconds));
}

// Whether the last paced frame ended on an impact step to stop there.
EMSCRIPTEN_KEEPALIVE int web_stopped_at_bounce() {
  return engine().stopped_at_bounce() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void web_set_rate(int steps, int frames) {
  engine().set_rate(steps, frames);
}
EMSCRIPTEN_KEEPALIVE void web_set_real_time(int on) {
  engine().set_real_time(on != 0);
}
EMSCRIPTEN_KEEPALIVE void web_set_pause_at_bounce(int on) {
  engine().set_pause_at_bounce(on != 0);
}

EMSCRIPTEN_KEEPALIVE const StateRecord* web_state() {
  const ModelState& m = engine().animation().model;
  StateRecord& s = state_record;
  s.frames = engine().frames();
  s.steps = static_cast<double>(engine().run().steps());
  s.idle_toggle = engine().idle_toggle();
  s.sim_clock = m.sim_clock;
  s.ball_phase = static_cast<Phase>(m.ball_phase);
  s.ball_x = m.ball_x;
  s.ball_y = m.ball_y;
  s.ball_angle = m.ball_angle;
  s.vxo = m.current_params.vxo;
  s.vyo = m.current_params.vyo;
  s.vthetao = m.current_params.vthetao;
  s.flight_time = m.flight_time;
  s.contact_time = m.contact_time;
  s.keep_mode = static_cast<KeepMode>(engine().animation().keep_mode);
  s.flight_dt = m.flight_dt;
  for (int k = 0; k < param_count; ++k) s.param_ratio[k] = m.param_ratio[k];
  return &s;
}

EMSCRIPTEN_KEEPALIVE const ReadoutsRecord* web_readouts() {
  const Readouts& r = engine().run().readouts();
  const ModelState& m = engine().animation().model;
  ReadoutsRecord& out = readouts_record;
  out.vx = r.vx;
  out.vy = r.vy;
  out.omega = r.omega;
  out.r_omega = r.r_omega;
  out.height = r.height;
  out.horizontal = r.energy.horizontal;
  out.spin = r.energy.spin;
  out.vertical = r.energy.vertical;
  out.grip = r.energy.grip;
  out.squeeze = r.energy.squeeze;
  out.total = r.energy.total;
  out.along = r.energy.along();
  out.across = r.energy.across();
  out.phase = static_cast<Phase>(r.phase);
  out.sim_clock = r.sim_clock;
  out.flight_dt = r.flight_dt;
  out.bounces = engine().run().bounces();
  out.steps = static_cast<double>(engine().run().steps());
  out.keep_mode = static_cast<KeepMode>(engine().animation().keep_mode);
  out.ball_x = m.ball_x;
  out.ball_y = m.ball_y;
  out.ball_angle = m.ball_angle;
  return &out;
}

EMSCRIPTEN_KEEPALIVE const char* web_speed_label() {
  return engine().run().readouts().speed_label;
}
EMSCRIPTEN_KEEPALIVE const char* web_keep_label() {
  return engine().run().readouts().keep_label;
}

EMSCRIPTEN_KEEPALIVE int web_take_off_count() {
  return static_cast<int>(engine().run().take_offs().size());
}

EMSCRIPTEN_KEEPALIVE const TakeOffRecord* web_take_off(int i) {
  const TakeOff& t = engine().run().take_offs().at(static_cast<std::size_t>(i));
  take_off_record = {t.bounce, t.sim_clock, t.vx, t.r_omega};
  return &take_off_record;
}

// The camera's shift that keeps the ball in view, from the last shift; the
// run's timeline keeps it with the steps that follow.
EMSCRIPTEN_KEEPALIVE double web_follow(double shift) {
  return engine().follow(shift);
}

// Whether the camera keeps the ball in view; it starts again at the
// window's view.
EMSCRIPTEN_KEEPALIVE void web_set_follow(int on) {
  engine().set_follow(on != 0);
}

// Pins the run shown: the ghost replays it from its last launch after each
// relaunch from now on.
EMSCRIPTEN_KEEPALIVE void web_pin() { engine().pin(); }
EMSCRIPTEN_KEEPALIVE void web_unpin() { engine().unpin(); }

EMSCRIPTEN_KEEPALIVE const GhostRecord* web_ghost() {
  const GhostRun& ghost = engine().ghost();
  const GhostRun::State& g = ghost.state();
  const ModelState& m = g.animation.model;
  const BallPose pose = ball_pose(m);
  GhostRecord& out = ghost_record;
  out.pinned = ghost.pinned() ? 1 : 0;
  out.shown = g.shown ? 1 : 0;
  out.by_time = g.by_time ? 1 : 0;
  out.phase = static_cast<Phase>(m.ball_phase);
  std::memcpy(out.centre, pose.centre, sizeof out.centre);
  out.angle = pose.angle;
  out.radius = pose.radius;
  out.steps = static_cast<double>(g.steps);
  out.time = g.time;
  out.live_time = g.live_time;
  out.ball_x = m.ball_x;
  out.ball_y = m.ball_y;
  out.pinned_steps = static_cast<double>(ghost.pinned_run().record.steps);
  out.launch_steps = static_cast<double>(ghost.pinned_run().launch_steps);
  const Matrix4 modelview = ball_modelview(pose);
  std::memcpy(out.modelview, modelview.m, sizeof modelview.m);
  return &out;
}

// The pinned run's link fragment: its steps and choices.
EMSCRIPTEN_KEEPALIVE const char* web_pinned_link() {
  return hand_over(link_fragment(engine().ghost().pinned_run().record));
}

EMSCRIPTEN_KEEPALIVE const TimelineRecord* web_timeline() {
  const RunTimeline& t = engine().timeline();
  timeline_record = {static_cast<double>(t.last_step()),
                     static_cast<double>(t.step_shown()), t.camera_shift(),
                     static_cast<std::int32_t>(t.cached_states())};
  return &timeline_record;
}

// Shows step `step` of the run again (at most its last step); a step or a
// choice made from there runs on and discards the later ones.
// The trail starts again at the step shown: the path to it is not kept.
EMSCRIPTEN_KEEPALIVE void web_show_step(double step) {
  engine().show_step(static_cast<std::uint64_t>(std::max(step, 0.0)));
}

// The camera's rise that keeps the ball in view, from the last rise.
EMSCRIPTEN_KEEPALIVE double web_follow_rise(double shift, double rise) {
  return engine().follow_rise(shift, rise);
}

// The view with the camera shifted along the floor and up (0, 0: the
// window's).
EMSCRIPTEN_KEEPALIVE const ViewRecord* web_view(double shift, double rise) {
  const ShiftedView view = shifted_view(shift, rise);
  const Matrix4 projection = camera_projection(view.camera);
  std::memcpy(view_record.projection, projection.m, sizeof projection.m);
  std::memcpy(view_record.floor_offset, view.floor_offset,
              sizeof view.floor_offset);
  std::memcpy(view_record.light_position, view.light_position,
              sizeof view.light_position);
  return &view_record;
}

// What is drawn over the scene: the panel's options (1 on).
EMSCRIPTEN_KEEPALIVE void web_set_overlays(int inset, int vectors, int trail,
                                           int scale) {
  engine().set_overlay({inset != 0, vectors != 0, trail != 0, scale != 0});
}

// The overlay of the pose drawn last, for a window of `width` by `height`
// pixels and the camera's shift and rise.
EMSCRIPTEN_KEEPALIVE const OverlayRecord* web_overlay(int width, int height,
                                                      double shift,
                                                      double rise) {
  overlay = engine().overlay(width, height, shift, rise);
  OverlayRecord& r = overlay_record;
  overlay_texts.resize(overlay.texts.size());
  for (std::size_t i = 0; i < overlay_texts.size(); ++i) {
    const OverlayText& t = overlay.texts[i];
    OverlayTextRecord& out = overlay_texts[i];
    for (int c = 0; c < 3; ++c) out.colour[c] = t.colour[c];
    const std::size_t length =
        std::min(t.run.text.size(), static_cast<std::size_t>(text_slot));
    out.run.x = t.run.x;
    out.run.y = t.run.y;
    out.run.font_kind = static_cast<FontKind>(t.run.font_kind);
    out.run.length = static_cast<std::int32_t>(length);
    std::memcpy(out.run.text, t.run.text.data(), length);
  }
  // Lines and rectangles are handed over as the overlay holds them.
  r.line_count = static_cast<std::int32_t>(overlay.lines.size());
  r.lines = overlay.lines.data();
  r.rect_count = static_cast<std::int32_t>(overlay.rects.size());
  r.rects = overlay.rects.data();
  r.text_count = static_cast<std::int32_t>(overlay_texts.size());
  r.texts = overlay_texts.data();
  r.trail_count = static_cast<std::int32_t>(overlay.trail.size() / 2);
  r.trail = overlay.trail.data();
  for (int c = 0; c < 3; ++c) r.trail_colour[c] = overlay.trail_colour[c];
  r.caption = overlay.caption ? 1 : 0;
  const InsetFigures& f = overlay.inset;
  r.inset_shown = f.shown ? 1 : 0;
  r.pixels_per_metre = f.pixels_per_metre;
  r.metres_per_10_px = f.metres_per_10_px;
  r.stretch = f.stretch;
  r.compression = f.compression;
  r.slide = f.slide;
  r.along_force = f.along_force;
  r.across_force = f.across_force;
  r.slide_arrow = f.slide_arrow;
  r.along_arrow = f.along_arrow;
  r.across_arrow = f.across_arrow;
  const VectorFigures& v = overlay.vectors;
  r.vectors_shown = v.shown ? 1 : 0;
  r.spin_turn = v.spin_turn;
  for (int i = 0; i < 2; ++i) {
    r.anchor[i] = f.anchor[i];
    r.contact_point[i] = f.contact_point[i];
    r.inset_corner[i] = f.corner[i];
    r.inset_size[i] = f.size[i];
    r.centre[i] = v.centre[i];
    r.velocity_tip[i] = v.velocity_tip[i];
    r.pixel_velocity[i] = v.pixel_velocity[i];
    r.spin_tail[i] = v.spin_tail[i];
    r.spin_tip[i] = v.spin_tip[i];
  }
  return &r;
}

EMSCRIPTEN_KEEPALIVE const SceneRecord* web_scene() {
  SceneRecord& s = scene_record;
  std::memcpy(s.floor_material, floor_material, sizeof s.floor_material);
  std::memcpy(s.ball_material, ball_material, sizeof s.ball_material);
  for (int i = 0; i < 3; ++i) s.text_colour[i] = text_colour[i];
  for (int q = 0; q < 2; ++q) s.floor_quads[q] = floor_quads[q];
  return &s;
}

// The sphere of the given radius, of a MeshKind.
EMSCRIPTEN_KEEPALIVE const MeshRecord* web_sphere(int kind, double radius) {
  const int i = kind == static_cast<int>(MeshKind::solid) ? 0 : 1;
  const int slices = i == 0 ? solid_sphere_slices : wire_sphere_slices;
  SphereMesh& mesh = meshes[i];
  mesh = sphere_mesh(radius, slices, slices);
  mesh_records[i] = {static_cast<std::int32_t>(mesh.positions.size() / 3),
                     mesh.positions.data(),
                     mesh.normals.data(),
                     static_cast<std::int32_t>(mesh.triangle_strips.size()),
                     mesh.triangle_strips.data(),
                     static_cast<std::int32_t>(mesh.line_strips.size()),
                     mesh.line_strips.data(),
                     static_cast<std::int32_t>(mesh.line_loops.size()),
                     mesh.line_loops.data()};
  return &mesh_records[i];
}

// The menu tree as JSON, from the top-level menu down.
EMSCRIPTEN_KEEPALIVE const char* web_menu_tree() {
  static const std::string json = [] {
    JsonWriter writer;
    write_menu(writer, top_menu);
    return writer.text();
  }();
  return json.c_str();
}

// The link to the run, naming `language` unless it is empty.
EMSCRIPTEN_KEEPALIVE const char* web_link(const char* language) {
  return hand_over(link_fragment(engine().record(), language));
}

EMSCRIPTEN_KEEPALIVE const char* web_command() {
  return hand_over(trace_command(engine().record()));
}

// The trace command, with the derived columns if `derived` is nonzero.
EMSCRIPTEN_KEEPALIVE const char* web_command_derived(int derived) {
  return hand_over(trace_command(engine().record(), derived != 0));
}

// The parameters as the panel offers them.
EMSCRIPTEN_KEEPALIVE const ParamTableRecord* web_param_table() {
  static const ParamTableRecord table = [] {
    ParamTableRecord out{};
    for (int k = 0; k < param_count; ++k) {
      const FactorRange range = param_factor_range(k);
      // The names are literals: each ends in a 0.
      out.params[k] = {param_event_name(k).data(),
                       param_field(reference_params, k), range.least,
                       range.most};
    }
    for (int v = 1; v <= menu_entry_count; ++v) {
      out.factors[v - 1] = scale_factors[v];
    }
    return out;
  }();
  return &table;
}

// What the next relaunch takes.
EMSCRIPTEN_KEEPALIVE const NextLaunchRecord* web_next_launch() {
  Animation next = engine().animation();
  apply_trace_event(next, engine().relaunch_choice());
  NextLaunchRecord& out = next_launch_record;
  for (int k = 0; k < param_count; ++k) {
    out.values[k] = param_field(next.model.current_params, k);
    out.ratios[k] = next.model.param_ratio[k];
  }
  out.flight_dt = next.model.flight_dt;
  out.keep_mode = static_cast<KeepMode>(next.keep_mode);
  out.contact_duration = engine().animation().model.contact_duration;
  return &out;
}

// Reads an event as the trace tool does: an empty string if it is one,
// otherwise the tool's words for what is wrong, with the text.
EMSCRIPTEN_KEEPALIVE const char* web_check_event(const char* text) {
  TraceEvent event;
  const std::optional<TraceComplaint> complaint = read_trace_event(text, event);
  if (!complaint) return hand_over(std::string());
  return hand_over(trace_complaint_words(*complaint) + " '" +
                   printable(complaint->argument) + "'");
}

// Reads a link's fragment: an empty string if the whole of it is good (its
// run is then kept for web_link_steps and web_link_event), otherwise the
// line that says what is wrong.
EMSCRIPTEN_KEEPALIVE const char* web_read_link(const char* fragment) {
  return hand_over(engine().read_link(fragment));
}

EMSCRIPTEN_KEEPALIVE const char* web_link_language() {
  return engine().link_language().c_str();
}

EMSCRIPTEN_KEEPALIVE double web_link_steps() {
  return static_cast<double>(engine().link().steps);
}
EMSCRIPTEN_KEEPALIVE int web_link_event_count() {
  return static_cast<int>(engine().link().events.size());
}
EMSCRIPTEN_KEEPALIVE const char* web_link_event(int i) {
  return hand_over(format_trace_event(
      engine().link().events.at(static_cast<std::size_t>(i))));
}

// The run's choices, in the order made.
EMSCRIPTEN_KEEPALIVE int web_event_count() {
  return static_cast<int>(engine().record().events.size());
}
EMSCRIPTEN_KEEPALIVE const char* web_event(int i) {
  return hand_over(format_trace_event(
      engine().record().events.at(static_cast<std::size_t>(i))));
}

}  // extern "C"

namespace {

// The CSV goes to the script in pieces of whole rows, each a record
// (CsvPieceRecord) that the script's Module.csvPiece reads by name and
// copies once, straight out of the module's memory into a Blob of its own:
// 1 if it was taken, 0 if the Blob could not be made. The pieces are
// large: each Blob costs the browser far more than its bytes, so that a
// million rows in the writer's own 64 kB pieces would cost it 1,700.
EM_JS(int, csv_piece, (const CsvPieceRecord* piece), {
  return Module.csvPiece(piece);
});

class ScriptSink : public TraceSink {
 public:
  static constexpr std::size_t piece_size = std::size_t{4} << 20;  // bytes

  ScriptSink() { piece_.reserve(piece_size); }

  bool write(const char* data, std::size_t size) override {
    if (piece_.size() + size > piece_size && !hand_over_piece()) return false;
    piece_.insert(piece_.end(), data, data + size);
    return true;
  }

  // The last rows handed over; false if they could not be.
  bool finish() { return hand_over_piece(); }

 private:
  bool hand_over_piece() {
    if (piece_.empty()) return true;
    const CsvPieceRecord piece{piece_.data(),
                               static_cast<std::int32_t>(piece_.size())};
    const bool taken = csv_piece(&piece) == 1;
    piece_.clear();
    return taken;
  }

  std::vector<char> piece_;
};

}  // namespace

extern "C" {

// The bytes of the module's memory that are allocated now: what the run
// keeps grows with its choices and bounces, what a frame takes is given
// back.
EMSCRIPTEN_KEEPALIVE double web_heap_in_use() {
  return static_cast<double>(mallinfo().uordblks);
}

// The CSV of the run so far, handed to Module.csvPiece, with the derived
// columns if `derived` is nonzero; 1 if all of it was written.
EMSCRIPTEN_KEEPALIVE int web_write_csv(int derived) {
  TraceOptions options = trace_options(engine().record());
  options.derived = derived != 0;
  ScriptSink sink;
  const bool written = write_trace_csv(options, sink);
  return sink.finish() && written ? 1 : 0;
}

}  // extern "C"
