// Closing the window the way a window manager asks for it ends the program
// with status 0, running or not; a window that another client destroys
// under the running animation ends it with status 1.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "tests/e2e/e2e_fixture.h"

namespace {

class WindowCloseTest : public ProgramTest,
                        public ::testing::WithParamInterface<bool> {};

TEST_P(WindowCloseTest, DeleteWindowRequestEndsWithStatusZero) {
  ASSERT_TRUE(app->wait_for_picture(shows_intro));
  const bool running = GetParam();
  if (running) {
    app->press(XK_Return);
    app->press(XK_Return);
    ASSERT_TRUE(app->keeps_moving());
  }
  app->x().request_close(app->window());
  expect_exit_status_zero();
  EXPECT_TRUE(
      poll_until([&] { return !app->x().exists(app->window()); }, exit_limit))
      << "the window outlived the program";
}

using WindowDestroyedTest = ProgramTest;

TEST_F(WindowDestroyedTest, WhileRunningEndsWithStatusOne) {
  ASSERT_TRUE(app->wait_for_picture(shows_intro));
  app->press(XK_Return);
  app->press(XK_Return);
  ASSERT_TRUE(app->keeps_moving());
  // The next frame draws into a window that is gone; the X library reports
  // the error on standard error and ends the program.
  app->x().destroy(app->window());
  const auto status = app->wait_for_exit();
  ASSERT_TRUE(status) << "the program outlived its window";
  EXPECT_EQ(*status, 1);
}

INSTANTIATE_TEST_SUITE_P(Animation, WindowCloseTest,
                         ::testing::Values(false, true), [](const auto& info) {
                           return info.param ? "Running" : "Stopped";
                         });

}  // namespace
