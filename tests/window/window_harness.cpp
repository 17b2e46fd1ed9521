#include "tests/window/window_harness.h"

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <link.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "app/glut/frame.h"
#include "app/glut/start_up.h"
#include "menus/menu_logic.h"
#include "model/ball_model.h"
#include "tests/support/read_stream.h"
#include "tests/support/xvfb_server.h"

namespace window_test {

namespace {

// Room for the window at its start-up size and stretched to twice the width.
constexpr int screen_width = 1600;
constexpr int screen_height = 800;
constexpr auto event_deadline = std::chrono::seconds(20);
constexpr int event_wait_ms = 20;  // one wait for the X connection to stir

std::unique_ptr<XvfbServer> server;
Display* display = nullptr;  // the connection GLUT and GL draw through
Window window = 0;

struct WindowSize {
  int width, height;
  bool viewable;
};

WindowSize x_window_size() {
  XWindowAttributes attributes;
  XSync(display, False);
  XGetWindowAttributes(display, window, &attributes);
  return {attributes.width, attributes.height,
          attributes.map_state == IsViewable};
}

// The reshape callback has put the camera on the projection matrix: a
// perspective projection, whose w row takes minus the eye's z.
bool camera_is_set() {
  GLdouble projection[16];
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  return projection[11] == -1.0;
}

bool viewport_is(int width, int height) {
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  return viewport[0] == 0 && viewport[1] == 0 && viewport[2] == width &&
         viewport[3] == height;
}

// Lets GLUT handle X events until `done` holds; false at the deadline.
template <class Condition>
bool run_event_loop_until(Condition done) {
  const auto deadline = std::chrono::steady_clock::now() + event_deadline;
  for (;;) {
    glutMainLoopEvent();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, event_wait_ms);
  }
}

// The GL driver and the libraries it loaded stay mapped until the process
// ends, so that the leak checker at exit can still name the library that
// made an allocation (and its suppressions can match it).
void keep_loaded_libraries() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void*) {
        if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') {
          dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
        }
        return 0;
      },
      nullptr);
}

int channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1UL) == 0) ++shift;
  return static_cast<int>((pixel & mask) >> shift);
}

}  // namespace

void WindowEnvironment::SetUp() {
  server = std::make_unique<XvfbServer>(screen_width, screen_height);
  for (const std::string& entry : server->environment()) {
    const std::size_t equals = entry.find('=');
    setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(),
           1);
  }

  // The program's own start-up sequence, callbacks and all.
  static char program_name[] = "quindarvex";
  static char* argv[] = {program_name, nullptr};
  int argc = 1;
  start_up(&argc, argv);

  display = glXGetCurrentDisplay();
  window = glXGetCurrentDrawable();
  if (display == nullptr || window == 0) {
    throw std::runtime_error("the window has no current GL context");
  }
  // The window system shows the window and GLUT reshapes and draws it.
  const bool shown = run_event_loop_until([] {
    const WindowSize size = x_window_size();
    return size.viewable && size.width == start_width &&
           size.height == start_height &&
           viewport_is(start_width, start_height) && camera_is_set();
  });
  if (!shown) throw std::runtime_error("the window was never shown");
}

void WindowEnvironment::TearDown() {
  if (display != nullptr) {
    keep_loaded_libraries();
    glutExit();  // closes GLUT's connection before its server goes away
    display = nullptr;
  }
  server.reset();
}

void reset_program() { animation = Animation{}; }

void run_frame() { on_display(); }

// The pixels come from the X server (XGetImage), not from GL's buffers
// (glReadPixels): they are what the window shows once the frame's buffer
// swap has reached it, as a user would see it, so a frame that never swapped
// shows nothing new.
Image capture_window() {
  glFinish();
  const WindowSize size = x_window_size();  // waits for the swap to land
  XImage* x_image =
      XGetImage(display, window, 0, 0, static_cast<unsigned>(size.width),
                static_cast<unsigned>(size.height), AllPlanes, ZPixmap);
  if (x_image == nullptr) throw std::runtime_error("XGetImage failed");
  Image image;
  image.width = size.width;
  image.height = size.height;
  image.pixels.resize(static_cast<std::size_t>(size.width) *
                      static_cast<std::size_t>(size.height));
  for (int y = 0; y < size.height; ++y) {
    const int row = size.height - 1 - y;  // X counts rows from the top
    for (int x = 0; x < size.width; ++x) {
      const unsigned long pixel = XGetPixel(x_image, x, row);
      Rgb& out = image.pixels[static_cast<std::size_t>(y) *
                                  static_cast<std::size_t>(size.width) +
                              static_cast<std::size_t>(x)];
      out.r = static_cast<std::uint8_t>(channel(pixel, x_image->red_mask));
      out.g = static_cast<std::uint8_t>(channel(pixel, x_image->green_mask));
      out.b = static_cast<std::uint8_t>(channel(pixel, x_image->blue_mask));
    }
  }
  XDestroyImage(x_image);
  return image;
}

Image frame_and_capture() {
  run_frame();
  return capture_window();
}

void resize_window(int width, int height) {
  glutReshapeWindow(width, height);
  const bool resized = run_event_loop_until([width, height] {
    const WindowSize size = x_window_size();
    return size.width == width && size.height == height &&
           glutGet(GLUT_WINDOW_WIDTH) == width &&
           glutGet(GLUT_WINDOW_HEIGHT) == height && viewport_is(width, height);
  });
  if (!resized) {
    throw std::runtime_error("the window did not take the size " +
                             std::to_string(width) + "x" +
                             std::to_string(height));
  }
}

std::string capture_stdout(const std::function<void()>& body) {
  std::fflush(stdout);
  std::FILE* sink = std::tmpfile();
  if (sink == nullptr) throw std::runtime_error("tmpfile failed");
  const int saved = dup(STDOUT_FILENO);
  dup2(fileno(sink), STDOUT_FILENO);
  body();
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  std::string written = read_from_start(sink);
  std::fclose(sink);
  return written;
}

void WindowTest::SetUp() {
  reset_program();
  if (glutGet(GLUT_WINDOW_WIDTH) != start_width ||
      glutGet(GLUT_WINDOW_HEIGHT) != start_height) {
    resize_window(start_width, start_height);
    reset_program();  // the event loop may have drawn frames meanwhile
  }
}

}  // namespace window_test

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new window_test::WindowEnvironment);
  return RUN_ALL_TESTS();
}
