// Frames through launch, flight, impact, contact and take-off raise no
// OpenGL error; an error raised outside a frame is reported by the next one
// as a single line on standard output.
#include <GL/glu.h>
#include <GL/glut.h>

#include <cstdio>
#include <string>

#include "app/glut/frame.h"
#include "menus/glut/menu_tree.h"
#include "menus/menu_logic.h"
#include "model/ball_model.h"
#include "tests/window/picture.h"
#include "tests/window/window_harness.h"

namespace window_test {
namespace {

constexpr int super_fastest = 7;  // speed entry: ten times the demo speed
constexpr int bounces_wanted = 2;
constexpr int frame_limit = 1000;  // two bounces take about 240 frames

using FrameCycle = WindowTest;

TEST_F(FrameCycle, FramesThroughTwoBouncesRaiseNoErrorAndPrintNothing) {
  on_speed_menu(super_fastest);
  int frames = 0, impacts = 0, take_offs = 0, frames_with_error = 0;
  const std::string printed = capture_stdout([&] {
    std::printf("capture works\n");  // the stream the error line uses
    int phase = animation.model.ball_phase;
    while (take_offs < bounces_wanted && frames < frame_limit) {
      run_frame();
      ++frames;
      // The frame fetched one error code itself; anything left is from the
      // frame's text or its buffer swap.
      if (glGetError() != GL_NO_ERROR) ++frames_with_error;
      if (animation.model.ball_phase != phase) {
        (animation.model.ball_phase == contact_phase ? impacts : take_offs) +=
            1;
        phase = animation.model.ball_phase;
      }
    }
  });
  EXPECT_EQ(take_offs, bounces_wanted) << "after " << frames << " frames";
  EXPECT_GE(impacts, bounces_wanted);
  EXPECT_EQ(frames_with_error, 0);
  EXPECT_EQ(printed, "capture works\n");
  // The last of them still drew the HUD and swapped it to the window.
  EXPECT_FALSE(pixels_where(capture_window(), is_text).empty());
}

TEST_F(FrameCycle, PendingErrorIsPrintedOnceByTheNextFrame) {
  glEnable(0);  // no such capability
  const std::string first = capture_stdout(run_frame);
  EXPECT_EQ(first,
            std::string("Error:  ") +
                reinterpret_cast<const char*>(gluErrorString(GL_INVALID_ENUM)) +
                "\n");
  // The frame went on: the intro text is on the window.
  EXPECT_FALSE(pixels_where(capture_window(), is_text).empty());
  EXPECT_EQ(capture_stdout(run_frame), "");
}

}  // namespace
}  // namespace window_test
