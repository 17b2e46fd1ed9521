// The ball seen close up: its radius tripled through the menu and its pose
// held in the middle of the window, so that the meshes show. The wire-frame
// sphere's polar axis points at the camera: its ten slices show as ten
// spokes around the pole, which turn counter-clockwise with the ball's
// angle, and the solid sphere's fifteen slices give its outline fifteen
// corners.
#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "app/glut/frame.h"
#include "model/ball_model.h"
#include "tests/window/picture.h"
#include "tests/window/window_harness.h"

namespace window_test {
namespace {

constexpr int radius_param = 4;
constexpr int radius_tripled = 7;  // "increase  200%"

const double pi = std::acos(-1.0);

// The ball's centre and the pole toward the camera project to the same
// pixel in the middle of the window.
struct CloseUp {
  Image image;
  Point centre;
  double radius;  // pixels
};

// One frame of the tripled ball held at the window's middle, turned by
// `angle` degrees.
CloseUp close_up(float angle) {
  choose_param_entry(radius_param, radius_tripled);
  run_frame();  // the relaunch
  ModelState& m = animation.model;
  // A flight time of 1 and no time step: both of the frame's steps show
  // x = vxo + phase_start_x = 4, y = vyo - gravity / 2 = 70, and an angle
  // of vthetao.
  m.flight_dt = 0.0f;
  m.flight_time = 1.0f;
  m.phase_start_x = 3.0f;
  m.current_params.vyo = 70.0f + m.current_params.gravity * 0.5f;
  m.current_params.vthetao = angle;
  CloseUp shot;
  shot.image = frame_and_capture();
  EXPECT_EQ(m.ball_angle, angle);
  const BallPose pose{m.ball_x, m.ball_y, m.current_params.radius};
  shot.centre = project(pose.centre_x(), pose.centre_y(), 0.0, shot.image.width,
                        shot.image.height);
  shot.radius =
      pose.drawn_radius() * 0.5 * shot.image.height * focal_factor() / eye_z;
  return shot;
}

// The green channel of the pixels between two distances from the centre,
// with their directions.
struct Ring {
  std::vector<double> theta, green;
};

Ring ring_of(const CloseUp& shot, double inner, double outer) {
  Ring ring;
  const int top = static_cast<int>(shot.centre.y + outer) + 1;
  const int right = static_cast<int>(shot.centre.x + outer) + 1;
  for (int y = static_cast<int>(shot.centre.y - outer); y <= top; ++y) {
    for (int x = static_cast<int>(shot.centre.x - outer); x <= right; ++x) {
      const double dx = x + 0.5 - shot.centre.x, dy = y + 0.5 - shot.centre.y;
      const double r = std::hypot(dx, dy);
      if (r < inner || r > outer) continue;
      ring.theta.push_back(std::atan2(dy, dx));
      ring.green.push_back(shot.image.at(x, y).g);
    }
  }
  return ring;
}

// The k-th angular harmonic, per pixel: the pattern cos(k (theta - phase))
// gives half its amplitude at the argument -k phase.
std::complex<double> harmonic(const Ring& ring, int k) {
  std::complex<double> sum = 0;
  for (std::size_t i = 0; i < ring.theta.size(); ++i) {
    sum += ring.green[i] * std::polar(1.0, -k * ring.theta[i]);
  }
  return sum / static_cast<double>(ring.theta.size());
}

// Between the pole and the first ring of the wire frame (a fifth of a
// radius and more out), the spokes are the only lines.
Ring spokes_ring(const CloseUp& shot) {
  return ring_of(shot, 0.08 * shot.radius, 0.26 * shot.radius);
}

// The harmonic of the strongest angular pattern that repeats 2 to 19 times
// around the pole (the lighting varies once around it).
int strongest_pattern(const Ring& ring, double* ratio_to_next) {
  std::vector<std::pair<double, int>> strengths;
  for (int k = 2; k < 20; ++k) {
    strengths.emplace_back(std::abs(harmonic(ring, k)), k);
  }
  std::sort(strengths.rbegin(), strengths.rend());
  *ratio_to_next = strengths[0].first / strengths[1].first;
  return strengths[0].second;
}

using BallMesh = WindowTest;

TEST_F(BallMesh, WireFrameHasTenSlicesThatTurnCounterClockwiseWithTheAngle) {
  const Ring upright = spokes_ring(close_up(0.0f));
  double ratio = 0;
  EXPECT_EQ(strongest_pattern(upright, &ratio), 10)
      << "the pattern around the pole repeats this often";
  EXPECT_GT(ratio, 2.0) << "the ten spokes stand out from other patterns";

  // Turned by 9 degrees, a quarter of the 36 between spokes: the spokes'
  // pattern moves by as much, counter-clockwise on the window (from x
  // toward y, which points up).
  reset_program();
  constexpr float turn = 9.0f;
  const Ring turned = spokes_ring(close_up(turn));
  EXPECT_EQ(strongest_pattern(turned, &ratio), 10);
  const double before = -std::arg(harmonic(upright, 10)) / 10;
  const double after = -std::arg(harmonic(turned, 10)) / 10;
  // The pattern repeats every 36 degrees: the turn modulo 36, within
  // (-18, 18].
  double moved = (after - before) * 180 / pi;
  moved -= 36 * std::round(moved / 36);
  EXPECT_NEAR(moved, turn, 1.5) << "degrees counter-clockwise";
}

// The outline: for each direction from the centre, the distance to the
// last ball pixel. The solid sphere's silhouette is a polygon of fifteen
// corners; the wire frame's equator, a polygon of ten, reaches past it only
// at its own corners.
TEST_F(BallMesh, OutlineHasTheFifteenCornersOfTheSolidSphere) {
  const CloseUp shot = close_up(0.0f);
  constexpr int directions = 720;
  std::vector<double> outline(directions);
  for (int i = 0; i < directions; ++i) {
    const double theta = 2 * pi * i / directions;
    for (double r = 0.7 * shot.radius; r < 1.2 * shot.radius; r += 0.25) {
      const int x = static_cast<int>(shot.centre.x + r * std::cos(theta));
      const int y = static_cast<int>(shot.centre.y + r * std::sin(theta));
      if (!is_background(shot.image.at(x, y))) outline[i] = r;
    }
    ASSERT_GT(outline[i], 0.9 * shot.radius) << "direction " << i;
  }
  std::vector<std::pair<double, int>> strengths;
  for (int k = 5; k <= 40; ++k) {
    std::complex<double> sum = 0;
    for (int i = 0; i < directions; ++i) {
      sum += outline[i] * std::polar(1.0, -2 * pi * k * i / directions);
    }
    strengths.emplace_back(std::abs(sum) / directions, k);
  }
  std::sort(strengths.rbegin(), strengths.rend());
  EXPECT_EQ(strengths[0].second, 15)
      << "the outline's strongest pattern repeats " << strengths[0].second
      << " times";
  EXPECT_GT(strengths[0].first, 1.4 * strengths[1].first)
      << "next strongest: " << strengths[1].second << " times";
}

}  // namespace
}  // namespace window_test
