#include "lesson/trail.h"

#include <cmath>
#include <utility>

void Trail::add(const BallPose& pose) {
  const double x = pose.centre[0];
  const double y = pose.centre[1];
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  if (!points_.empty()) {
    const double dx = x - points_[points_.size() - 2];
    const double dy = y - points_[points_.size() - 1];
    // The square of the distance, good to a few parts in 1e16, decides
    // alone where it is clearly nearer or farther than min_spacing; only
    // the rare rest asks hypot, whose answer it must give.
    const double squared = dx * dx + dy * dy;
    constexpr double spacing_squared = min_spacing * min_spacing;
    if (squared < spacing_squared * (1 - 1e-9)) return;
    if (squared <= spacing_squared * (1 + 1e-9) && std::hypot(dx, dy) < min_spacing) return;
  }
  if (size() >= max_points) {
    // Every other point, the first and the last kept.
    std::vector<double> kept;
    kept.reserve(points_.size() / 2 + 4);
    const std::size_t n = size();
    for (std::size_t i = 0; i < n; ++i) {
      if (i % 2 != 0 && i + 1 != n) continue;
      kept.push_back(points_[2 * i]);
      kept.push_back(points_[2 * i + 1]);
    }
    points_ = std::move(kept);
  }
  points_.push_back(x);
  points_.push_back(y);
}
