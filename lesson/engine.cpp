#include "lesson/engine.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "lesson/view.h"
#include "trace/replay.h"

// Everything that a fresh start makes anew. Every step goes through the
// recorded run, so that the frames, the figures, the CSV and the link all
// describe this one run.
struct LessonEngine::Parts {
  Animation animation;
  LessonRun run{animation};
  RecordedRun recorded{run};
  GhostRun ghost;  // of the pinned run
  RunTimeline timeline{recorded, ghost};
  Pacer pacer;
  OverlayOptions overlay;
  bool ghost_shown;
  int idle_toggle = start_idle_toggle;
  bool running = false;
  bool held = false;  // paused from the panel
  // The page's clock at the last running paced frame.
  std::optional<double> last_running_clock;
  double camera_rise = 0;  // its shift along the floor is the timeline's
  double frames = 0;
  bool stopped_at_bounce = false;
  RunRecord link;             // the link read last
  std::string link_language;  // the language it names, or ""
  Trail trail;                // the ball's path since the last relaunch
  // A step shown again whose trail is yet to be retraced: it is, when the
  // trail is next read or added to.
  bool retrace_due = false;

  explicit Parts(const EngineSettings& settings)
      : pacer(settings.pacer),
        overlay(settings.overlay),
        ghost_shown(settings.ghost_shown) {
    timeline.set_follow(settings.follow);
  }
};

LessonEngine::LessonEngine(const EngineSettings& settings)
    : parts_(std::make_unique<Parts>(settings)) {}

LessonEngine::~LessonEngine() = default;

void LessonEngine::start() { parts_ = std::make_unique<Parts>(settings()); }

EngineSettings LessonEngine::settings() const {
  const Parts& p = *parts_;
  return {p.pacer, p.overlay, p.timeline.follow(), p.ghost_shown};
}

void LessonEngine::step(bool traced) {
  if (!traced) {
    parts_->recorded.step();
    return;
  }
  Trail& trail = trail_now();
  parts_->recorded.step();
  trail.add(ball_pose(parts_->animation.model));
}

void LessonEngine::relaunched() {
  parts_->retrace_due = false;
  parts_->trail.clear();
  parts_->trail.add(ball_pose(parts_->animation.model));
}

// The trail, which a step shown again leaves to be retraced as the steps
// from the launch in force drew it: the pose that the last choice left
// (none at start-up), then each step's, taken again from the launch's
// cached state. It is retraced only once read, so that a move along the
// timeline costs no replay from the launch while no trail is drawn.
Trail& LessonEngine::trail_now() const {
  Parts& p = *parts_;
  if (!p.retrace_due) return p.trail;
  p.retrace_due = false;
  const PinnedRun launch = p.timeline.pin();
  ModelState m = launch.launch.model;
  p.trail.clear();
  if (!launch.record.events.empty()) p.trail.add(ball_pose(m));
  for (std::uint64_t n = launch.launch_steps; n < p.run.steps(); ++n) {
    advance_ball(m);
    p.trail.add(ball_pose(m));
  }
  return p.trail;
}

Frame LessonEngine::counted(Frame frame) {
  parts_->frames += 1;
  return frame;
}

void LessonEngine::steps(std::uint64_t count) {
  for (std::uint64_t i = 0; i < count; ++i) step();
}

Frame LessonEngine::next_frame(int steps) {
  for (int i = 0; i < steps; ++i) step();
  return frame_of(std::max(steps, 0));
}

Frame LessonEngine::paced_frame_at(double clock_ms) {
  Parts& p = *parts_;
  if (p.running) p.held = false;
  Frame frame;
  if (p.held) {
    frame = next_frame(0);
  } else {
    const double wall = p.running && p.last_running_clock
                            ? (clock_ms - *p.last_running_clock) / 1000
                            : 0;
    if (p.running) {
      p.last_running_clock = clock_ms;
    } else {
      p.last_running_clock.reset();
    }
    frame = paced_frame(wall);
  }
  // The stop of the last paced frame, held or not.
  if (p.stopped_at_bounce) pause();
  return frame;
}

