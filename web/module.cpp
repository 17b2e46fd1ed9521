// The page's program in WebAssembly: the lesson's engines, each one
// animation run by the page's canvas and read by the teaching panel beside
// it, and the small C functions through which the page's scripts drive
// them; every function of an engine takes its handle first (web_create).
// Every rule lives in the shared core (model, menus, frame description) and
// the display-free lesson and trace code; this file only hands their
// results over, in the records of web/boundary.h.
#include <emscripten/emscripten.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/keyboard.h"
#include "draw/follow.h"
#include "draw/frame.h"
#include "draw/overlay.h"
#include "draw/scene_transform.h"
#include "draw/sphere_mesh.h"
#include "lesson/csv_parts.h"
#include "lesson/engine.h"
#include "lesson/measures.h"
#include "lesson/record.h"
#include "menus/menu_logic.h"
#include "menus/menu_table.h"
#include "trace/events.h"
#include "trace/spreadsheet.h"
#include "web/boundary.h"
#include "web/json.h"

namespace {

// The engine of a handle that web_create gave (lesson/engine.h): the
// animation, its run and everything that follows it. A handle of none, or
// of an engine destroyed, stops the program.
LessonEngine& engine(std::uint32_t handle) {
  LessonEngine* engine = engine_of(load_engine_id(handle));
  if (engine == nullptr) std::abort();
  return *engine;
}

// The records handed over last; each stays until the next call that hands
// over its kind.
Overlay overlay;
OverlayRecord overlay_record;
std::vector<OverlayTextRecord> overlay_texts;
FrameRecord frame_record;
OptionsRecord options_record;
std::vector<ChartSampleRecord> chart_samples;
LinkRecord link_record;
std::string link_notice;
std::string link_language;  // a fresh start forgets the link read last
StateRecord state_record;
ReadoutsRecord readouts_record;
TakeOffRecord take_off_record;
MeasuresRecord measures_record;
PictureRecord picture_record;
GhostRecord ghost_record;
RealRecord real_record;
TimelineRecord timeline_record;
NextLaunchRecord next_launch_record;
EventCheckRecord event_check_record;
std::string event_check_argument;
SceneRecord scene_record;
SphereMesh meshes[2];
MeshRecord mesh_records[2];
std::string text_out;  // the last string handed to the script

const char* hand_over(std::string text) {
  text_out = std::move(text);
  return text_out.c_str();
}

void write_text_run(TextRunRecord& out, const TextRun& run) {
  const std::size_t length =
      std::min(run.text.size(), static_cast<std::size_t>(text_slot));
  out.x = run.x;
  out.y = run.y;
  out.font_kind = static_cast<FontKind>(run.font_kind);
  out.length = static_cast<std::int32_t>(length);
  std::memcpy(out.text, run.text.data(), length);
}

void write_pass(PassRecord& out, const BallPose& pose) {
  out.radius = pose.radius;
  const Matrix4 m = ball_modelview(pose);
  std::memcpy(out.modelview, m.m, sizeof m.m);
}

void write_view(ViewRecord& out, CameraShift camera) {
  const ShiftedView view = shifted_view(camera.along, camera.rise);
  const Matrix4 projection = camera_projection(view.camera);
  out.shift = camera.along;
  out.rise = camera.rise;
  std::memcpy(out.projection, projection.m, sizeof projection.m);
  std::memcpy(out.floor_offset, view.floor_offset, sizeof view.floor_offset);
  std::memcpy(out.light_position, view.light_position,
              sizeof view.light_position);
}

const OverlayRecord* hand_over(Overlay drawn) {
  overlay = std::move(drawn);
  OverlayRecord& r = overlay_record;
  overlay_texts.resize(overlay.texts.size());
  for (std::size_t i = 0; i < overlay_texts.size(); ++i) {
    const OverlayText& t = overlay.texts[i];
    OverlayTextRecord& out = overlay_texts[i];
    for (int c = 0; c < 3; ++c) out.colour[c] = t.colour[c];
    write_text_run(out.run, t.run);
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
  r.trail_width = overlay.trail_width;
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

const FrameRecord* hand_over(EngineFrame drawn) {
  FrameRecord& record = frame_record;
  write_view(record.view, drawn.camera);
  for (int pass = 0; pass < 2; ++pass) {
    write_pass(record.passes[pass], drawn.frame.passes[pass]);
  }
  record.ghost_shown = drawn.ghost ? 1 : 0;
  record.ghost = {};
  if (drawn.ghost) write_pass(record.ghost, *drawn.ghost);
  std::memcpy(record.ghost_material, ghost_material, sizeof ghost_material);
  record.real_shown = drawn.real ? 1 : 0;
  record.real = {};
  if (drawn.real) write_pass(record.real, *drawn.real);
  std::memcpy(record.real_material, real_material, sizeof real_material);
  int n = 0;
  for (const TextRun& run : drawn.frame.text) {
    if (n == max_text_runs) break;
    write_text_run(record.runs[n++], run);
  }
  record.run_count = n;
  record.line_step = line_step;
  record.overlay =
      drawn.overlay ? hand_over(std::move(*drawn.overlay)) : nullptr;
  return &record;
}

// The steady_ figures of `out` (see READOUTS_FIELDS), from the first
// `count` of the run's `take_offs` and those that followed them.
void fill_steady_figures(ReadoutsRecord& out,
                         const std::vector<TakeOff>& take_offs,
                         std::size_t count) {
  std::size_t launch = std::min(count, take_offs.size());
  while (launch > 0 && take_offs[launch - 1].bounce != 0) --launch;
  if (launch == 0) return;
  const Energies& at_launch = take_offs[--launch].energy;
  out.steady_total = at_launch.total;
  out.steady_along = at_launch.along();
  out.steady_across = at_launch.across();
  const std::size_t same_flight =
      launch + static_cast<std::size_t>(out.bounces % 2);
  if (out.phase == Phase::flight && same_flight < take_offs.size()) {
    out.steady_horizontal = take_offs[same_flight].energy.horizontal;
    out.steady_spin = take_offs[same_flight].energy.spin;
  }
}

ReadoutsRecord readouts_record_of(const Readouts& r, int bounces,
                                  std::uint64_t steps, int keep_mode,
                                  float ball_x, float ball_y, float ball_angle,
                                  const std::vector<TakeOff>& take_offs,
                                  std::size_t take_off_count) {
  ReadoutsRecord out;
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
  out.steady_total = out.total;
  out.steady_along = out.along;
  out.steady_across = out.across;
  out.steady_horizontal = out.horizontal;
  out.steady_spin = out.spin;
  out.phase = static_cast<Phase>(r.phase);
  out.sim_clock = r.sim_clock;
  out.flight_dt = r.flight_dt;
  out.bounces = bounces;
  out.steps = static_cast<double>(steps);
  out.keep_mode = static_cast<KeepMode>(keep_mode);
  out.ball_x = ball_x;
  out.ball_y = ball_y;
  out.ball_angle = ball_angle;
  out.take_offs = static_cast<std::int32_t>(take_off_count);
  fill_steady_figures(out, take_offs, take_off_count);
  return out;
}

EngineOptions engine_options(const OptionsRecord& r) {
  EngineOptions o;
  o.running = r.running != 0;
  o.follow = r.follow != 0;
  o.overlay = {r.inset != 0, r.vectors != 0, r.trail != 0, r.scale != 0};
  o.ghost_shown = r.ghost_shown != 0;
  o.pause_at_bounce = r.pause_at_bounce != 0;
  o.real_time = r.pace == PaceKind::real_time;
  o.rate_steps = r.pace_steps;
  o.rate_frames = r.pace_frames;
  return o;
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

// A new engine, as start-up leaves it (web_start); its handle, which every
// function of an engine below takes first.
EMSCRIPTEN_KEEPALIVE std::uint32_t web_create() {
  return store_engine_id(create_engine());
}
// The engine destroyed: its handle reaches nothing from now on.
EMSCRIPTEN_KEEPALIVE void web_destroy(std::uint32_t handle) {
  destroy_engine(load_engine_id(handle));
}

// The program as start-up leaves it: the model, the menus and the lesson's
// run fresh, the animation stopped and not held, the camera at the
// window's view, no frame drawn. What survives is the engine's settings
// record (EngineSettings): the pace and its options (the rate and the frame
// reached in it, real time, the stop at each bounce), the options of what
// is drawn over the scene, whether the camera follows the ball and whether
// the ghost is shown.
EMSCRIPTEN_KEEPALIVE void web_start(std::uint32_t handle) {
  engine(handle).start();
}

// A frame, drawn by the page's renderer as the record gives it: a
// FrameRequest. "paced": the steps that the pace gives at the page's clock
// `clock_ms` (none while held; a stop at a bounce pauses); "steps": exactly
// `steps` steps (0: the pose held drawn again); both move the follow camera
// first. "held": the pose held drawn again, the camera where it stands (a
// step shown again). For a canvas of `width` by `height` pixels.
EMSCRIPTEN_KEEPALIVE const FrameRecord* web_frame(std::uint32_t handle,
                                                  int request, int steps,
                                                  double clock_ms, int width,
                                                  int height) {
  const FrameKind kind =
      request == static_cast<int>(FrameRequest::paced)   ? FrameKind::paced
      : request == static_cast<int>(FrameRequest::steps) ? FrameKind::steps
                                                         : FrameKind::held;
  return hand_over(engine(handle).page_frame(kind, std::max(steps, 0), clock_ms,
                                             width, height));
}

// Held from the panel, paused first if running: a paced frame takes no
// step until the animation runs again.
EMSCRIPTEN_KEEPALIVE void web_hold(std::uint32_t handle) {
  engine(handle).hold();
}

// The options that the engine keeps, read back, and set: each that differs
// from what is in force is set as its own choice in the panel sets it
// (running 0 pauses held, 1 runs on from now; follow starts the camera
// again at the window's view; a pace of a rate sets the rate again when it
// differs or real time ends).
EMSCRIPTEN_KEEPALIVE const OptionsRecord* web_options(std::uint32_t handle) {
  const EngineOptions o = engine(handle).options();
  options_record = {o.running ? 1 : 0,
                    o.follow ? 1 : 0,
                    o.overlay.inset ? 1 : 0,
                    o.overlay.vectors ? 1 : 0,
                    o.overlay.trail ? 1 : 0,
                    o.overlay.scale ? 1 : 0,
                    o.ghost_shown ? 1 : 0,
                    o.pause_at_bounce ? 1 : 0,
                    o.real_time ? PaceKind::real_time : PaceKind::rate,
                    o.rate_steps,
                    o.rate_frames};
  return &options_record;
}
EMSCRIPTEN_KEEPALIVE void web_set_options(std::uint32_t handle,
                                          const OptionsRecord* options) {
  engine(handle).set_options(engine_options(*options));
}

// A key with this character code: a KeyAction.
EMSCRIPTEN_KEEPALIVE int web_key(std::uint32_t handle, int key) {
  return static_cast<int>(
      engine(handle).press_key(static_cast<unsigned char>(key)));
}

// The animation started (1) or stopped (0) from outside the keyboard, held
// or not as it was: the toggle as the key press that did so would leave it.
EMSCRIPTEN_KEEPALIVE void web_set_running(std::uint32_t handle, int run) {
  engine(handle).set_running(run != 0);
}

// Entry `value` of `menu` (numbered as in menus/menu_table.h), kept in the
// run's record: a MenuOutcome.
EMSCRIPTEN_KEEPALIVE int web_choose(std::uint32_t handle, int menu, int value) {
  return static_cast<int>(engine(handle).choose(menu, value));
}

// A choice given as a trace event, made now: 1 if it was read.
EMSCRIPTEN_KEEPALIVE int web_choose_event(std::uint32_t handle,
                                          const char* text) {
  TraceEvent event;
  if (!parse_trace_event(text, event)) return 0;
  engine(handle).choose(event);
  return 1;
}

// The last choice made, as the trace tool's event "@S:CHOICE" with S the
// step that it came before; empty if none was made.
EMSCRIPTEN_KEEPALIVE const char* web_last_event(std::uint32_t handle) {
  const RunRecord record = engine(handle).record();
  return hand_over(record.events.empty()
                       ? std::string()
                       : format_trace_event(record.events.back()));
}

// Relaunches the ball with what is in force: the last choice made once
// more. Returns that choice.
EMSCRIPTEN_KEEPALIVE const char* web_relaunch(std::uint32_t handle) {
  return hand_over(format_trace_event(engine(handle).relaunch()));
}

// `count` model steps, no frame (the camera stays).
EMSCRIPTEN_KEEPALIVE void web_steps(std::uint32_t handle, double count) {
  // Any double from the script: as many steps as a count up to it, none
  // for NaN or a negative, before it becomes an integer.
  const double steps = std::ceil(count);
  if (!(steps > 0)) return;
  engine(handle).steps(static_cast<std::uint64_t>(std::min(steps, 1e18)));
}

EMSCRIPTEN_KEEPALIVE const StateRecord* web_state(std::uint32_t handle) {
  const ModelState& m = engine(handle).animation().model;
  StateRecord& s = state_record;
  s.frames = engine(handle).frames();
  s.steps = static_cast<double>(engine(handle).run().steps());
  s.idle_toggle = engine(handle).idle_toggle();
  s.running = engine(handle).running() ? 1 : 0;
  s.held = engine(handle).held() ? 1 : 0;
  s.camera_shift = engine(handle).camera().along;
  s.camera_rise = engine(handle).camera().rise;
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
  s.keep_mode = static_cast<KeepMode>(engine(handle).animation().keep_mode);
  s.flight_dt = m.flight_dt;
  for (int k = 0; k < param_count; ++k) s.param_ratio[k] = m.param_ratio[k];
  return &s;
}

EMSCRIPTEN_KEEPALIVE const ReadoutsRecord* web_readouts(std::uint32_t handle) {
  const LessonEngine& e = engine(handle);
  const ModelState& m = e.animation().model;
  // Of the pose shown, which a choice made since leaves.
  const Readouts& r = e.run().readouts();
  readouts_record = readouts_record_of(
      r, e.run().bounces_shown(), e.run().steps(), r.keep_mode, m.ball_x,
      m.ball_y, m.ball_angle, e.run().take_offs(), e.run().take_offs_shown());
  return &readouts_record;
}

// The measuring tools' figures of the step drawn last.
EMSCRIPTEN_KEEPALIVE const MeasuresRecord* web_measures(std::uint32_t handle) {
  const LessonEngine& e = engine(handle);
  const FlightMeasures& f = e.run().measures();
  measures_record = {
      f.time,       e.run().readouts().height, f.flights,      f.apex, f.range,
      f.take_off_x, f.last_take_off_x,         f.last_impact_x};
  return &measures_record;
}

// The picture's scales for a canvas of `width` by `height` pixels, with
// the camera as the frame drawn last placed it.
EMSCRIPTEN_KEEPALIVE const PictureRecord* web_picture(std::uint32_t handle,
                                                      int width, int height) {
  const CameraShift camera = engine(handle).camera();
  const PictureScale p =
      picture_scale(width, height, camera.along, camera.rise);
  picture_record = {p.launch_x, p.floor_y, p.pixels_per_metre_x,
                    p.pixels_per_metre_y};
  return &picture_record;
}

EMSCRIPTEN_KEEPALIVE const char* web_speed_label(std::uint32_t handle) {
  return engine(handle).run().readouts().speed_label;
}
EMSCRIPTEN_KEEPALIVE const char* web_keep_label(std::uint32_t handle) {
  return engine(handle).run().readouts().keep_label;
}

EMSCRIPTEN_KEEPALIVE int web_take_off_count(std::uint32_t handle) {
  return static_cast<int>(engine(handle).run().take_offs().size());
}

EMSCRIPTEN_KEEPALIVE const TakeOffRecord* web_take_off(std::uint32_t handle,
                                                       int i) {
  const TakeOff& t =
      engine(handle).run().take_offs().at(static_cast<std::size_t>(i));
  take_off_record = {t.bounce, t.sim_clock, t.vx, t.r_omega};
  return &take_off_record;
}

// Pins the run shown: the ghost replays it from its last launch after each
// relaunch from now on.
EMSCRIPTEN_KEEPALIVE void web_pin(std::uint32_t handle) {
  engine(handle).pin();
}
EMSCRIPTEN_KEEPALIVE void web_unpin(std::uint32_t handle) {
  engine(handle).unpin();
}

EMSCRIPTEN_KEEPALIVE const GhostRecord* web_ghost(std::uint32_t handle) {
  const GhostRun& ghost = engine(handle).ghost();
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

// The real ball beside the ball, as it stands.
EMSCRIPTEN_KEEPALIVE const RealRecord* web_real(std::uint32_t handle) {
  const RealBeside& real = engine(handle).run().real();
  const auto index = [](const RealMaterial* material) {
    return material == nullptr
               ? -1
               : static_cast<std::int32_t>(material - real_materials);
  };
  RealRecord& out = real_record;
  out = {};
  const TakeOff& ideal = engine(handle).run().take_offs().back();
  out.ideal_vx = ideal.vx;
  out.ideal_r_omega = ideal.r_omega;
  out.ideal_along = ideal.energy.horizontal + ideal.energy.spin;
  out.chosen_material = index(real.choice().material);
  out.chosen_friction = real.choice().friction;
  out.running = real.running() ? 1 : 0;
  out.material = -1;
  if (!real.running()) return &out;
  const RealRun& run = real.run();
  const RealView view = real.view();
  const RealTakeOff& t = real.take_off();
  out.material = index(real.choice().material);
  out.friction = run.ball.friction;
  out.mass = run.ball.mass;
  out.radius = run.ball.radius;
  out.phase = static_cast<Phase>(run.phase);
  out.clock = run.clock;
  out.x = view.x;
  out.height = view.height;
  out.vx = view.vx;
  out.vy = view.vy;
  out.omega = view.omega;
  out.r_omega = run.ball.radius * view.omega;
  out.normal_force = view.normal_force;
  out.tangential_force = view.tangential_force;
  out.sliding = view.sliding ? 1 : 0;
  out.slid = real.slid();
  out.take_off_vx = t.vx;
  out.take_off_r_omega = t.r_omega;
  out.take_off_along = t.along;
  out.take_off_lost = t.lost;
  out.beyond_hertz = real.beyond_hertz() ? 1 : 0;
  out.max_overlap = hertz_max_overlap(run.ball, run.launch_vy);
  return &out;
}

// The real ball's materials as JSON, in the order of their indices:
// [{"name": NAME, "friction": MU times 100}, ...].
EMSCRIPTEN_KEEPALIVE const char* web_real_materials() {
  static const std::string json = [] {
    JsonWriter writer;
    writer.open('[');
    for (std::size_t i = 0; i < real_material_count; ++i) {
      writer.open('{');
      writer.key("name");
      writer.string(real_materials[i].name);
      writer.key("friction");
      writer.number(std::lround(real_materials[i].friction * 100));
      writer.close('}');
    }
    writer.close(']');
    return writer.text();
  }();
  return json.c_str();
}

// The pinned run's link fragment: its steps and choices.
EMSCRIPTEN_KEEPALIVE const char* web_pinned_link(std::uint32_t handle) {
  return hand_over(link_fragment(engine(handle).ghost().pinned_run().record));
}

EMSCRIPTEN_KEEPALIVE const TimelineRecord* web_timeline(std::uint32_t handle) {
  const RunTimeline& t = engine(handle).timeline();
  timeline_record = {static_cast<double>(t.last_step()),
                     static_cast<double>(t.step_shown()), t.camera_shift(),
                     static_cast<std::int32_t>(t.cached_states())};
  return &timeline_record;
}

// Shows step `step` of the run again (at most its last step), held there
// with the camera as it was at that step; a step or a choice made from
// there runs on and discards the later ones. The trail is the path from the
// launch in force to the step shown, as the step's link draws it.
EMSCRIPTEN_KEEPALIVE void web_show_step(std::uint32_t handle, double step) {
  LessonEngine& e = engine(handle);
  // A step from the script is any double: NaN and the negatives show the
  // first, and one past the run its last, before it becomes an integer.
  const double last = static_cast<double>(e.timeline().last_step());
  if (!(step >= 0)) step = 0;
  e.show_step(static_cast<std::uint64_t>(std::min(step, last)));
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
EMSCRIPTEN_KEEPALIVE const char* web_link(std::uint32_t handle,
                                          const char* language) {
  return hand_over(link_fragment(engine(handle).record(), language));
}

EMSCRIPTEN_KEEPALIVE const char* web_command(std::uint32_t handle) {
  return hand_over(trace_command(engine(handle).record()));
}

// The trace command, with the derived columns if `derived` is nonzero.
EMSCRIPTEN_KEEPALIVE const char* web_command_derived(std::uint32_t handle,
                                                     int derived) {
  return hand_over(trace_command(engine(handle).record(), derived != 0));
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
EMSCRIPTEN_KEEPALIVE const NextLaunchRecord* web_next_launch(
    std::uint32_t handle) {
  Animation next = engine(handle).animation();
  apply_trace_event(next, engine(handle).relaunch_choice());
  NextLaunchRecord& out = next_launch_record;
  for (int k = 0; k < param_count; ++k) {
    out.values[k] = param_field(next.model.current_params, k);
    out.ratios[k] = next.model.param_ratio[k];
  }
  out.flight_dt = next.model.flight_dt;
  out.keep_mode = static_cast<KeepMode>(next.keep_mode);
  out.contact_duration = engine(handle).animation().model.contact_duration;
  const LessonRun& run = engine(handle).run();
  out.pending = run.take_offs().size() > run.take_offs_shown() ? 1 : 0;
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

// Reads an event as the trace tool does: what is wrong with it, if
// anything, as a record for the page to word.
EMSCRIPTEN_KEEPALIVE const EventCheckRecord* web_check_event_kind(
    const char* text) {
  TraceEvent event;
  const std::optional<TraceComplaint> complaint = read_trace_event(text, event);
  event_check_argument = complaint ? complaint->argument : std::string();
  event_check_record = {
      complaint ? static_cast<ComplaintKind>(complaint_of(complaint->reason))
                : ComplaintKind::none,
      event_check_argument.c_str(), complaint ? complaint->param_index : -1};
  return &event_check_record;
}

// Reads a link's fragment: an empty string if the whole of it is good (its
// run is then kept for web_link_steps and web_link_event), otherwise the
// line that says what is wrong.
EMSCRIPTEN_KEEPALIVE const char* web_read_link(std::uint32_t handle,
                                               const char* fragment) {
  return hand_over(engine(handle).read_link(fragment));
}

EMSCRIPTEN_KEEPALIVE const char* web_link_language(std::uint32_t handle) {
  return engine(handle).link_language().c_str();
}

EMSCRIPTEN_KEEPALIVE double web_link_steps(std::uint32_t handle) {
  return static_cast<double>(engine(handle).link().steps);
}
EMSCRIPTEN_KEEPALIVE int web_link_event_count(std::uint32_t handle) {
  return static_cast<int>(engine(handle).link().events.size());
}
EMSCRIPTEN_KEEPALIVE const char* web_link_event(std::uint32_t handle, int i) {
  return hand_over(format_trace_event(
      engine(handle).link().events.at(static_cast<std::size_t>(i))));
}

// A link's fragment read (web_read_link) and, if good, its run replayed
// from a fresh start (LessonEngine::open_link): held at its last step,
// with the frame that the page draws then for a canvas of `width` by
// `height` pixels, and the charts' samples on the way.
EMSCRIPTEN_KEEPALIVE const LinkRecord* web_open_link(std::uint32_t handle,
                                                     const char* fragment,
                                                     int width, int height) {
  LessonEngine& e = engine(handle);
  link_notice = e.read_link(fragment);
  LinkRecord& out = link_record;
  out = {link_notice.c_str(), "", 0, nullptr, nullptr, 0};
  if (!link_notice.empty()) return &out;
  link_language = e.link_language();
  const LinkReplay replay = e.open_link(e.link());
  chart_samples.clear();
  for (const ChartSample& c : replay.samples) {
    chart_samples.push_back(
        {static_cast<std::int32_t>(c.take_offs),
         readouts_record_of(c.figures, c.bounces, c.step, c.keep_mode,
                            static_cast<float>(c.ball_x),
                            static_cast<float>(c.ball_y),
                            static_cast<float>(c.ball_angle),
                            e.run().take_offs(), c.take_offs),
         c.real ? 1 : 0, c.real ? c.real->x : 0, c.real ? c.real->height : 0});
  }
  out.language = link_language.c_str();
  out.sample_count = static_cast<std::int32_t>(chart_samples.size());
  out.samples = chart_samples.data();
  out.frame = hand_over(e.framed(replay.last_frame, width, height));
  out.choices_after = replay.choices_after ? 1 : 0;
  return &out;
}

// The run's choices, in the order made.
EMSCRIPTEN_KEEPALIVE int web_event_count(std::uint32_t handle) {
  return static_cast<int>(engine(handle).record().events.size());
}
EMSCRIPTEN_KEEPALIVE const char* web_event(std::uint32_t handle, int i) {
  return hand_over(format_trace_event(
      engine(handle).record().events.at(static_cast<std::size_t>(i))));
}

}  // extern "C"

namespace {

// The CSV goes to the script in pieces of whole rows, each a record
// (CsvPieceRecord) that the script's Module.csvPiece reads by name and
// copies once, straight out of the module's memory into a Blob of its own:
// 1 if it was taken, 0 if the Blob could not be made. The pieces are
// large: each Blob costs the browser far more than its bytes, so that a
// million rows in the writer's own 64 kB pieces would cost it 1,700.
EM_JS(int, csv_piece, (const CsvPieceRecord* piece),
      { return Module.csvPiece(piece); });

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

// The spreadsheet's marks, with a decimal comma if `decimal_comma` is
// nonzero, and its labels, one a line of `labels`.
SpreadsheetOptions spreadsheet_options(int decimal_comma, const char* labels) {
  SpreadsheetOptions spreadsheet;
  spreadsheet.marks =
      decimal_comma != 0 ? decimal_comma_marks : decimal_point_marks;
  for (const char* at = labels; *at != '\0';) {
    const char* end = std::strchr(at, '\n');
    if (end == nullptr) end = at + std::strlen(at);
    spreadsheet.labels.emplace_back(at, end);
    at = *end == '\n' ? end + 1 : end;
  }
  return spreadsheet;
}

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
EMSCRIPTEN_KEEPALIVE int web_write_csv(std::uint32_t handle, int derived) {
  TraceOptions options = trace_options(engine(handle).record());
  options.derived = derived != 0;
  ScriptSink sink;
  const bool written = write_trace_csv(options, sink);
  return sink.finish() && written ? 1 : 0;
}

// The same CSV in at most `count` parts (lesson/csv_parts.h), written
// apart by other instances of this module: each part's bytes handed to
// Module.csvPiece, in order. The number of parts; 0 if one was not taken.
EMSCRIPTEN_KEEPALIVE int web_csv_parts(std::uint32_t handle, int derived,
                                       int count) {
  const LessonEngine& e = engine(handle);
  const std::vector<CsvPart> parts =
      csv_parts(e.timeline(), e.record(), derived != 0,
                static_cast<std::size_t>(std::max(count, 1)));
  for (const CsvPart& part : parts) {
    const std::string bytes = csv_part_bytes(part);
    const CsvPieceRecord piece{bytes.data(),
                               static_cast<std::int32_t>(bytes.size())};
    if (csv_piece(&piece) != 1) return 0;
  }
  return static_cast<int>(parts.size());
}

// A part's rows (the header first in the first part), from the `size`
// bytes of one of web_csv_parts's parts, handed to Module.csvPiece; 1 if
// all of them were written, 0 otherwise (and for bytes that are no part).
EMSCRIPTEN_KEEPALIVE int web_write_csv_part(const char* bytes, int size) {
  const std::optional<CsvPart> part = read_csv_part(
      std::string_view(bytes, static_cast<std::size_t>(std::max(size, 0))));
  if (!part) return 0;
  ScriptSink sink;
  const bool written = write_csv_part(*part, sink);
  return sink.finish() && written ? 1 : 0;
}

// The names of the columns of the run's CSV, with the derived ones if
// `derived` is nonzero and the real ball's if it has them, joined by line
// breaks.
EMSCRIPTEN_KEEPALIVE const char* web_csv_columns(std::uint32_t handle,
                                                 int derived) {
  TraceOptions options = trace_options(engine(handle).record());
  options.derived = derived != 0;
  std::string names;
  for (const std::string& name : trace_csv_columns(options)) {
    if (!names.empty()) names += '\n';
    names += name;
  }
  return hand_over(std::move(names));
}

// The same CSV for a spreadsheet (trace/spreadsheet.h), handed to
// Module.csvPiece: with a decimal comma and ';' between fields if
// `decimal_comma` is nonzero, under the header `labels`: one label for
// each of web_csv_columns(handle, derived), in order, joined by line
// breaks. 1 if all of it was written; 0, and nothing written, for labels
// that are not one a column.
EMSCRIPTEN_KEEPALIVE int web_write_spreadsheet_csv(std::uint32_t handle,
                                                   int derived,
                                                   int decimal_comma,
                                                   const char* labels) {
  TraceOptions options = trace_options(engine(handle).record());
  options.derived = derived != 0;
  ScriptSink sink;
  const bool written = write_spreadsheet_csv(
      options, spreadsheet_options(decimal_comma, labels), sink);
  return sink.finish() && written ? 1 : 0;
}

// The same for a part of the CSV, from the `size` bytes of one of
// web_csv_parts's parts: its rows for a spreadsheet (the header first in
// the first part), handed to Module.csvPiece; 1 if all of them were
// written, 0 otherwise.
EMSCRIPTEN_KEEPALIVE int web_write_spreadsheet_csv_part(const char* bytes,
                                                        int size,
                                                        int decimal_comma,
                                                        const char* labels) {
  const std::optional<CsvPart> part = read_csv_part(
      std::string_view(bytes, static_cast<std::size_t>(std::max(size, 0))));
  if (!part) return 0;
  ScriptSink sink;
  const std::unique_ptr<TraceSink> spreadsheet =
      make_spreadsheet_sink(spreadsheet_options(decimal_comma, labels),
                            part->options, part->header, sink);
  if (spreadsheet == nullptr) return 0;
  const bool written = write_csv_part(*part, *spreadsheet);
  return sink.finish() && written ? 1 : 0;
}

}  // extern "C"
