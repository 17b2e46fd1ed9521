// Starts an installed quindarvex on a private X server as a user would, waits
// until its window shows the floor and the ball, ends it with Escape (a key
// pressed through XTest) or with WM_DELETE_WINDOW (as a window manager's close
// button does), and checks that it ends with status 0 and prints nothing.
//
// Usage: installed_window_check PROGRAM escape|close
// Exit status 0 when every check holds, 1 otherwise; the reason on stderr.

#include <X11/keysym.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

#include "support/child_process.h"
#include "support/x_driver.h"
#include "support/xvfb_server.h"

namespace {

constexpr const char* window_title = "QUINDARVEX TUTORIAL V1.01";
constexpr int window_size = 750;  // pixels, both ways
constexpr auto window_deadline = std::chrono::seconds(60);
constexpr auto exit_deadline = std::chrono::seconds(30);
constexpr auto poll_interval = milliseconds(20);

// Points of the first frame, in window pixels from the top-left corner: the
// white floor plate below the ball, and the centre of the ball resting at its
// launch point.
constexpr int floor_x = 375, floor_y = 740;
constexpr int ball_x = 274, ball_y = 602;

struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

int red(std::uint32_t c) { return static_cast<int>((c >> 16) & 0xff); }
int green(std::uint32_t c) { return static_cast<int>((c >> 8) & 0xff); }
int blue(std::uint32_t c) { return static_cast<int>(c & 0xff); }

bool is_white(std::uint32_t c) {
  return red(c) > 200 && green(c) > 200 && blue(c) > 200;
}
bool is_orange(std::uint32_t c) {
  return red(c) > 60 && red(c) > green(c) + 20 && blue(c) < 40;
}

bool floor_at(XDriver& x, Window window, int px, int py) {
  const Image image = x.capture(window, {px, py, 1, 1});
  return !image.pixels.empty() && is_white(image.at(0, 0));
}

// Most of a small patch around (px, py) is orange: the wire-frame lines over
// the ball are orange too, only brighter.
bool ball_at(XDriver& x, Window window, int px, int py) {
  constexpr int reach = 6;  // pixels, well inside the ball's radius of 25
  const Image patch =
      x.capture(window, {px - reach, py - reach, 2 * reach + 1, 2 * reach + 1});
  if (patch.pixels.empty()) return false;
  int orange = 0;
  for (int dy = 0; dy <= 2 * reach; dy += reach) {
    for (int dx = 0; dx <= 2 * reach; dx += reach) {
      if (is_orange(patch.at(dx, dy))) ++orange;
    }
  }
  return orange >= 7;
}

void check(const std::string& program, const std::string& way) {
  XvfbServer xvfb(1024, 800);
  ChildProcess quindarvex({program}, xvfb.environment());
  XDriver x(xvfb.display());

  Window window = None;
  const bool shown = poll_until(
      [&] {
        if (!quindarvex.running()) throw Failure("the program ended early");
        window = x.find_viewable(window_title);
        return window != None;
      },
      window_deadline, poll_interval);
  if (!shown) {
    throw Failure("no window titled \"" + std::string(window_title) + "\"");
  }
  const Rect frame = x.geometry(window);
  if (frame.width != window_size || frame.height != window_size) {
    throw Failure("the window is " + std::to_string(frame.width) + "x" +
                  std::to_string(frame.height));
  }
  if (!poll_until(
          [&] {
            return floor_at(x, window, floor_x, floor_y) &&
                   ball_at(x, window, ball_x, ball_y);
          },
          window_deadline, poll_interval)) {
    throw Failure("the window never showed the floor and the ball");
  }
  std::printf("window %#lx shows the floor and the ball\n", window);

  if (way == "escape") {
    // No window manager: the keyboard follows the pointer into the window.
    x.move_pointer(frame.x + window_size / 2, frame.y + window_size / 2);
    x.key(XK_Escape);
  } else {
    x.request_close(window);
  }
  const std::optional<int> status = quindarvex.wait_for_exit(exit_deadline);
  if (!status) throw Failure("the program did not end after " + way);
  if (*status != 0) {
    throw Failure("the program ended with status " + std::to_string(*status));
  }
  if (!quindarvex.output().empty()) {
    throw Failure("the program printed: " + quindarvex.output());
  }
  std::printf("%s ended the program with status 0, no output\n", way.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const std::string way = argc == 3 ? argv[2] : "";
  if (way != "escape" && way != "close") {
    std::fprintf(stderr,
                 "usage: installed_window_check PROGRAM escape|close\n");
    return 2;
  }
  try {
    check(argv[1], way);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "installed_window_check: %s\n", e.what());
    return 1;
  }
  return 0;
}
