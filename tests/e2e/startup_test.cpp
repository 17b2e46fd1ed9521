// Start-up as a new user sees it: one window at the origin, the intro after
// the first exposure, the HUD after the second, and no animation until asked.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_fixture.h"

namespace {

constexpr Rect start_up_geometry{0, 0, 750, 750};

using StartUpTest = ProgramTest;

TEST_F(StartUpTest, OpensOneTitledWindowAtTheOrigin) {
  const Rect g = app->geometry();
  EXPECT_EQ(g.x, start_up_geometry.x);
  EXPECT_EQ(g.y, start_up_geometry.y);
  EXPECT_EQ(g.width, start_up_geometry.width);
  EXPECT_EQ(g.height, start_up_geometry.height);
  EXPECT_EQ(app->x().title(app->window()), window_title);
  EXPECT_EQ(app->x().viewable_with_title(window_title).size(), 1u);
  EXPECT_TRUE(app->open_menus().empty()) << "a menu is open at start-up";
}

TEST_F(StartUpTest, IntroAfterFirstExposureThenHudWithTheAnimationStopped) {
  const auto intro = app->wait_for_picture(shows_intro);
  ASSERT_TRUE(intro) << "no intro screen after the window was shown";
  EXPECT_FALSE(shows_hud(*intro));
  // Nothing draws a frame unless the window is exposed.
  EXPECT_TRUE(app->stays_still()) << "frames follow one another unasked";
  EXPECT_TRUE(shows_intro(app->picture()));

  // The first frame drew the ball at its launch point; the second, from an
  // exposure, draws it a step further, still resting there.
  const auto launch = find_ball(*intro);
  ASSERT_TRUE(launch) << "no ball in the first frame";

  app->expose();
  const auto hud_picture = app->wait_for_picture(shows_hud);
  ASSERT_TRUE(hud_picture) << "no HUD after the second exposure";
  EXPECT_FALSE(shows_intro(*hud_picture));
  EXPECT_TRUE(hud.learn_start_up(app->hud_fields(*hud_picture)))
      << "the HUD does not read 100 on every line";
  const auto second = find_ball(*hud_picture);
  ASSERT_TRUE(second);
  EXPECT_LT(distance(*launch, *second), 3.0);

  EXPECT_TRUE(app->stays_still()) << "the animation started on its own";
  EXPECT_TRUE(shows_hud(app->picture()));
}

TEST_F(StartUpTest, EveryExposureOfTheStoppedWindowMovesTheBall) {
  ASSERT_NO_FATAL_FAILURE(reach_hud());
  // The ball moves at every exposure (two steps of the model), and only then.
  for (int exposure = 0; exposure < 3; ++exposure) {
    const Image before = app->picture();
    app->expose();
    EXPECT_TRUE(app->wait_for_change(before)) << "exposure " << exposure;
    EXPECT_TRUE(app->stays_still());
  }
}

// A -geometry from the command line: a position alone moves the window and
// keeps its size, a geometry that is none changes nothing, and a size with a
// position is GLUT's to honour. Each window draws and ends on Escape.
struct GeometryCase {
  const char* name;
  const char* geometry;
  Rect expected;
};
void PrintTo(const GeometryCase& c, std::ostream* os) {
  *os << "-geometry " << c.geometry;
}

class CommandLineGeometryTest
    : public ProgramTest,
      public ::testing::WithParamInterface<GeometryCase> {
 protected:
  void SetUp() override {
    app = std::make_unique<ProgramUnderTest>(
        2100, 1600, std::vector<std::string>{},
        std::vector<std::string>{"-geometry", GetParam().geometry});
  }
};

TEST_P(CommandLineGeometryTest, WindowWhereAndAsLargeAsAsked) {
  const Rect expected = GetParam().expected;
  const Rect g = app->geometry();
  EXPECT_EQ(g.x, expected.x);
  EXPECT_EQ(g.y, expected.y);
  EXPECT_EQ(g.width, expected.width);
  EXPECT_EQ(g.height, expected.height);
  EXPECT_TRUE(app->wait_for_picture(shows_intro)) << "no intro screen";
  app->press(XK_Escape);
  expect_exit_status_zero();
}

INSTANTIATE_TEST_SUITE_P(
    StartUp, CommandLineGeometryTest,
    ::testing::Values(
        GeometryCase{"PositionOnly", "+100+100", {100, 100, 750, 750}},
        GeometryCase{"NotAGeometry", "garbage", {0, 0, 750, 750}},
        GeometryCase{"SizeAndPosition", "300x200+5+5", {5, 5, 300, 200}},
        GeometryCase{"WithEqualsSign", "=750x750+10+10", {10, 10, 750, 750}},
        GeometryCase{"AtTheOrigin", "+0+0", {0, 0, 750, 750}},
        // Negative offsets count from the screen's right and bottom edges.
        GeometryCase{"AtTheFarCorner", "750x750-0-0", {1350, 850, 750, 750}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
