/*
 * Clamps the camera's old shift to a band around the ball's centre, so it moves no farther than
 * needed.
 */
#include "draw/follow.h"

#include <algorithm>
#include <cmath>

double follow_ball(double camera_shift, const BallPose& pose) {
  const double x = pose.centre[0];
  return std::clamp(camera_shift, x - follow_margin, x + follow_margin);
}

CameraShift follow_ball_both(CameraShift shift, const BallPose& pose) {
  const double y = pose.centre[1];
  CameraShift out;
  out.along = follow_ball(shift.along, pose);
  // A centre at y = 2 lifts a rise of 0 to 1.1.
  out.rise = std::max(0.0, std::clamp(shift.rise, y - follow_margin,
                                      y + follow_margin));
  // A ball at infinite height would carry the rise to infinity, so the old one stays.
  if (!std::isfinite(out.rise)) out.rise = shift.rise;
  return out;
}
