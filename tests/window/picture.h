// What the picture should look like, worked out independently of the drawing
// code: the camera's projection of scene points into window pixels, and the
// colours that tell text, ball, floor and background apart.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "tests/window/window_harness.h"

namespace window_test {

// The camera: 60 degrees of vertical field of view at a fixed aspect of 1,
// the eye on the z axis looking toward negative z with y up.
constexpr double field_of_view_degrees = 60.0;
constexpr double eye_z = 2.577;
constexpr double floor_y = -1.0;  // the floor plane

// The ball: model units to scene units.
constexpr double scene_scale = 13.333333;  // radius to drawn radius
constexpr double x_scale = 0.1;
constexpr double y_scale = 0.01;
constexpr double launch_x = -0.4;
// The reference ball at the launch point, in scene units.
constexpr double launch_centre_x = -0.4, launch_centre_y = -0.9;
constexpr double reference_drawn_radius = 0.1;

struct Point {
  double x, y;  // window coordinates, continuous, lower-left origin
};

inline double focal_factor() {
  const double pi = std::acos(-1.0);
  return 1.0 / std::tan(field_of_view_degrees / 2.0 * pi / 180.0);
}

// Where the camera puts a scene point in a window of the given size.
inline Point project(double x, double y, double z, int width, int height) {
  const double depth = eye_z - z;
  const double x_ndc = focal_factor() * x / depth;  // aspect 1, always
  const double y_ndc = focal_factor() * y / depth;
  return {(x_ndc + 1.0) * 0.5 * width, (y_ndc + 1.0) * 0.5 * height};
}

// The depth z at which the floor shows at window height y (pixel centre).
inline double floor_z_at_row(int row, int height) {
  const double y_ndc = (row + 0.5) / (0.5 * height) - 1.0;
  return eye_z - focal_factor() * floor_y / y_ndc;
}

// A pixel is lit when its centre lies inside: the first pixel of a span that
// starts at edge e, and the last of one that ends at edge e.
inline int first_pixel_after(double e) {
  return static_cast<int>(std::ceil(e - 0.5));
}
inline int last_pixel_before(double e) {
  return static_cast<int>(std::ceil(e - 0.5)) - 1;
}

struct Box {  // inclusive pixel ranges
  int left = std::numeric_limits<int>::max();
  int right = std::numeric_limits<int>::min();
  int bottom = std::numeric_limits<int>::max();
  int top = std::numeric_limits<int>::min();
  bool empty() const { return left > right; }
  bool contains(int x, int y) const {
    return x >= left && x <= right && y >= bottom && y <= top;
  }
  void add(int x, int y) {
    left = std::min(left, x);
    right = std::max(right, x);
    bottom = std::min(bottom, y);
    top = std::max(top, y);
  }
  void add(const Box& o) {
    if (o.empty()) return;
    add(o.left, o.bottom);
    add(o.right, o.top);
  }
};

// The pixels that a sphere of the given centre and radius covers, from the
// projection of points all over its surface.
inline Box projected_sphere(double cx, double cy, double radius, int width,
                            int height) {
  const double pi = std::acos(-1.0);
  double min_x = 1e9, max_x = -1e9, min_y = 1e9, max_y = -1e9;
  constexpr int steps = 720;
  for (int i = 0; i <= steps / 2; ++i) {
    const double polar = pi * i / (steps / 2);
    for (int j = 0; j < steps; ++j) {
      const double azimuth = 2.0 * pi * j / steps;
      const Point p = project(cx + radius * std::sin(polar) * std::cos(azimuth),
                              cy + radius * std::sin(polar) * std::sin(azimuth),
                              radius * std::cos(polar), width, height);
      min_x = std::min(min_x, p.x);
      max_x = std::max(max_x, p.x);
      min_y = std::min(min_y, p.y);
      max_y = std::max(max_y, p.y);
    }
  }
  Box box;
  box.add(first_pixel_after(min_x), first_pixel_after(min_y));
  box.add(last_pixel_before(max_x), last_pixel_before(max_y));
  return box;
}

// The ball as the model's pose and radius place it in the scene.
struct BallPose {
  double ball_x, ball_y, radius;  // model units
  double centre_x() const { return ball_x * x_scale + launch_x; }
  double centre_y() const {
    return ball_y * y_scale + radius * scene_scale + floor_y;
  }
  double drawn_radius() const { return radius * scene_scale; }
};

inline Box projected_ball(const BallPose& pose, int width, int height) {
  return projected_sphere(pose.centre_x(), pose.centre_y(), pose.drawn_radius(),
                          width, height);
}

// The overlay's colour, exactly: no lit or blended pixel can match it.
constexpr Rgb text_colour{128, 0, 255};

inline bool is_text(const Rgb& c) { return c == text_colour; }
inline bool is_background(const Rgb& c) { return c == Rgb{0, 0, 0}; }
// The floor is white under a white light: grey, all channels equal.
inline bool is_floor(const Rgb& c) {
  return c.r == c.g && c.g == c.b && c.r > 0;
}
// The ball is orange: its own light has no blue, so it reddens whatever it
// covers by far more than this margin.
constexpr int ball_red_margin = 20;
inline bool is_ball(const Rgb& c) {
  return c.r > c.g && c.r >= c.b + ball_red_margin;
}

template <class Predicate>
Box pixels_where(const Image& image, Predicate predicate) {
  Box box;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (predicate(image.at(x, y))) box.add(x, y);
    }
  }
  return box;
}