Frame LessonEngine::paced_frame(double wall_seconds) {
  Parts& p = *parts_;
  Trail& trail = trail_now();
  const Pacer::Outcome outcome = p.pacer.run_frame(p.run, wall_seconds);
  p.stopped_at_bounce = outcome.stopped_at_bounce;
  if (outcome.steps >= 2) trail.add(ball_pose(p.run.state_before_last_step()));
  if (outcome.steps >= 1) trail.add(ball_pose(p.animation.model));
  return frame_of(outcome.steps);
}

bool LessonEngine::stopped_at_bounce() const {
  return parts_->stopped_at_bounce;
}

double LessonEngine::frames() const { return parts_->frames; }

Frame LessonEngine::frame_of(int steps) {
  return counted(frame_of_steps(steps, parts_->run.state_before_last_step(),
                                parts_->animation.model));
}

MenuOutcome LessonEngine::choose(int menu, int value) {
  if (menu == top_menu && value == quit_command) return MenuOutcome::quit;
  const std::optional<TraceEvent> event = trace_event_of({menu, value});
  if (!event) return MenuOutcome::nothing;
  choose(*event);
  return MenuOutcome::relaunched;
}

void LessonEngine::choose(const TraceEvent& event) {
  parts_->recorded.choose(event);
  if (relaunches(event)) relaunched();
}

TraceEvent LessonEngine::relaunch() {
  const TraceEvent event = parts_->recorded.relaunch();
  relaunched();
  return event;
}

void LessonEngine::show_step(std::uint64_t step) {
  Parts& p = *parts_;
  hold();
  p.timeline.show(step);
  p.retrace_due = true;
  // The shift along the floor as it was at that step; the rise, which no
  // cached state keeps, found again from the pose shown.
  p.camera_rise = p.timeline.follow()
                      ? follow_ball_both({p.timeline.camera_shift(), 0},
                                         ball_pose(p.animation.model))
                            .rise
                      : 0;
}

void LessonEngine::pin() { parts_->ghost.pin(parts_->timeline.pin()); }
void LessonEngine::unpin() { parts_->ghost.unpin(); }

KeyAction LessonEngine::press_key(unsigned char key) {
  const KeyAction action = ::press_key(parts_->idle_toggle, key);
  if (action != KeyAction::quit) parts_->running = action == KeyAction::run;
  return action;
}

Overlay LessonEngine::overlay(int width, int height, double shift,
                              double rise) const {
  const Parts& p = *parts_;
  // The trail retraced only where it is drawn.
  const std::vector<double> none;
  return overlay_of(p.overlay, {width, height, shift, rise}, p.animation.model,
                    drawn_motion(p.run),
                    p.overlay.trail ? trail_now().points() : none);
}

void LessonEngine::follow() {
  Parts& p = *parts_;
  if (!p.timeline.follow()) return;
  const CameraShift followed =
      follow_ball_both(camera(), ball_pose(p.animation.model));
  p.timeline.set_camera_shift(followed.along);
  p.camera_rise = followed.rise;
}

CameraShift LessonEngine::camera() const {
  return {parts_->timeline.camera_shift(), parts_->camera_rise};
}

EngineFrame LessonEngine::framed(Frame frame, int width, int height) const {
  const Parts& p = *parts_;
  EngineFrame out{std::move(frame), camera(), std::nullopt, std::nullopt,
                  std::nullopt};
  const GhostRun::State& ghost = p.ghost.state();
  if (p.ghost_shown && ghost.shown)
    out.ghost = ball_pose(ghost.animation.model);
  const RealBeside& real = p.run.real();
  if (real.running()) {
    out.real = real_ball_pose(real.view(), real.run().ball.radius);
  }
  if (p.overlay.any()) {
    out.overlay = overlay(width, height, out.camera.along, out.camera.rise);
  }
  return out;
}

EngineFrame LessonEngine::page_frame(FrameKind kind, int steps, double clock_ms,
                                     int width, int height) {
  if (kind != FrameKind::held) follow();
  Frame frame = kind == FrameKind::paced   ? paced_frame_at(clock_ms)
                : kind == FrameKind::steps ? next_frame(steps)
                                           : next_frame(0);
  return framed(std::move(frame), width, height);
}

