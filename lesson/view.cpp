/*
 * Works out how far the camera must shift to keep the ball near the middle, and which motion
 * belongs to the pose drawn.
 */
#include "lesson/view.h"

#include <algorithm>
#include <cmath>

double follow_ball(double camera_shift, const BallPose& pose) {
  // With a shift of 0, a ball at x = 1.5 gives the range 0.6 to 2.4 and so a shift of 0.6.
  const double x = pose.centre[0];
  return std::clamp(camera_shift, x - follow_margin, x + follow_margin);
}

CameraShift follow_ball_both(CameraShift shift, const BallPose& pose) {
  const double y = pose.centre[1];
  CameraShift out;
  out.along = follow_ball(shift.along, pose);
  out.rise = std::max(0.0, std::clamp(shift.rise, y - follow_margin,
                                      y + follow_margin));
  // An infinite y would push the rise to infinity; the earlier rise is kept instead.
  if (!std::isfinite(out.rise)) out.rise = shift.rise;
  return out;
}

BallMotion drawn_motion(const LessonRun& run) {
  const ModelState& before = run.state_before_last_step();
  const ModelState& now = run.animation().model;
  if (run.steps() > 0 && before.ball_phase == contact_phase &&
      now.ball_phase == contact_phase) {
    // Readouts carries no spring values, so the motion is worked out again.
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
