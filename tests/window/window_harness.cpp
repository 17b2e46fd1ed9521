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
#include "menus/glut/menu_tree.h"
#include "menus/menu_logic.h"
#include "menus/menu_table.h"
#include "model/ball_model.h"
#include "support/xvfb_server.h"
#include "tests/support/read_stream.h"

namespace window_test {

namespace {

// Room for the window at its start-up size and stretched to twice the width.
constexpr int screen_width = 1600;
constexpr int screen_height = 800;
constexpr auto event_deadline = std::chrono::seconds(20);

std::unique_ptr<XvfbServer> server;
Display* display = nullptr;  // the connection GLUT and GL draw through
Window window = 0;

// The reshape callback has put the camera on the projection matrix: a
// perspective projection, whose w row takes minus the eye's z.
bool camera_is_set() {
  GLdouble projection[16];
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  return projection[11] == -1.0;
}

// Lets GLUT handle X events until `done` holds; false at the deadline.
template <class Condition>
bool run_event_loop_until(Condition done) {
  return window_test::run_event_loop_until(display, done, event_deadline);
}

WindowSize x_window_size() {
  return window_test::x_window_size(display, window);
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

void choose_param_entry(int k, int value) {
  glutSetMenu(menu_id(first_param_menu + k));
  on_param_menu(value);
}

// The pixels come from the X server (XGetImage), not from GL's buffers
// (glReadPixels): they are what the window shows once the frame's buffer
// swap has reached it, as a user would see it, so a frame that never swapped
// shows nothing new.
Image capture_window() { return read_window(display, window); }

Image frame_and_capture() {
  run_frame();
  return capture_window();
}

void resize_window(int width, int height) {
  if (!resize_and_wait(display, window, width, height, event_deadline)) {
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
