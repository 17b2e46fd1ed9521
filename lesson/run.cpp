#include "lesson/run.h"

LessonRun::LessonRun(Animation& animation) : animation_(animation) {
  recent_[0] = recent_[1] = ball_pose(animation_.model);
  frame_.passes[0] = frame_.passes[1] = recent_[1];
  frame_.text = frame_text(animation_.model);
  readouts_ = read_launch(animation_);
  note_launch();
}

void LessonRun::note_launch() {
  take_offs_.push_back(
      {bounces_, readouts_.sim_clock, readouts_.vx, readouts_.r_omega});
}

void LessonRun::step() {
  ModelState& m = animation_.model;
  const ModelState before = m;
  const int phase_before = m.ball_phase;
  advance_ball(m);
  readouts_ = read_step(before, animation_);
  ++steps_;
  ++frame_steps_;
  recent_[0] = recent_[1];
  recent_[1] = ball_pose(m);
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
  steps_ = 0;
  bounces_ = 0;
  last_step_was_impact_ = false;
  take_offs_.clear();
  recent_[0] = recent_[1] = ball_pose(animation_.model);
  frame_steps_ = 0;
  frame_.passes[0] = frame_.passes[1] = recent_[1];
  frame_.text = frame_text(animation_.model);
  readouts_ = read_launch(animation_);
  note_launch();
}

const Frame& LessonRun::end_frame() {
  if (frame_steps_ >= 2) {
    frame_.passes[0] = recent_[0];
    frame_.passes[1] = recent_[1];
  } else if (frame_steps_ == 1) {
    frame_.passes[0] = frame_.passes[1] = recent_[1];
  }
  frame_.text = frame_text(animation_.model);
  frame_steps_ = 0;
  return frame_;
}