void LessonEngine::run_on() {
  parts_->held = false;
  parts_->last_running_clock.reset();
  set_running(true);
}

void LessonEngine::pause() {
  parts_->held = true;
  parts_->last_running_clock.reset();
  set_running(false);
}

void LessonEngine::hold() {
  if (parts_->running) pause();
  parts_->held = true;
}

bool LessonEngine::running() const { return parts_->running; }
bool LessonEngine::held() const { return parts_->held; }

void LessonEngine::set_options(const EngineOptions& options) {
  const EngineOptions now = this->options();
  if (options.follow != now.follow) set_follow(options.follow);
  set_overlay(options.overlay);
  set_ghost_shown(options.ghost_shown);
  if (options.pause_at_bounce != now.pause_at_bounce) {
    set_pause_at_bounce(options.pause_at_bounce);
  }
  if (options.real_time != now.real_time) set_real_time(options.real_time);
  // Back from real time the rate is set again, as the pace's choice sets it.
  if (!options.real_time && (options.real_time != now.real_time ||
                             options.rate_steps != now.rate_steps ||
                             options.rate_frames != now.rate_frames)) {
    set_rate(options.rate_steps, options.rate_frames);
  }
  if (options.running != now.running) {
    if (options.running) {
      run_on();
    } else {
      pause();
    }
  }
}

EngineOptions LessonEngine::options() const {
  const Parts& p = *parts_;
  EngineOptions options;
  options.follow = p.timeline.follow();
  options.overlay = p.overlay;
  options.pause_at_bounce = p.pacer.pause_at_bounce();
  options.rate_steps = p.pacer.rate_steps();
  options.rate_frames = p.pacer.rate_frames();
  options.real_time = p.pacer.real_time();
  options.ghost_shown = p.ghost_shown;
  options.running = p.running;
  return options;
}

void LessonEngine::set_follow(bool on) {
  parts_->timeline.set_follow(on);
  parts_->camera_rise = 0;
}
void LessonEngine::set_overlay(const OverlayOptions& overlay) {
  parts_->overlay = overlay;
}
void LessonEngine::set_ghost_shown(bool on) { parts_->ghost_shown = on; }
void LessonEngine::set_pause_at_bounce(bool on) {
  parts_->pacer.set_pause_at_bounce(on);
}
void LessonEngine::set_rate(int steps, int frames) {
  parts_->pacer.set_rate(steps, frames);
}
void LessonEngine::set_real_time(bool on) { parts_->pacer.set_real_time(on); }
void LessonEngine::set_running(bool on) {
  parts_->idle_toggle = on ? 1 : 0;
  parts_->running = on;
}

std::string LessonEngine::read_link(std::string_view fragment) {
  RunRecord record;
  std::string language;
  std::string notice = ::read_link(fragment, record, language);
  if (notice.empty()) {
    parts_->link = std::move(record);
    parts_->link_language = std::move(language);
  }
  return notice;
}

const RunRecord& LessonEngine::link() const { return parts_->link; }
const std::string& LessonEngine::link_language() const {
  return parts_->link_language;
}

