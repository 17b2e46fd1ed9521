// The speed submenu, chosen by its labels: each entry sets its own flight
// time step, measured from how far the relaunched ball rises over a number
// of exposures of the stopped window (each exposure draws one frame, two
// steps of the model), between two pictures of the window at rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "menus/menu_logic.h"
#include "tests/e2e/e2e_fixture.h"

namespace {

// Through the camera (60 degrees of field of view over the window's 750
// rows, the eye 2.577 from the plane of motion) a scene unit in that plane
// spans this many rows; a model unit of height is 0.01 of a scene unit.
constexpr int window_rows = 750;
const double rows_per_scene_unit =
    0.5 * window_rows / std::tan(std::acos(-1.0) / 6) / 2.577;
const double rows_per_height_unit = 0.01 * rows_per_scene_unit;
// The resting ball's centre lies 0.9 below the middle of the window.
const double launch_row = 0.5 * window_rows - 0.9 * rows_per_scene_unit;
// The floor reaches up to row 136 from the bottom.
constexpr int above_the_floor = 140;

constexpr double launch_vyo = 40.0, gravity = 9.81;

// The ball where it lies over the black background: lit orange, no blue.
struct BallOverBlack {
  double centre_row = 0;  // rows from the bottom, pixel centres at n + 0.5
  int lowest_row = 0;
};

std::optional<BallOverBlack> ball_over_black(const Image& picture) {
  BallOverBlack ball;
  ball.lowest_row = picture.height;
  double rows = 0;
  long pixels = 0;
  for (int y = 0; y < picture.height; ++y) {
    const int row = picture.height - 1 - y;
    for (int x = 0; x < picture.width; ++x) {
      const std::uint32_t p = picture.at(x, y);
      if ((p & 0xFF) != 0 || (p & 0xFF0000) == 0) continue;
      rows += row + 0.5;
      ++pixels;
      ball.lowest_row = std::min(ball.lowest_row, row);
    }
  }
  if (pixels < 500) return std::nullopt;
  ball.centre_row = rows / static_cast<double>(pixels);
  return ball;
}

struct Speed {
  const char* label;
  double flight_dt;
};

void PrintTo(const Speed& speed, std::ostream* out) { *out << speed.label; }

class SpeedTest : public ProgramTest,
                  public ::testing::WithParamInterface<Speed> {
 protected:
  // Exposes the stopped window once and waits for its frame, which then
  // is `shown`.
  void expose_and_wait() {
    app->expose();
    std::optional<Image> next = app->wait_for_picture(
        [this](const Image& now) { return now != shown; });
    ASSERT_TRUE(next) << "an exposure drew nothing";
    shown = std::move(*next);
  }
  Image shown;
};

TEST_P(SpeedTest, EntrySetsItsFlightTimeStep) {
  const Speed speed = GetParam();
  ASSERT_TRUE(app->wait_for_picture(shows_intro));
  app->choose({speed_menu_label, speed.label});
  shown = app->picture();

  // Up from the floor until the ball lies wholly over the background.
  std::optional<BallOverBlack> start = ball_over_black(shown);
  for (int exposure = 0;
       exposure < 400 && !(start && start->lowest_row >= above_the_floor);
       ++exposure) {
    ASSERT_NO_FATAL_FAILURE(expose_and_wait());
    start = ball_over_black(shown);
  }
  ASSERT_TRUE(start && start->lowest_row >= above_the_floor)
      << "the ball never rose clear of the floor";
  // A frame that closing the menu brought may come late on a busy machine:
  // the first picture is taken once the window has been still for a while,
  // and from then on only exposures draw.
  ASSERT_TRUE(app->stays_still(milliseconds{300}));
  shown = app->picture();
  start = ball_over_black(shown);
  ASSERT_TRUE(start && start->lowest_row >= above_the_floor);

  // 60 steps of the model: a frame too many or too few would change the
  // measured step by a thirtieth, well inside the tolerance below.
  constexpr int exposures = 30;
  for (int exposure = 0; exposure < exposures; ++exposure) {
    ASSERT_NO_FATAL_FAILURE(expose_and_wait());
  }
  ASSERT_TRUE(app->stays_still(milliseconds{300}));
  const std::optional<BallOverBlack> end = ball_over_black(app->picture());
  ASSERT_TRUE(end);
  ASSERT_GE(end->lowest_row, above_the_floor);

  // Heights in model units: from the launch to the first picture, and the
  // rise over the 60 steps. The flight y = vyo t - g t^2 / 2 gives the time
  // of the first picture, and then the time step.
  const double height = (start->centre_row - launch_row) / rows_per_height_unit;
  const double rise =
      (end->centre_row - start->centre_row) / rows_per_height_unit;
  const double t =
      (launch_vyo - std::sqrt(launch_vyo * launch_vyo - 2 * gravity * height)) /
      gravity;
  const double v = launch_vyo - gravity * t;
  const double elapsed = (v - std::sqrt(v * v - 2 * gravity * rise)) / gravity;
  const double flight_dt = elapsed / (2 * exposures);
  // Neighbouring presets differ by a quarter at least.
  EXPECT_NEAR(flight_dt / speed.flight_dt, 1.0, 0.1)
      << "measured flight step " << flight_dt << " for \"" << speed.label
      << "\" (ball " << height << " units up, rising " << rise << ")";
}

// The presets, as multiples of the demo speed's 0.0035.
INSTANTIATE_TEST_SUITE_P(
    Entries, SpeedTest,
    ::testing::Values(Speed{"slower", 0.00175}, Speed{"slow", 0.0028},
                      Speed{"demo speed", 0.0035}, Speed{"fast", 0.00525},
                      Speed{"faster", 0.0105}, Speed{"fastest", 0.0175},
                      Speed{"super fastest", 0.035}),
    [](const ::testing::TestParamInfo<Speed>& info) {
      std::string name;
      for (const char* p = info.param.label; *p != '\0'; ++p) {
        if (*p != ' ') name += *p;
      }
      return name;
    });

}  // namespace
