// The desktop window's frames at chosen model states, for the browser tests
// to hold the web page against. A private X server, the program's own
// start-up, frames through the real frame callback (each one as an exposure
// of the stopped window would draw it), menu choices through the real menu
// callbacks, and the window's pixels read back from the X server once the
// frame's buffer swap has reached it.
//
// Usage: desktop_frames OUTDIR STEP...
//   frames=N    N frames
//   skip=N      N frames' model steps, without drawing them: a quick way to
//               a later state
//   restart     the model and the menus as start-up leaves them, the window
//               at its start-up size: a fresh start for the next steps
//   choose=A/B  the entry B of the submenu A of the top-level menu (or the
//               entry A of the top-level menu), found by its label: its
//               menu made the current one and the menu's callback called
//               with its value, as GLUT does
//   size=WxH    the window resized to W by H pixels (no frame drawn)
//   shot=NAME   the window's pixels into OUTDIR/NAME.ppm
//
// Prints one JSON object to standard output: "menu", the menu tree exactly
// as the window handed it to GLUT ({label, value} for an entry, {label,
// children} for a submenu), and "shots", for each shot its name, file,
// window size and the model state after it.
#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/glut/frame.h"
#include "app/glut/start_up.h"
#include "draw/frame.h"
#include "menus/menu_logic.h"
#include "support/xvfb_server.h"
#include "tests/window/x_window.h"

// The menu tree as the window builds it: the linker sends the window's calls
// of these GLUT functions here first (--wrap), and they go on to GLUT.
namespace {

struct MenuEntry {
  std::string label;
  int value = 0;
  int submenu = 0;  // a GLUT menu identifier, or 0 for an entry
};
struct BuiltMenu {
  void (*callback)(int) = nullptr;
  std::vector<MenuEntry> entries;
};
std::map<int, BuiltMenu> built_menus;
int current_menu = 0;
int attached_menu = 0;

}  // namespace

extern "C" {
int __real_glutCreateMenu(void (*callback)(int));
void __real_glutAddMenuEntry(const char* label, int value);
void __real_glutAddSubMenu(const char* label, int submenu);
void __real_glutAttachMenu(int button);

int __wrap_glutCreateMenu(void (*callback)(int)) {
  current_menu = __real_glutCreateMenu(callback);
  built_menus[current_menu].callback = callback;
  return current_menu;
}
void __wrap_glutAddMenuEntry(const char* label, int value) {
  built_menus[current_menu].entries.push_back({label, value, 0});
  __real_glutAddMenuEntry(label, value);
}
void __wrap_glutAddSubMenu(const char* label, int submenu) {
  built_menus[current_menu].entries.push_back({label, 0, submenu});
  __real_glutAddSubMenu(label, submenu);
}
void __wrap_glutAttachMenu(int button) {
  if (button == GLUT_RIGHT_BUTTON) attached_menu = current_menu;
  __real_glutAttachMenu(button);
}
}

namespace {

constexpr int start_size = 750;     // the window at start-up, square
constexpr int screen_width = 2100;  // room for every size the tests ask for
constexpr int screen_height = 1600;
constexpr auto event_deadline = std::chrono::seconds(20);

Display* display = nullptr;
Window window = 0;
int frames = 0;
bool exposed = false;

// Exposures only note that the window is up: every frame here is drawn on
// purpose, so that the model takes exactly the steps that were asked for.
void on_exposure() { exposed = true; }

window_test::WindowSize x_window_size() {
  return window_test::x_window_size(display, window);
}

template <class Condition>
void run_event_loop_until(Condition done, const char* what) {
  if (!window_test::run_event_loop_until(display, done, event_deadline)) {
    throw std::runtime_error(what);
  }
}

// Binary PPM, rows from the top, as the X server holds them.
void write_window(const std::string& path) {
  const window_test::Image image = window_test::read_window(display, window);
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) throw std::runtime_error("cannot write " + path);
  std::fprintf(out, "P6\n%d %d\n255\n", image.width, image.height);
  for (int y = image.height - 1; y >= 0; --y) {
    for (int x = 0; x < image.width; ++x) {
      const window_test::Rgb& c = image.at(x, y);
      const unsigned char rgb[3] = {c.r, c.g, c.b};
      std::fwrite(rgb, 1, sizeof rgb, out);
    }
  }
  std::fclose(out);
}

void resize_window(int width, int height) {
  if (!window_test::resize_and_wait(display, window, width, height,
                                    event_deadline)) {
    throw std::runtime_error("the window did not take its new size");
  }
}

