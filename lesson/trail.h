// The ball's path since the last relaunch, as the page's trail draws it
// (draw/overlay.h). No drawing.
#pragma once

#include <cstddef>
#include <vector>

#include "draw/frame.h"

// The ball's centre in scene coordinates since the last relaunch, a point
// whenever it has moved by min_spacing; past max_points every other point
// is dropped, so that the whole path stays.
class Trail {
 public:
  static constexpr double min_spacing = 0.002;  // scene units: half a pixel
  static constexpr std::size_t max_points = 16384;
  void clear() { points_.clear(); }
  void add(const BallPose& pose);
  // x, y pairs.
  const std::vector<double>& points() const { return points_; }
  std::size_t size() const { return points_.size() / 2; }

 private:
  std::vector<double> points_;
};
