// The teaching panel's side in WebAssembly: a run of its own that follows the
// page's animation step for step (the same core, the same choices at the
// same steps), from which the panel reads its figures, paces the page's
// steps, keeps the run's record and writes its CSV. Every rule lives in the
// display-free lesson and trace code; this file only hands results over.
#include <emscripten/emscripten.h>

#include <string>

#include "lesson/pace.h"
#include "lesson/readouts.h"
#include "lesson/record.h"
#include "lesson/run.h"
#include "lesson/view.h"
#include "menus/menu_table.h"
#include "trace/csv.h"

namespace {

struct Panel {
  Animation animation;
  LessonRun run{animation};
  RecordedRun recorded{run};
  Pacer pacer;
  bool stopped_at_bounce = false;
};

Panel* panel = new Panel;

std::string text_out;  // the last string handed to the script

const char* hand_over(std::string text) {
  text_out = std::move(text);
  return text_out.c_str();
}

// The CSV goes to the script in pieces of whole rows.
EM_JS(void, panel_csv_piece, (const char* data, int size), {
  Module.csvPieces.push(HEAPU8.slice(data, data + size));
});

class ScriptSink : public TraceSink {
 public:
  bool write(const char* data, std::size_t size) override {
    panel_csv_piece(data, static_cast<int>(size));
    return true;
  }
};

}  // namespace

