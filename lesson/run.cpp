#include "lesson/run.h"

LessonRun::LessonRun(Animation& animation)
    : animation_(animation), before_last_step_(animation.model) {
  readouts_ = read_launch(animation_);
  note_launch();
}

void LessonRun::note_launch() {
  take_offs_.push_back(
      {bounces_, readouts_.sim_clock, readouts_.vx, readouts_.r_omega});
}

void LessonRun::step() {
  ModelState& m = animation_.model;
  before_last_step_ = m;
  const ModelState& before = before_last_step_;
  const int phase_before = m.ball_phase;
  advance_ball(m);
  readouts_ = read_step(before, animation_);
  ++steps_;
  last_step_was_impact_ =
      phase_before == flight_phase && m.ball_phase == contact_phase;
  if (last_step_was_impact_) ++bounces_;
  if (phase_before == contact_phase && m.ball_phase == flight_phase) {
    note_launch();
  }
}

void LessonRun::relaunched() {
  bounces_ = 0;
  last_step_was_impact_ = false;
  readouts_ = read_launch(animation_);
  note_launch();
}

void LessonRun::restart() {
  animation_ = Animation{};
  before_last_step_ = animation_.model;
  steps_ = 0;
  bounces_ = 0;
  last_step_was_impact_ = false;
  take_offs_.clear();
  readouts_ = read_launch(animation_);
  note_launch();
}
