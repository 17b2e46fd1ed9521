/*
 * Steps the caller's animation while counting steps, bounces and take-offs. A step marks its
 * figures as due, and readouts() makes them on first request from the state saved before the step
 * and the animation after it. The observer hears of a step, relaunch or restart last.
 */
#include "lesson/run.h"

LessonRun::LessonRun(Animation& animation)
    : animation_(animation), before_last_step_(animation.model) {
  readouts_ = read_launch(animation_);
  note_launch();
}

const Readouts& LessonRun::readouts() const {
  if (readouts_due_) {
    readouts_ = read_step(before_last_step_, animation_);
    readouts_due_ = false;
  }
  return readouts_;
}

void LessonRun::note_launch() {
  // Through readouts(), so that a take-off step's pending figures are made before they are filed.
  const Readouts& r = readouts();
  take_offs_.push_back({bounces_, r.sim_clock, r.vx, r.r_omega, r.energy});
}

void LessonRun::step() {
  ModelState& m = animation_.model;
  // Copied first, since advance_ball changes the model in place.
  before_last_step_ = m;
  const int phase_before = m.ball_phase;
  advance_ball(m);
  readouts_due_ = true;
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
  // Zeroed before note_launch() files the launch as bounce 0; steps_ and earlier take-offs stay.
  bounces_ = 0;
  last_step_was_impact_ = false;
  readouts_ = read_launch(animation_);
  readouts_due_ = false;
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
  readouts_ = read_launch(animation_);
  readouts_due_ = false;
  note_launch();
  if (observer_ != nullptr) observer_->restarted();
}

LessonRun::Snapshot LessonRun::snapshot() const {
  // readouts() settles pending figures, so restore() can clear the due flag.
  return {animation_,        steps_,           bounces_,
          last_step_was_impact_, readouts(),   before_last_step_,
          take_offs_.size()};
}

void LessonRun::restore(const Snapshot& snapshot,
                        const std::vector<TakeOff>& take_offs) {
  animation_ = snapshot.animation;
  steps_ = snapshot.steps;
  bounces_ = snapshot.bounces;
  last_step_was_impact_ = snapshot.last_step_was_impact;
  readouts_ = snapshot.readouts;
  readouts_due_ = false;
  before_last_step_ = snapshot.before_last_step;
  // Needs at least take_off_count entries, from a vector other than this run's own, which assign
  // may not read.
  take_offs_.assign(take_offs.begin(),
                    take_offs.begin() + static_cast<std::ptrdiff_t>(
                                            snapshot.take_off_count));
}
