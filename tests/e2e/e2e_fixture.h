// A fresh X server and a freshly started program for every test. A test that
// leaves the program running ends it as a user would, with Escape,
// so that whatever the program wrote to its (buffered) standard output comes
// out: a whole run, start to end, must print nothing.
#pragma once

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <memory>

#include "tests/e2e/program_under_test.h"
#include "tests/e2e/watchdog.h"

// Below the test's own time limit in CMake, so that the watchdog, not the
// test runner, ends a test that hangs, and ends its processes with it.
inline constexpr std::chrono::seconds test_limit{100};

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { app = std::make_unique<ProgramUnderTest>(); }

  void TearDown() override {
    if (!app) return;
    if (app->running()) {
      app->press(XK_Escape);
      const auto status = app->wait_for_exit();
      EXPECT_TRUE(status && *status == 0) << "Escape did not end the program";
    }
    EXPECT_EQ(app->output(), "") << "the program wrote to standard output";
  }

  // The first frame, drawn when the window is mapped, shows the intro; the
  // next exposure draws the HUD, which `hud` learns to read.
  void reach_hud() {
    ASSERT_TRUE(app->wait_for_picture(shows_intro)) << "no intro screen";
    app->expose();
    const auto hud_picture = app->wait_for_picture(shows_hud);
    ASSERT_TRUE(hud_picture) << "no HUD after the second exposure";
    ASSERT_TRUE(hud.learn_start_up(app->hud_fields(*hud_picture)))
        << "the HUD does not read 100 on every line";
  }

  void expect_exit_status_zero() {
    const auto status = app->wait_for_exit();
    ASSERT_TRUE(status) << "the program did not end";
    EXPECT_EQ(*status, 0);
  }

  Watchdog watchdog{test_limit};
  std::unique_ptr<ProgramUnderTest> app;
  HudReader hud;
};
