// Starts an installed quindarvex on a private X server as a user would, waits
// until its window shows the floor and the ball, ends it with Escape (a key
// pressed through XTest) or with WM_DELETE_WINDOW (as a window manager's close
// button does), and checks that it ends with status 0 and prints nothing.
//
// Usage: installed_window_check PROGRAM escape|close
// Exit status 0 when every check holds, 1 otherwise; the reason on stderr.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/xvfb_server.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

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

// Polls `ready` until it holds; throws `what` once the deadline has passed.
void poll_until(const std::function<bool()>& ready, Clock::duration limit,
                const std::string& what) {
  const auto deadline = Clock::now() + limit;
  while (!ready()) {
    if (Clock::now() >= deadline) throw Failure(what);
    std::this_thread::sleep_for(poll_interval);
  }
}

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

int ignore_x_errors(Display*, XErrorEvent*) { return 0; }

// The viewable window titled `window_title` anywhere in the tree, or None.
Window find_window(Display* display, Window parent) {
  Window root = 0, parent_of = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, parent, &root, &parent_of, &children, &count) == 0) {
    return None;
  }
  Window found = None;
  for (unsigned int i = 0; i < count && found == None; ++i) {
    char* name = nullptr;
    XWindowAttributes attributes{};
    if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
      const bool match = std::string(name) == window_title;
      XFree(name);
      if (match && XGetWindowAttributes(display, children[i], &attributes) &&
          attributes.map_state == IsViewable) {
        found = children[i];
      }
    }
    if (found == None) found = find_window(display, children[i]);
  }
  if (children != nullptr) XFree(children);
  return found;
}

// The colour of one window pixel, 0xRRGGBB, read back from the server.
std::uint32_t pixel_at(Display* display, Window window, int x, int y) {
  XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return 0;
  const auto value = static_cast<std::uint32_t>(XGetPixel(image, 0, 0));
  XDestroyImage(image);
  return value & 0xffffffu;
}

int red(std::uint32_t c) { return static_cast<int>((c >> 16) & 0xff); }
int green(std::uint32_t c) { return static_cast<int>((c >> 8) & 0xff); }
int blue(std::uint32_t c) { return static_cast<int>(c & 0xff); }

bool is_white(std::uint32_t c) {
  return red(c) > 200 && green(c) > 200 && blue(c) > 200;
}
bool is_orange(std::uint32_t c) {
  return red(c) > 60 && red(c) > green(c) + 20 && blue(c) < 40;
}

// Most of a small patch around (x, y) is orange: the wire-frame lines over
// the ball are orange too, only brighter.
bool ball_at(Display* display, Window window, int x, int y) {
  constexpr int reach = 6;  // pixels, well inside the ball's radius of 25
  int orange = 0;
  for (int dy = -reach; dy <= reach; dy += reach) {
    for (int dx = -reach; dx <= reach; dx += reach) {
      if (is_orange(pixel_at(display, window, x + dx, y + dy))) ++orange;
    }
  }
  return orange >= 7;
}

void press_escape(Display* display, Window window) {
  // No window manager: the keyboard follows the pointer into the window.
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(display, window, DefaultRootWindow(display),
                        window_size / 2, window_size / 2, &x, &y, &child);
  XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
  const KeyCode escape = XKeysymToKeycode(display, XK_Escape);
  XTestFakeKeyEvent(display, escape, True, CurrentTime);
  XTestFakeKeyEvent(display, escape, False, CurrentTime);
  XFlush(display);
}

void send_delete_window(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] =
      static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

void check(const std::string& program, const std::string& way) {
  XvfbServer xvfb(1024, 800);
  ChildProcess quindarvex({program}, xvfb.environment());
  DisplayHandle display(XOpenDisplay(xvfb.display().c_str()));
  if (!display) throw Failure("cannot open " + xvfb.display());
  XSetErrorHandler(ignore_x_errors);  // windows may vanish while we look

  Window window = None;
  poll_until(
      [&] {
        if (!quindarvex.running()) throw Failure("the program ended early");
        window = find_window(display.get(), DefaultRootWindow(display.get()));
        return window != None;
      },
      window_deadline, "no window titled \"" + std::string(window_title) + "\"");
  XWindowAttributes attributes{};
  XGetWindowAttributes(display.get(), window, &attributes);
  if (attributes.width != window_size || attributes.height != window_size) {
    throw Failure("the window is " + std::to_string(attributes.width) + "x" +
                  std::to_string(attributes.height));
  }
  poll_until(
      [&] {
        return is_white(pixel_at(display.get(), window, floor_x, floor_y)) &&
               ball_at(display.get(), window, ball_x, ball_y);
      },
      window_deadline, "the window never showed the floor and the ball");
  std::printf("window %#lx shows the floor and the ball\n", window);

  if (way == "escape") {
    press_escape(display.get(), window);
  } else {
    send_delete_window(display.get(), window);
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
    std::fprintf(stderr, "usage: installed_window_check PROGRAM escape|close\n");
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
