// Window sizes from the command line: one that no window can have ends the
// program before it opens a window, with one line on standard error and
// status 1, where the X server would otherwise end it with an error dump or
// the GL driver crash it; a small one within the limits still opens.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_fixture.h"

namespace {

struct RefusedCase {
  const char* name;
  const char* geometry;
};
void PrintTo(const RefusedCase& c, std::ostream* os) {
  *os << "-geometry " << c.geometry;
}

class RefusedSizeTest : public ::testing::TestWithParam<RefusedCase> {
 protected:
  Watchdog watchdog{test_limit};
};

TEST_P(RefusedSizeTest, OneLineOnStandardErrorAndStatusOne) {
  const std::string geometry = GetParam().geometry;
  const FinishedRun run = run_to_exit({"-geometry", geometry});
  ASSERT_TRUE(run.status) << "the program did not end";
  EXPECT_EQ(*run.status, 1);
  EXPECT_EQ(run.errors,
            "quindarvex: -geometry " + geometry +
                ": the window's width and height must be whole numbers "
                "from 1 to 16384, with no sign\n");
  EXPECT_EQ(run.output, "") << "the program wrote to standard output";
}

INSTANTIATE_TEST_SUITE_P(
    Geometry, RefusedSizeTest,
    ::testing::Values(
        // The X server refuses a side of 0; 65536 reaches it as 0.
        RefusedCase{"Empty", "0x0"}, RefusedCase{"NoHeight", "750x0"},
        RefusedCase{"NoWidth", "0x750"},
        RefusedCase{"SixteenBitsWrapped", "65536x65536"},
        RefusedCase{"WidthPastTheLimit", "16385x750"},
        RefusedCase{"TwentyDigitWidth", "12345678901234567890x750"},
        // A window the GL driver finds no memory for, and which crashed it.
        RefusedCase{"GreaterThanAnyScreen", "32768x32768"},
        RefusedCase{"FiveDigitSides", "99999x99999"},
        // Signs: the X library would make 1x-1 a window 65535 pixels
        // tall, and reads a sign before the width as a position.
        RefusedCase{"NegativeHeight", "1x-1"},
        RefusedCase{"NegativeWidth", "-1x750"},
        RefusedCase{"SignedWidth", "+5x750"},
        RefusedCase{"WithAPosition", "0x0+10+10"}),
    [](const auto& info) { return std::string(info.param.name); });

// The smallest windows open as asked and end on Escape.
struct SmallCase {
  const char* name;
  const char* geometry;
  int width;
  int height;
};
void PrintTo(const SmallCase& c, std::ostream* os) {
  *os << "-geometry " << c.geometry;
}

class SmallSizeTest : public ProgramTest,
                      public ::testing::WithParamInterface<SmallCase> {
 protected:
  void SetUp() override {
    app = std::make_unique<ProgramUnderTest>(
        2100, 1600, std::vector<std::string>{},
        std::vector<std::string>{"-geometry", GetParam().geometry});
  }
};

TEST_P(SmallSizeTest, OpensAsLargeAsAskedAndEndsOnEscape) {
  const Rect g = app->geometry();
  EXPECT_EQ(g.x, 0);
  EXPECT_EQ(g.y, 0);
  EXPECT_EQ(g.width, GetParam().width);
  EXPECT_EQ(g.height, GetParam().height);
  // An exposure draws a frame of this size; the key after it ends the run.
  app->expose();
  app->press(XK_Escape);
  expect_exit_status_zero();
}

INSTANTIATE_TEST_SUITE_P(
    Geometry, SmallSizeTest,
    ::testing::Values(SmallCase{"OnePixel", "1x1", 1, 1},
                      SmallCase{"Tiny", "16x16", 16, 16},
                      SmallCase{"OneRow", "750x1", 750, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
