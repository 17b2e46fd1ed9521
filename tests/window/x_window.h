// A program's own GLUT window as the X server shows it: its size, its
// pixels, and GLUT's event loop run until the window shows what is awaited.
#pragma once

#include <GL/freeglut.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace window_test {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb& o) const {
    return r == o.r && g == o.g && b == o.b;
  }
  bool operator!=(const Rgb& o) const { return !(*this == o); }
};

// The window's pixels in window coordinates: x to the right and y up from
// the lower-left corner, as the program draws its text.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;  // row by row from the bottom
  const Rgb& at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) *
                      static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

struct WindowSize {
  int width, height;
  bool viewable;
};

// The window's size and whether it is shown, once the server has caught up.
WindowSize x_window_size(Display* display, Window window);

// The current GL context's viewport covers (0, 0, width, height).
bool viewport_is(int width, int height);

// The pixels the X server holds for the window (XGetImage, not GL's
// buffers): what it shows once the last buffer swap has reached it, as a
// user sees it.
Image read_window(Display* display, Window window);

// Lets GLUT handle X events until `done` holds; false after `limit`.
template <class Condition>
bool run_event_loop_until(Display* display, Condition done,
                          std::chrono::steady_clock::duration limit) {
  constexpr int event_wait_ms = 20;  // one wait for the connection to stir
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    glutMainLoopEvent();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, event_wait_ms);
  }
}

// Asks GLUT for a new window size and runs the event loop until the X
// server, GLUT and the viewport all have it; false after `limit`.
bool resize_and_wait(Display* display, Window window, int width, int height,
                     std::chrono::steady_clock::duration limit);

}  // namespace window_test
