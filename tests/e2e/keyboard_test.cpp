// The keyboard: any key but Escape starts or stops the animation, the first
// press after start-up leaving it stopped; Escape ends the program.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <vector>

#include "tests/e2e/e2e_fixture.h"

namespace {

using KeyboardTest = ProgramTest;

TEST_F(KeyboardTest, FirstKeyLeavesItStoppedSecondStartsItThirdStopsIt) {
  ASSERT_TRUE(app->wait_for_picture(shows_intro));
  struct Press {
    unsigned long keysym;
    bool running_after;
  };
  // Return is the key the intro names; any other character key does the same.
  const std::vector<Press> presses = {
      {XK_Return, false}, {XK_Return, true}, {XK_space, false},
      {XK_a, true},       {XK_1, false},
  };
  for (std::size_t i = 0; i < presses.size(); ++i) {
    app->press(presses[i].keysym);
    if (presses[i].running_after) {
      ASSERT_TRUE(app->keeps_moving())
          << "press " << i + 1 << " did not start it";
    } else {
      ASSERT_TRUE(app->stays_still())
          << "press " << i + 1 << " left it running";
    }
  }
  EXPECT_TRUE(app->running());
}

TEST_F(KeyboardTest, RunningAnimationReachesTheHudWithoutExposures) {
  ASSERT_TRUE(app->wait_for_picture(shows_intro));
  app->press(XK_Return);
  app->press(XK_Return);
  EXPECT_TRUE(app->wait_for_picture(shows_hud)) << "the HUD never showed";
}

// Escape ends the program with status 0 after any number of other keys,
// whether the animation runs or not.
class EscapeTest : public ProgramTest,
                   public ::testing::WithParamInterface<int> {};

TEST_P(EscapeTest, EndsTheProgramWithStatusZero) {
  ASSERT_TRUE(app->wait_for_picture(shows_intro));
  const int keys_before = GetParam();
  for (int i = 0; i < keys_before; ++i) app->press(XK_Return);
  const bool running = keys_before % 2 == 0 && keys_before > 0;
  if (running) {
    ASSERT_TRUE(app->keeps_moving());
  } else {
    ASSERT_TRUE(app->stays_still());
  }
  app->press(XK_Escape);
  expect_exit_status_zero();
}

INSTANTIATE_TEST_SUITE_P(KeysBefore, EscapeTest, ::testing::Values(0, 1, 2, 3),
                         [](const auto& info) {
                           return "After" + std::to_string(info.param) + "Keys";
                         });

}  // namespace