// JSON numbers: a float as the nearest double, so that it reads back to the
// same float; a value that is not finite as null.
std::string number(double v) {
  if (!std::isfinite(v)) return "null";
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (const char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string menu_json(int id, int depth = 0) {
  if (depth > 4) throw std::runtime_error("the menus nest too deep");
  std::string out = "[";
  const std::vector<MenuEntry>& entries = built_menus.at(id).entries;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const MenuEntry& e = entries[i];
    out += i == 0 ? "" : ",";
    out += "{\"label\":" + quoted(e.label);
    if (e.submenu != 0) {
      out += ",\"children\":" + menu_json(e.submenu, depth + 1);
    } else {
      out += ",\"value\":" + std::to_string(e.value);
    }
    out += "}";
  }
  return out + "]";
}

std::string state_json() {
  const ModelState& m = animation.model;
  std::string ratios;
  for (int k = 0; k < param_count; ++k) {
    ratios += (k == 0 ? "" : ",") + number(m.param_ratio[k]);
  }
  return "{\"frames\":" + std::to_string(frames) +
         ",\"steps\":" + std::to_string(2 * frames) +
         ",\"running\":false,\"ended\":false" +
         ",\"sim_clock\":" + number(m.sim_clock) +
         ",\"ball_phase\":" + std::to_string(m.ball_phase) +
         ",\"ball_x\":" + number(m.ball_x) + ",\"ball_y\":" + number(m.ball_y) +
         ",\"ball_angle\":" + number(m.ball_angle) +
         ",\"vxo\":" + number(m.current_params.vxo) +
         ",\"vyo\":" + number(m.current_params.vyo) +
         ",\"vthetao\":" + number(m.current_params.vthetao) +
         ",\"radius\":" + number(m.current_params.radius) +
         ",\"flight_time\":" + number(m.flight_time) +
         ",\"contact_time\":" + number(m.contact_time) +
         ",\"keep_mode\":" + std::to_string(animation.keep_mode) +
         ",\"param_ratio\":[" + ratios + "]" +
         ",\"flight_dt\":" + number(m.flight_dt) + "}";
}

// Follows the labels of `path` ("A/B") from the top-level menu and hands the
// last entry's value to its menu's callback, with that menu current.
void choose(const std::string& path) {
  int menu = attached_menu;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = path.find('/', start);
    const std::string label = path.substr(start, slash - start);
    const BuiltMenu& m = built_menus.at(menu);
    const MenuEntry* entry = nullptr;
    for (const MenuEntry& e : m.entries) {
      if (e.label == label) entry = &e;
    }
    if (entry == nullptr) throw std::runtime_error("no menu entry " + label);
    if (slash == std::string::npos) {
      if (entry->submenu != 0)
        throw std::runtime_error(label + " is a submenu");
      glutSetMenu(menu);
      m.callback(entry->value);
      return;
    }
    if (entry->submenu == 0) throw std::runtime_error(label + " is no submenu");
    menu = entry->submenu;
    start = slash + 1;
  }
}

int run(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: desktop_frames OUTDIR STEP...\n");
    return 2;
  }
  const std::string out_dir = argv[1];

  XvfbServer server(screen_width, screen_height);
  for (const std::string& entry : server.environment()) {
    const std::size_t equals = entry.find('=');
    setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(),
           1);
  }
  static char program_name[] = "quindarvex";
  static char* glut_argv[] = {program_name, nullptr};
  int glut_argc = 1;
  start_up(&glut_argc, glut_argv);
  glutDisplayFunc(on_exposure);
  display = glXGetCurrentDisplay();
  window = glXGetCurrentDrawable();
  if (display == nullptr || window == 0) {
    throw std::runtime_error("the window has no current GL context");
  }
  run_event_loop_until(
      [] {
        const window_test::WindowSize size = x_window_size();
        return exposed && size.viewable &&
               window_test::viewport_is(start_size, start_size);
      },
      "the window was never shown");

  std::string shots;
  for (int i = 2; i < argc; ++i) {
    const std::string step = argv[i];
    const std::size_t equals = step.find('=');
    const std::string verb = step.substr(0, equals);
    const std::string arg =
        equals == std::string::npos ? "" : step.substr(equals + 1);
    int a = 0, b = 0;
    if (verb == "frames" && std::sscanf(arg.c_str(), "%d", &a) == 1) {
      for (int f = 0; f < a; ++f) {
        on_display();
        ++frames;
      }
    } else if (verb == "skip" && std::sscanf(arg.c_str(), "%d", &a) == 1) {
      for (int f = 0; f < a; ++f) {
        next_frame(animation.model);
        ++frames;
      }
    } else if (verb == "restart" && arg.empty()) {
      if (glutGet(GLUT_WINDOW_WIDTH) != start_size ||
          glutGet(GLUT_WINDOW_HEIGHT) != start_size) {
        resize_window(start_size, start_size);
      }
      animation = Animation{};
      frames = 0;
    } else if (verb == "choose" && !arg.empty()) {
      choose(arg);
    } else if (verb == "size" &&
               std::sscanf(arg.c_str(), "%dx%d", &a, &b) == 2) {
      resize_window(a, b);
    } else if (verb == "shot" && !arg.empty()) {
      const std::string file = arg + ".ppm";
      write_window(out_dir + "/" + file);
      const window_test::WindowSize size = x_window_size();
      shots += std::string(shots.empty() ? "" : ",") +
               "{\"name\":" + quoted(arg) + ",\"file\":" + quoted(file) +
               ",\"width\":" + std::to_string(size.width) +
               ",\"height\":" + std::to_string(size.height) +
               ",\"state\":" + state_json() + "}";
    } else {
      std::fprintf(stderr, "desktop_frames: bad step '%s'\n", step.c_str());
      return 2;
    }
  }
  const GLenum error = glGetError();
  std::printf("{\"menu\":%s,\"shots\":[%s]}\n",
              menu_json(attached_menu).c_str(), shots.c_str());
  glutExit();  // closes GLUT's connection while its server still runs
  if (error != GL_NO_ERROR) {
    std::fprintf(stderr, "desktop_frames: OpenGL error %u\n", error);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "desktop_frames: %s\n", e.what());
    return 1;
  }
}