// The floor's two quads in the plane y = -1.
constexpr double strip_half_width = 2.0, strip_near_z = 0.05,
                 strip_far_z = -0.05;
constexpr double plate_half_width = 1.0, plate_near_z = 1.0,
                 plate_far_z = -0.15;

// The pixels of row y that a quad of the floor plane, spanning the given
// half width between two depths, covers; empty if the row misses it.
struct Span {
  int first = 1, last = 0;
  bool contains(int x) const { return x >= first && x <= last; }
};

inline Span floor_quad_span(int y, int width, int height, double half_width,
                            double near_z, double far_z) {
  const double y_near = project(0, floor_y, near_z, width, height).y;
  const double y_far = project(0, floor_y, far_z, width, height).y;
  if (y < first_pixel_after(y_near) || y > last_pixel_before(y_far)) return {};
  const double z = floor_z_at_row(y, height);
  return {first_pixel_after(project(-half_width, floor_y, z, width, height).x),
          last_pixel_before(project(half_width, floor_y, z, width, height).x)};
}

inline Span strip_span(int y, int width, int height) {
  return floor_quad_span(y, width, height, strip_half_width, strip_near_z,
                         strip_far_z);
}
inline Span plate_span(int y, int width, int height) {
  return floor_quad_span(y, width, height, plate_half_width, plate_near_z,
                         plate_far_z);
}

// Compares every pixel that neither the text nor the ball covers with where
// the camera puts the strip and the plate. The plate's sides are slanted:
// their pixels may round either way, so a pixel next to them may be either.
inline void expect_floor_where_the_camera_puts_it(const Image& image) {
  int mismatches = 0;
  std::string first_mismatches;
  for (int y = 0; y < image.height; ++y) {
    const Span strip = strip_span(y, image.width, image.height);
    const Span plate = plate_span(y, image.width, image.height);
    for (int x = 0; x < image.width; ++x) {
      const Rgb c = image.at(x, y);
      if (is_text(c) || is_ball(c)) continue;
      const bool on_plate_side =
          plate.first <= plate.last &&
          (std::abs(x - plate.first) <= 1 || std::abs(x - plate.last) <= 1);
      if (on_plate_side && !strip.contains(x)) continue;
      const bool expected = strip.contains(x) || plate.contains(x);
      if (is_floor(c) != expected) {
        if (++mismatches <= 5) {
          first_mismatches +=
              " (" + std::to_string(x) + "," + std::to_string(y) + ")";
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0) << "pixels where floor and background disagree "
                              "with the camera, first:"
                           << first_mismatches;
}

}  // namespace window_test