extern "C" {

// A fresh run at step 0, the pace and the options at their defaults.
EMSCRIPTEN_KEEPALIVE void panel_start() {
  delete panel;
  panel = new Panel;
}

// The run brought to `steps` steps without choices: the page's, when the
// panel comes after its first frames.
EMSCRIPTEN_KEEPALIVE void panel_sync(double steps) {
  RunRecord record;
  record.steps = static_cast<std::uint64_t>(steps);
  panel->recorded.replay(record);
}

// The steps of one frame as the pace has them, `wall_seconds` after the
// last frame; the page then takes as many.
EMSCRIPTEN_KEEPALIVE int panel_frame(double wall_seconds) {
  const Pacer::Outcome outcome =
      panel->pacer.run_frame(panel->run, wall_seconds);
  panel->stopped_at_bounce = outcome.stopped_at_bounce;
  return outcome.steps;
}

// Whether the last frame ended on an impact step to stop there.
EMSCRIPTEN_KEEPALIVE int panel_stopped_at_bounce() {
  return panel->stopped_at_bounce ? 1 : 0;
}

// One model step.
EMSCRIPTEN_KEEPALIVE void panel_step() { panel->recorded.step(); }

// `count` model steps.
EMSCRIPTEN_KEEPALIVE void panel_steps(int count) {
  for (int i = 0; i < count; ++i) panel->recorded.step();
}

EMSCRIPTEN_KEEPALIVE void panel_set_rate(int steps, int frames) {
  panel->pacer.set_rate(steps, frames);
}
EMSCRIPTEN_KEEPALIVE void panel_set_real_time(int on) {
  panel->pacer.set_real_time(on != 0);
}
EMSCRIPTEN_KEEPALIVE void panel_set_pause_at_bounce(int on) {
  panel->pacer.set_pause_at_bounce(on != 0);
}

// The figures, as doubles: vx, vy, omega, r_omega, height; the energies
// horizontal, spin, vertical, grip, squeeze, total, along, across; phase,
// sim_clock, flight_dt, bounces, steps, keep_mode; the pose drawn last:
// ball_x, ball_y, ball_angle.
EMSCRIPTEN_KEEPALIVE const double* panel_readouts() {
  static double out[22];
  const Readouts& r = panel->run.readouts();
  const ModelState& m = panel->animation.model;
  const double values[22] = {r.vx,
                             r.vy,
                             r.omega,
                             r.r_omega,
                             r.height,
                             r.energy.horizontal,
                             r.energy.spin,
                             r.energy.vertical,
                             r.energy.grip,
                             r.energy.squeeze,
                             r.energy.total,
                             r.energy.along(),
                             r.energy.across(),
                             static_cast<double>(r.phase),
                             r.sim_clock,
                             r.flight_dt,
                             static_cast<double>(panel->run.bounces()),
                             static_cast<double>(panel->run.steps()),
                             static_cast<double>(panel->animation.keep_mode),
                             static_cast<double>(m.ball_x),
                             static_cast<double>(m.ball_y),
                             static_cast<double>(m.ball_angle)};
  for (int i = 0; i < 22; ++i) out[i] = values[i];
  return out;
}

EMSCRIPTEN_KEEPALIVE const char* panel_speed_label() {
  return panel->run.readouts().speed_label;
}
EMSCRIPTEN_KEEPALIVE const char* panel_keep_label() {
  return panel->run.readouts().keep_label;
}

EMSCRIPTEN_KEEPALIVE int panel_take_off_count() {
  return static_cast<int>(panel->run.take_offs().size());
}

// Take-off i: bounce, sim_clock, vx, r_omega.
EMSCRIPTEN_KEEPALIVE const double* panel_take_off(int i) {
  static double out[4];
  const TakeOff& t = panel->run.take_offs().at(static_cast<std::size_t>(i));
  out[0] = t.bounce;
  out[1] = t.sim_clock;
  out[2] = t.vx;
  out[3] = t.r_omega;
  return out;
}

// The camera's shift that keeps the ball in view, from the last shift.
EMSCRIPTEN_KEEPALIVE double panel_follow(double shift) {
  return follow_ball(shift, ball_pose(panel->animation.model));
}

// A choice that the page made, as its trace event: 1 if it was read and
// belongs before the next step, 0 (and nothing done) otherwise.
EMSCRIPTEN_KEEPALIVE int panel_choose(const char* text) {
  TraceEvent event;
  if (!parse_trace_event(text, event)) return 0;
  if (event.step != panel->run.steps() + 1) return 0;
  panel->recorded.choose(event);
  return 1;
}

// Relaunches the ball with what is in force; returns the choice made, which
// the page makes too.
EMSCRIPTEN_KEEPALIVE const char* panel_relaunch() {
  return hand_over(format_trace_event(panel->recorded.relaunch()));
}

// The page's menu and entry of a choice, as two ints at `out`.
EMSCRIPTEN_KEEPALIVE void panel_menu_entry(const char* text, int* out) {
  TraceEvent event;
  out[0] = out[1] = -1;
  if (!parse_trace_event(text, event)) return;
  out[0] = menu_entry_of(event).menu;
  out[1] = menu_entry_of(event).value;
}

EMSCRIPTEN_KEEPALIVE const char* panel_link() {
  return hand_over(link_fragment(panel->recorded.record()));
}

EMSCRIPTEN_KEEPALIVE const char* panel_command() {
  return hand_over(trace_command(panel->recorded.record()));
}

// Reads a link's fragment: an empty string if the whole of it is good (the
// link's run is then kept for the script to replay), otherwise the line
// that says what is wrong.
RunRecord link_read;

EMSCRIPTEN_KEEPALIVE const char* panel_read_link(const char* fragment) {
  RunRecord record;
  std::string notice = read_link(fragment, record);
  if (notice.empty()) link_read = std::move(record);
  return hand_over(std::move(notice));
}

// The link read last: its steps, and its choices by step as trace events.
EMSCRIPTEN_KEEPALIVE double panel_link_steps() {
  return static_cast<double>(link_read.steps);
}
EMSCRIPTEN_KEEPALIVE int panel_link_event_count() {
  return static_cast<int>(link_read.events.size());
}
EMSCRIPTEN_KEEPALIVE const char* panel_link_event(int i) {
  return hand_over(
      format_trace_event(link_read.events.at(static_cast<std::size_t>(i))));
}

// The run's choices, in the order made: their count, and choice i as its
// trace event.
EMSCRIPTEN_KEEPALIVE int panel_event_count() {
  return static_cast<int>(panel->recorded.record().events.size());
}
EMSCRIPTEN_KEEPALIVE const char* panel_event(int i) {
  return hand_over(format_trace_event(
      panel->recorded.record().events.at(static_cast<std::size_t>(i))));
}

// The CSV of the run so far, handed to Module.csvPieces; 1 if all of it
// was written.
EMSCRIPTEN_KEEPALIVE int panel_write_csv() {
  ScriptSink sink;
  return write_trace_csv(trace_options(panel->recorded.record()), sink) ? 1 : 0;
}

}  // extern "C"
