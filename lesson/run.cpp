#include "lesson/run.h"

LessonRun::LessonRun(Animation& animation)
    : animation_(animation), before_last_step_(animation.model) {
  motion_ = launch_motion(animation_.model);
  readouts_ = read_motion(motion_, animation_);
  measure_launch(measures_, animation_.model);
  note_launch(readouts_);
  note_shown();
}

void LessonRun::note_launch(const Readouts& launch) {
  take_offs_.push_back(
      {bounces_, launch.sim_clock, launch.vx, launch.r_omega, launch.energy});
}

void LessonRun::note_shown() {
  bounces_shown_ = bounces_;
  take_offs_shown_ = take_offs_.size();
}

void LessonRun::step() {
  ModelState& m = animation_.model;
  before_last_step_ = m;
  const ModelState& before = before_last_step_;
  const int phase_before = m.ball_phase;
  advance_ball(m);
  real_.step();
  motion_ = step_motion(before, m);
  readouts_ = read_motion(motion_, animation_);
  measure_step(measures_, before, m, readouts_);
  ++steps_;
  last_step_was_impact_ =
      phase_before == flight_phase && m.ball_phase == contact_phase;
  if (last_step_was_impact_) ++bounces_;
  if (phase_before == contact_phase && m.ball_phase == flight_phase) {
    note_launch(readouts_);
  }
  note_shown();
  if (observer_ != nullptr) observer_->stepped();
}

void LessonRun::relaunched() {
  real_.launched(animation_.model, steps_ + 1);
  bounces_ = 0;
  last_step_was_impact_ = false;
  measure_launch(measures_, animation_.model);
  note_launch(read_launch(animation_));
  if (observer_ != nullptr) observer_->relaunched();
}

void LessonRun::restart() {
  animation_ = Animation{};
  before_last_step_ = animation_.model;
  steps_ = 0;
  bounces_ = 0;
  last_step_was_impact_ = false;
  take_offs_.clear();
  real_ = RealBeside{};
  motion_ = launch_motion(animation_.model);
  readouts_ = read_motion(motion_, animation_);
  measures_ = FlightMeasures{};
  measure_launch(measures_, animation_.model);
  note_launch(readouts_);
  note_shown();
  if (observer_ != nullptr) observer_->restarted();
}

void LessonRun::real_chosen(const TraceEvent& event) {
  real_.choose(event);
  if (observer_ != nullptr) observer_->chosen();
}

LessonRun::Snapshot LessonRun::snapshot() const {
  return {animation_,        steps_,
          bounces_,          last_step_was_impact_,
          motion_,           readouts_,
          bounces_shown_,    take_offs_shown_,
          measures_,         before_last_step_,
          take_offs_.size(), real_};
}

void LessonRun::restore(const Snapshot& snapshot,
                        const std::vector<TakeOff>& take_offs) {
  animation_ = snapshot.animation;
  steps_ = snapshot.steps;
  bounces_ = snapshot.bounces;
  last_step_was_impact_ = snapshot.last_step_was_impact;
  motion_ = snapshot.motion;
  readouts_ = snapshot.readouts;
  bounces_shown_ = snapshot.bounces_shown;
  take_offs_shown_ = snapshot.take_offs_shown;
  measures_ = snapshot.measures;
  before_last_step_ = snapshot.before_last_step;
  real_ = snapshot.real;
  take_offs_.assign(take_offs.begin(),
                    take_offs.begin() + static_cast<std::ptrdiff_t>(
                                            snapshot.take_off_count));
}
