#include "lesson/view.h"

BallMotion drawn_motion(const LessonRun& run) {
  const ModelState& before = run.state_before_last_step();
  const ModelState& now = run.animation().model;
  if (run.steps() > 0 && before.ball_phase == contact_phase &&
      now.ball_phase == contact_phase) {
    return step_motion(before, now);
  }
  const Readouts& r = run.readouts();
  BallMotion motion{};
  motion.vx = r.vx;
  motion.vy = r.vy;
  motion.omega = r.omega;
  motion.height = r.height;
  motion.in_contact = false;
  return motion;
}
