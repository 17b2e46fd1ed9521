#include "lesson/view.h"

#include <algorithm>

double follow_ball(double camera_shift, const BallPose& pose) {
  const double x = pose.centre[0];
  return std::clamp(camera_shift, x - follow_margin, x + follow_margin);
}
