/*
 * Decides how many model steps one frame takes, from a fixed rate or from a target clock that
 * follows wall time. Both paths step through take_step, whose false result ends the frame at an
 * impact.
 */
#include "lesson/pace.h"

#include <algorithm>

void Pacer::set_rate(int steps, int frames) {
  steps_ = std::max(1, steps);
  frames_ = std::max(1, frames);
  frame_index_ = 0;
}

void Pacer::set_real_time(bool on) {
  real_time_ = on;
  // Makes the next real-time frame take its target from the model's present clock, dropping any
  // older target.
  clock_set_ = false;
}

bool Pacer::take_step(LessonRun& run, Outcome& outcome) {
  run.step();
  ++outcome.steps;
  if (pause_at_bounce_ && run.last_step_was_impact()) {
    outcome.stopped_at_bounce = true;
    return false;
  }
  return true;
}

Pacer::Outcome Pacer::run_frame(LessonRun& run, double wall_seconds) {
  Outcome outcome{0, false};
  if (real_time_) {
    const ModelState& m = run.animation().model;
    const double clock = m.sim_clock;
    // Steps taken by hand meanwhile do not have to be waited for.
    target_clock_ = clock_set_ ? std::max(target_clock_, clock) : clock;
    clock_set_ = true;
    if (wall_seconds > 0) target_clock_ += std::min(wall_seconds, max_wall_seconds);
    while (outcome.steps < max_steps_per_frame) {
      if (m.ball_phase != contact_phase &&
          static_cast<double>(m.sim_clock) +
                  static_cast<double>(m.flight_dt) >
              target_clock_) {
        break;
      }
      // After a stop at an impact the target is kept, so the next frame takes up what was left.
      if (!take_step(run, outcome)) break;
    }
    return outcome;
  }
  // With 1 step every 20 frames, index 0 steps and indices 1 to 19 return without a step.
  const bool steps_now = frame_index_ % frames_ == 0;
  frame_index_ = (frame_index_ + 1) % frames_;
  if (!steps_now) return outcome;
  for (int i = 0; i < steps_; ++i) {
    if (!take_step(run, outcome)) break;
  }
  return outcome;
}
