#include "lesson/engine.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "draw/follow.h"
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
  int idle_toggle = start_idle_toggle;
  double frames = 0;
  bool stopped_at_bounce = false;
  RunRecord link;             // the link read last
  std::string link_language;  // the language it names, or ""
  Trail trail;                // the ball's path since the last relaunch

  explicit Parts(const EngineSettings& settings)
      : pacer(settings.pacer), overlay(settings.overlay) {}
};

LessonEngine::LessonEngine(const EngineSettings& settings)
    : parts_(std::make_unique<Parts>(settings)) {}

LessonEngine::~LessonEngine() = default;

void LessonEngine::start() { parts_ = std::make_unique<Parts>(settings()); }

EngineSettings LessonEngine::settings() const {
  return {parts_->pacer, parts_->overlay};
}

void LessonEngine::step() {
  parts_->recorded.step();
  parts_->trail.add(ball_pose(parts_->animation.model));
}

void LessonEngine::relaunched() {
  parts_->trail.clear();
  parts_->trail.add(ball_pose(parts_->animation.model));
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

Frame LessonEngine::paced_frame(double wall_seconds) {
  Parts& p = *parts_;
  const Pacer::Outcome outcome = p.pacer.run_frame(p.run, wall_seconds);
  p.stopped_at_bounce = outcome.stopped_at_bounce;
  if (outcome.steps >= 2)
    p.trail.add(ball_pose(p.run.state_before_last_step()));
  if (outcome.steps >= 1) p.trail.add(ball_pose(p.animation.model));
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
  relaunched();
}

TraceEvent LessonEngine::relaunch() {
  const TraceEvent event = parts_->recorded.relaunch();
  relaunched();
  return event;
}

void LessonEngine::show_step(std::uint64_t step) {
  parts_->timeline.show(step);
  relaunched();
}

void LessonEngine::pin() { parts_->ghost.pin(parts_->timeline.pin()); }
void LessonEngine::unpin() { parts_->ghost.unpin(); }

KeyAction LessonEngine::press_key(unsigned char key) {
  return ::press_key(parts_->idle_toggle, key);
}

Overlay LessonEngine::overlay(int width, int height, double shift,
                              double rise) const {
  const Parts& p = *parts_;
  return overlay_of(p.overlay, {width, height, shift, rise}, p.animation.model,
                    drawn_motion(p.run), p.trail.points());
}

double LessonEngine::follow(double shift) {
  const double followed =
      follow_ball(shift, ball_pose(parts_->animation.model));
  parts_->timeline.set_camera_shift(followed);
  return followed;
}

double LessonEngine::follow_rise(double shift, double rise) const {
  return follow_ball_both({shift, rise}, ball_pose(parts_->animation.model))
      .rise;
}

void LessonEngine::set_options(const EngineOptions& options) {
  const EngineOptions now = this->options();
  if (options.follow != now.follow) set_follow(options.follow);
  set_overlay(options.overlay);
  if (options.pause_at_bounce != now.pause_at_bounce) {
    set_pause_at_bounce(options.pause_at_bounce);
  }
  if (options.real_time != now.real_time) set_real_time(options.real_time);
  if (options.rate_steps != now.rate_steps ||
      options.rate_frames != now.rate_frames) {
    set_rate(options.rate_steps, options.rate_frames);
  }
  if (options.running != now.running) set_running(options.running);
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
  options.running = p.idle_toggle != 0;
  return options;
}

void LessonEngine::set_follow(bool on) { parts_->timeline.set_follow(on); }
void LessonEngine::set_overlay(const OverlayOptions& overlay) {
  parts_->overlay = overlay;
}
void LessonEngine::set_pause_at_bounce(bool on) {
  parts_->pacer.set_pause_at_bounce(on);
}
void LessonEngine::set_rate(int steps, int frames) {
  parts_->pacer.set_rate(steps, frames);
}
void LessonEngine::set_real_time(bool on) { parts_->pacer.set_real_time(on); }
void LessonEngine::set_running(bool on) { parts_->idle_toggle = on ? 1 : 0; }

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
  start();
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
  // that follow.
  std::size_t take_offs = 0;
  const auto sample = [&] {
    const ModelState& m = parts_->animation.model;
    replay.samples.push_back(
        {run.steps(), take_offs, run.readouts(), m.ball_x, m.ball_y});
  };
  const auto choose_event = [&](const TraceEvent& event) {
    choose(event);
    take_offs = run.take_offs().size();
  };
  TraceSchedule schedule(std::move(record.events));
  schedule.run_to(up_to, choose_event, [&](std::uint64_t n) {
    step();
    if (n % stride == 0) sample();
    return true;
  });
  // Its choices all made before the steps up to the last frame's first.
  schedule.run_to(steps, choose_event, [&](std::uint64_t) {
    step();
    return true;
  });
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
const Trail& LessonEngine::trail() const { return parts_->trail; }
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
