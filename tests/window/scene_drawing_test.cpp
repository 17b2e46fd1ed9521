// The floor and the ball, drawn by the real frame, read back from the X
// server and compared with where the camera puts them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <ostream>
#include <string>

#include "app/glut/frame.h"
#include "menus/menu_logic.h"
#include "model/ball_model.h"
#include "tests/window/picture.h"
#include "tests/window/window_harness.h"

namespace window_test {
namespace {

// Far enough to the right that the ball is off the window.
constexpr float off_screen_ball_x = 40.0f;
constexpr int radius_param = 4;

using SceneDrawing = WindowTest;

TEST_F(SceneDrawing, FloorStripAndPlateLieWhereTheCameraPutsThem) {
  const Image image = frame_and_capture();
  ASSERT_EQ(image.width, start_width);
  expect_floor_where_the_camera_puts_it(image);

  // The same in figures, from the picture itself: the strip is a band of
  // ten rows across the whole window at the height where the resting ball
  // touches the floor; the plate a trapezoid from the whole bottom edge up
  // to row 136, where it spans less than two thirds of the width.
  for (int x : {0, 60, 690, image.width - 1}) {  // beside the plate
    for (int y = 110; y <= 140; ++y) {
      EXPECT_EQ(is_floor(image.at(x, y)), y >= 118 && y <= 127)
          << "column " << x << " row " << y;
    }
  }
  const auto floor_span = [&image](int y) {
    Span span{image.width, -1};
    for (int x = 0; x < image.width; ++x) {
      if (is_floor(image.at(x, y))) {
        span.first = std::min(span.first, x);
        span.last = std::max(span.last, x);
      }
    }
    return span;
  };
  // The slanted sides round either way: a pixel.
  EXPECT_NEAR(floor_span(0).first, 0, 1);
  EXPECT_NEAR(floor_span(0).last, 749, 1);
  EXPECT_NEAR(floor_span(136).first, 136, 1);
  EXPECT_NEAR(floor_span(136).last, 612, 1);
  EXPECT_EQ(floor_span(137).last, -1);
}

// The floor is white, lit by the positional light at (0.5, 0.75, 1.5): 0.2
// of ambient light plus the cosine between the floor's upward normal and
// the direction to the light, per vertex, interpolated in between.
double floor_lit_at(double x, double z) {
  constexpr double light[3] = {0.5, 0.75, 1.5};
  constexpr double global_ambient = 0.2;
  const double dx = light[0] - x, dy = light[1] - floor_y, dz = light[2] - z;
  return global_ambient + dy / std::sqrt(dx * dx + dy * dy + dz * dz);
}

TEST_F(SceneDrawing, FloorIsLitByTheLightAboveAndRightOfTheCamera) {
  animation.model.phase_start_x = off_screen_ball_x;
  const Image image = frame_and_capture();
  // The plate's far corners are vertices.
  struct Corner {
    double x;
    int inward;  // step from the corner's pixel into the plate
  };
  for (const Corner corner :
       {Corner{-plate_half_width, +1}, Corner{plate_half_width, -2}}) {
    const double lit = floor_lit_at(corner.x, plate_far_z);
    const Point p = project(corner.x, floor_y, plate_far_z, 750, 750);
    const Rgb c = image.at(static_cast<int>(p.x) + corner.inward,
                           static_cast<int>(p.y) - 2);
    ASSERT_TRUE(is_floor(c)) << "corner at x " << corner.x;
    // The colour is interpolated between vertices a few pixels away, and
    // rounded to eight bits: two steps of 255 either way.
    EXPECT_NEAR(c.r, lit * 255.0, 2.0) << "corner at x " << corner.x;
  }

  // The strip's corners lie off the window at x = -2 and 2; between them
  // its light goes over from their (near and far alike) lighting to the
  // other's, darker on the left, away from the light. Every strip pixel
  // beside the plate shows it.
  const double left = (floor_lit_at(-strip_half_width, strip_near_z) +
                       floor_lit_at(-strip_half_width, strip_far_z)) /
                      2;
  const double right = (floor_lit_at(strip_half_width, strip_near_z) +
                        floor_lit_at(strip_half_width, strip_far_z)) /
                       2;
  int strip_pixels = 0, wrongly_lit = 0;
  std::string first_wrong;
  for (int y = 0; y < image.height; ++y) {
    const Span strip = strip_span(y, image.width, image.height);
    const Span plate = plate_span(y, image.width, image.height);
    const double depth = eye_z - floor_z_at_row(y, image.height);
    for (int x = std::max(strip.first, 0);
         x <= std::min(strip.last, image.width - 1); ++x) {
      if (x >= plate.first - 2 && x <= plate.last + 2) continue;
      const double scene_x =
          ((x + 0.5) / (0.5 * image.width) - 1.0) * depth / focal_factor();
      const double lit = left + (right - left) * (scene_x + strip_half_width) /
                                    (2 * strip_half_width);
      const Rgb c = image.at(x, y);
      ++strip_pixels;
      if (!is_floor(c) || std::abs(c.r - lit * 255.0) > 2.5) {
        if (++wrongly_lit <= 3) {
          first_wrong += " (" + std::to_string(x) + "," + std::to_string(y) +
                         ") " + std::to_string(c.r) + " for " +
                         std::to_string(lit * 255.0);
        }
      }
    }
  }
  EXPECT_GT(strip_pixels, 2000);
  EXPECT_EQ(wrongly_lit, 0) << "first:" << first_wrong;
}

struct BallCase {
  const char* name;
  std::function<void()> prepare;
  // Where the first of the frame's two ball steps draws the ball, in scene
  // units; the second step draws it one step further on.
  double centre_x, centre_y, drawn_radius;
};

const BallCase ball_cases[] = {
    {"launch point", [] {}, -0.4, -0.9, reference_drawn_radius},
    // The ball four model units along the floor: the middle of the window.
    {"four units along", [] { animation.model.phase_start_x = 4.0f; }, 0.0,
     -0.9, reference_drawn_radius},
    {"radius doubled through the menu",
     [] { choose_param_entry(radius_param, 6); }, -0.4, -0.8,
     2 * reference_drawn_radius},
    // One second into the flight, with the clock held so that both steps
    // draw the same pose: one model unit along, 35.095 up.
    {"high in its flight",
     [] {
       animation.model.flight_time = 1.0f;
       animation.model.flight_dt = 0.0f;
     },
     -0.3, -0.54905, reference_drawn_radius},
};

void PrintTo(const BallCase& c, std::ostream* out) { *out << c.name; }

class BallPlacement : public WindowTest,
                      public ::testing::WithParamInterface<BallCase> {};

TEST_P(BallPlacement, BallCoversThePixelsWhereTheCameraPutsItsSphere) {
  const BallCase& c = GetParam();
  c.prepare();
  const Image image = frame_and_capture();
  const double radius =
      static_cast<double>(animation.model.current_params.radius);
  const BallPose second{animation.model.ball_x, animation.model.ball_y, radius};
  Box expected = projected_sphere(c.centre_x, c.centre_y, c.drawn_radius,
                                  image.width, image.height);
  expected.add(projected_ball(second, image.width, image.height));

  const Box drawn = pixels_where(image, is_ball);
  ASSERT_FALSE(drawn.empty());
  // The drawn sphere is a polyhedron of 15 slices and stacks inside the true
  // sphere, up to 2.2% of the radius short of it (a pixel at the doubled
  // radius); rounding of its edges adds up to another pixel.
  constexpr int tolerance = 2;
  EXPECT_NEAR(drawn.left, expected.left, tolerance);
  EXPECT_NEAR(drawn.right, expected.right, tolerance);
  EXPECT_NEAR(drawn.bottom, expected.bottom, tolerance);
  EXPECT_NEAR(drawn.top, expected.top, tolerance);

  const Point centre =
      project(c.centre_x, c.centre_y, 0.0, image.width, image.height);
  EXPECT_NEAR((drawn.left + drawn.right + 1) / 2.0, centre.x, tolerance);
  std::printf("%s: centre (%.1f, %.1f), radius %.1f pixels\n", c.name,
              (drawn.left + drawn.right + 1) / 2.0,
              (drawn.bottom + drawn.top + 1) / 2.0,
              (drawn.top - drawn.bottom + 1) / 2.0);
}

INSTANTIATE_TEST_SUITE_P(Poses, BallPlacement, ::testing::ValuesIn(ball_cases),
                         case_name<BallCase>);

// The ball is orange, half transparent (alpha 0.5) and drawn in two passes,
// its far side first and its near side over it: whatever lies behind shows
// through both at a quarter of its brightness.
TEST_F(SceneDrawing, BallIsHalfTransparentWithItsFarSideUnderItsNearSide) {
  const Image with_ball = frame_and_capture();
  reset_program();
  animation.model.phase_start_x = off_screen_ball_x;
  const Image behind = frame_and_capture();
  ASSERT_TRUE(pixels_where(behind, is_ball).empty());

  // Inside the ball's outline by a margin: the two passes draw the ball a
  // third of a pixel apart, so its rim may be covered by one side only.
  const Point centre = project(launch_centre_x, launch_centre_y, 0.0, 750, 750);
  const double inner_radius =
      reference_drawn_radius * 750 / 2 * focal_factor() / eye_z - 3.0;

  int over_floor = 0, floor_at_a_quarter = 0, floor_above_a_quarter = 0;
  int over_black = 0, blue_over_black = 0;
  int unsaturated = 0, green_not_half_of_red = 0, green_below_half_of_red = 0;
  std::map<int, int> red_over_black;
  for (int y = 0; y < with_ball.height; ++y) {
    for (int x = 0; x < with_ball.width; ++x) {
      if (std::hypot(x + 0.5 - centre.x, y + 0.5 - centre.y) > inner_radius) {
        continue;
      }
      const Rgb seen = with_ball.at(x, y);
      const Rgb back = behind.at(x, y);
      ASSERT_TRUE(is_ball(seen)) << x << "," << y;
      if (is_floor(back)) {
        // Only the floor has blue; each pass rounds to eight bits.
        ++over_floor;
        const double quarter = back.b / 4.0;
        if (std::abs(seen.b - quarter) <= 1.0) ++floor_at_a_quarter;
        if (seen.b > quarter + 1.0) ++floor_above_a_quarter;
      } else {
        ASSERT_TRUE(is_background(back)) << x << "," << y;
        ++over_black;
        if (seen.b != 0) ++blue_over_black;
        ++red_over_black[seen.r];
        // Green is half of red in the ball's colour, and stays so through
        // lighting and blending wherever neither side's red saturates; where
        // the near side's does, green is more than half. Two passes round.
        const int twice_green_less_red = 2 * seen.g - seen.r;
        if (twice_green_less_red < -3) ++green_below_half_of_red;
        if (seen.r <= 120) {
          ++unsaturated;
          if (std::abs(twice_green_less_red) > 3) ++green_not_half_of_red;
        }
      }
    }
  }
  ASSERT_GT(over_floor, 100);
  ASSERT_GT(over_black, 500);
  // The wire-frame's lines dim the floor further where they cross it; most
  // of the ball is clear of them, and a good part is not.
  EXPECT_EQ(floor_above_a_quarter, 0);
  EXPECT_GT(floor_at_a_quarter, over_floor / 2);
  EXPECT_GT(over_floor - floor_at_a_quarter, over_floor / 10);
  EXPECT_EQ(blue_over_black, 0);
  ASSERT_GT(unsaturated, 200);
  EXPECT_EQ(green_not_half_of_red, 0);
  EXPECT_EQ(green_below_half_of_red, 0);

  // Where the near side faces the light closely its red saturates at 1: half
  // of it over a quarter of the far side, which faces away from the light and
  // shows only its ambient 0.2. That is the ball's commonest red over black:
  // (0.5 + 0.25 * 0.2) * 255, one step either way from rounding between the
  // passes. An opaque ball would show 255 there, a near side alone 128.
  int commonest_red = 0, commonest_count = 0;
  for (const auto& [red, count] : red_over_black) {
    if (count > commonest_count) {
      commonest_red = red;
      commonest_count = count;
    }
  }
  EXPECT_NEAR(commonest_red, (0.5 + 0.25 * 0.2) * 255, 1.0);
}

}  // namespace
}  // namespace window_test