LinkReplay LessonEngine::open_link(RunRecord record) {
  const bool was_running = parts_->running;
  start();
  parts_->running = was_running;
  parts_->held = true;
  const std::uint64_t steps = record.steps;
  // The last frame: one step after a choice made just before it, so that
  // the launch is never split between two poses.
  std::uint64_t last_choice = 0;
  for (const TraceEvent& event : record.events) {
    if (event.step <= steps) last_choice = std::max(last_choice, event.step);
  }
  LinkReplay replay;
  replay.last_frame_steps = steps == 0             ? 0
                            : last_choice == steps ? 1
                            : steps == 1           ? 1
                                                   : 2;
  const std::uint64_t up_to =
      steps - static_cast<std::uint64_t>(replay.last_frame_steps);
  const std::uint64_t stride = std::max<std::uint64_t>(
      1, (steps + max_chart_points - 1) / max_chart_points);

  const LessonRun& run = parts_->run;
  // The take-offs go to the charts after each choice, before the samples
  // that follow; start-up's launch before the first.
  std::size_t take_offs = run.take_offs().size();
  const auto sample = [&] {
    const ModelState& m = parts_->animation.model;
    const RealBeside& real = run.real();
    replay.samples.push_back(
        {run.steps(), take_offs, run.readouts(), run.bounces(),
         parts_->animation.keep_mode, m.ball_x, m.ball_y, m.ball_angle,
         real.running() ? std::optional<RealView>(real.view()) : std::nullopt});
  };
  const auto choose_event = [&](const TraceEvent& event) {
    choose(event);
    take_offs = run.take_offs().size();
  };
  TraceSchedule schedule(std::move(record.events));
  // The trail of the steps before the last choice, which clears it, is
  // never drawn: those steps leave it alone.
  schedule.run_to(up_to, choose_event, [&](std::uint64_t n) {
    step(n >= last_choice);
    if (n % stride == 0) sample();
    return true;
  });
  // Its choices all made before the steps up to the last frame's first;
  // then the camera follows, as before any frame.
  bool followed = false;
  schedule.run_to(steps, choose_event, [&](std::uint64_t) {
    if (!followed) follow();
    followed = true;
    step();
    return true;
  });
  if (!followed) follow();
  replay.last_frame = frame_of(replay.last_frame_steps);
  take_offs = run.take_offs().size();
  sample();
  const std::size_t made = parts_->recorded.events().size();
  schedule.apply_after_last_step(choose_event);
  replay.choices_after = parts_->recorded.events().size() != made;
  return replay;
}

const Animation& LessonEngine::animation() const { return parts_->animation; }
const LessonRun& LessonEngine::run() const { return parts_->run; }
RunRecord LessonEngine::record() const { return parts_->recorded.record(); }
TraceEvent LessonEngine::relaunch_choice() const {
  return parts_->recorded.relaunch_choice();
}
const RunTimeline& LessonEngine::timeline() const { return parts_->timeline; }
const GhostRun& LessonEngine::ghost() const { return parts_->ghost; }
const Trail& LessonEngine::trail() const { return trail_now(); }
const OverlayOptions& LessonEngine::overlay_options() const {
  return parts_->overlay;
}
const Pacer& LessonEngine::pacer() const { return parts_->pacer; }
int LessonEngine::idle_toggle() const { return parts_->idle_toggle; }

namespace {

// The engines made, by slot; a slot's generation counts the engines that
// it has held.
struct EngineSlot {
  std::uint16_t generation = 0;
  std::unique_ptr<LessonEngine> engine;
};
// Made at its first use, so that an engine may be created while the
// program's other statics are being made.
std::vector<EngineSlot>& engine_slots() {
  static std::vector<EngineSlot> slots;
  return slots;
}

}  // namespace

EngineId create_engine(const EngineSettings& settings) {
  std::vector<EngineSlot>& slots = engine_slots();
  auto slot = std::find_if(slots.begin(), slots.end(),
                           [](const EngineSlot& s) { return !s.engine; });
  if (slot == slots.end()) {
    if (slots.size() == 0xffff) return null_engine_id;
    slot = slots.insert(slots.end(), EngineSlot{});
  }
  slot->engine = std::make_unique<LessonEngine>(settings);
  ++slot->generation;
  return {static_cast<std::uint16_t>(slot - slots.begin() + 1),
          slot->generation};
}

LessonEngine* engine_of(EngineId id) {
  std::vector<EngineSlot>& slots = engine_slots();
  if (id.index1 == 0 || id.index1 > slots.size()) return nullptr;
  EngineSlot& slot = slots[id.index1 - 1u];
  return slot.generation == id.generation ? slot.engine.get() : nullptr;
}

bool engine_valid(EngineId id) { return engine_of(id) != nullptr; }

void destroy_engine(EngineId id) {
  if (engine_valid(id)) engine_slots()[id.index1 - 1u].engine.reset();
}

std::uint32_t store_engine_id(EngineId id) {
  return static_cast<std::uint32_t>(id.index1) << 16 | id.generation;
}

EngineId load_engine_id(std::uint32_t bits) {
  return {static_cast<std::uint16_t>(bits >> 16),
          static_cast<std::uint16_t>(bits & 0xffff)};
}
