#include "lesson/run.h"

LessonRun::LessonRun(Animation& animation)
    : animation_(animation), before_last_step_(animation.model) {
  readouts_ = read_launch(animation_);
  note_launch();
}

void LessonRun::note_launch() {
  take_offs_.push_back({bounces_, readouts_.sim_clock, readouts_.vx,
                        readouts_.r_omega, readouts_.energy});
}

void LessonRun::step() {
  ModelState& m = animation_.model;
  before_last_step_ = m;
  const ModelState& before = before_last_step_;
  const int phase_before = m.ball_phase;
  advance_ball(m);
  real_.step();
  readouts_ = read_step(before, animation_);
  ++steps_;
  last_step_was_impact_ =
      phase_before == flight_phase && m.ball_phase == contact_phase;
  if (last_step_was_impact_) ++bounces_;
  if (phase_before == contact_phase && m.ball_phase == flight_phase) {
    note_launch();
  }
  if (observer_ != nullptr) observer_->stepped();
}

void LessonRun::relaunched() {
  real_.launched(animation_.model, steps_ + 1);
  bounces_ = 0;
  last_step_was_impact_ = false;
  readouts_ = read_launch(animation_);
  note_launch();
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
  readouts_ = read_launch(animation_);
  note_launch();
  if (observer_ != nullptr) observer_->restarted();
}

void LessonRun::real_chosen(const TraceEvent& event) {
  real_.choose(event);
  if (observer_ != nullptr) observer_->chosen();
}

LessonRun::Snapshot LessonRun::snapshot() const {
  return {animation_,        steps_,           bounces_,
          last_step_was_impact_, readouts_,    before_last_step_,
          take_offs_.size(),     real_};
}

void LessonRun::restore(const Snapshot& snapshot,
                        const std::vector<TakeOff>& take_offs) {
  animation_ = snapshot.animation;
  steps_ = snapshot.steps;
  bounces_ = snapshot.bounces;
  last_step_was_impact_ = snapshot.last_step_was_impact;
  readouts_ = snapshot.readouts;
  before_last_step_ = snapshot.before_last_step;
  real_ = snapshot.real;
  take_offs_.assign(take_offs.begin(),
                    take_offs.begin() + static_cast<std::ptrdiff_t>(
                                            snapshot.take_off_count));
}
