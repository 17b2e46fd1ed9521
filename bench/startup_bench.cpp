// Time from starting a program to its first drawn frame, and its peak
// memory then, for quindarvex and for a bare GLUT window, side by side on
// one private X server. A frame counts as drawn when a block of pixels at
// the bottom of the window, where the floor lies, reads back from the
// server as bright.
//
// Usage: startup_bench QUINDARVEX BARE_WINDOW [--rounds R]
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/xvfb_server.h"

namespace {

// A block of the floor plate, near the bottom middle of the window.
constexpr int probe_x = 360;
constexpr int probe_y = 730;
constexpr int probe_size = 8;
constexpr auto start_limit = std::chrono::seconds(30);

// The floor is lit white to light grey there; the screen is black before.
bool bright(unsigned long pixel) {
  return (pixel >> 16 & 0xff) > 0x80 && (pixel >> 8 & 0xff) > 0x80 &&
         (pixel & 0xff) > 0x80;
}

bool frame_drawn(Display* display) {
  XImage* image = XGetImage(display, DefaultRootWindow(display), probe_x,
                            probe_y, probe_size, probe_size, AllPlanes,
                            ZPixmap);
  if (image == nullptr) return false;
  bool drawn = true;
  for (int y = 0; drawn && y < probe_size; ++y) {
    for (int x = 0; drawn && x < probe_size; ++x) {
      drawn = bright(XGetPixel(image, x, y));
    }
  }
  XDestroyImage(image);
  return drawn;
}

// Peak resident memory in kB, from the kernel's account of the process.
long peak_memory_kb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

// The root window is cleared between runs, so that the next program's
// frame is not confused with the last one's.
void clear_screen(Display* display) {
  XClearWindow(display, DefaultRootWindow(display));
  XSync(display, False);
}

struct Program {
  const char* name;
  std::string path;
  std::vector<double> seconds;
  std::vector<long> peak_kb;
};

bool measure(Program& program, const std::vector<std::string>& env,
             Display* display) {
  clear_screen(display);
  if (frame_drawn(display)) {
    std::fprintf(stderr, "startup_bench: the screen is not clear\n");
    return false;
  }
  const auto start = std::chrono::steady_clock::now();
  ChildProcess child({program.path}, env);
  while (!frame_drawn(display)) {
    if (!child.running() ||
        std::chrono::steady_clock::now() - start > start_limit) {
      std::fprintf(stderr, "startup_bench: %s drew no frame\n", program.name);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  const std::chrono::duration<double> elapsed =
      std::chrono::steady_clock::now() - start;
  program.seconds.push_back(elapsed.count());
  program.peak_kb.push_back(peak_memory_kb(child.pid()));
  child.kill_and_wait();
  return true;
}

template <typename T>
T median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: startup_bench QUINDARVEX BARE_WINDOW [--rounds R]\n");
    return 2;
  }
  int rounds = 9;
  if (argc == 5 && std::strcmp(argv[3], "--rounds") == 0) {
    rounds = std::max(1, std::atoi(argv[4]));
  }
  XvfbServer server;
  Display* display = XOpenDisplay(server.display().c_str());
  if (display == nullptr) {
    std::fprintf(stderr, "startup_bench: cannot open %s\n",
                 server.display().c_str());
    return 1;
  }
  const std::vector<std::string> env = server.environment();
  Program programs[] = {{"quindarvex", argv[1], {}, {}},
                        {"bare GLUT window", argv[2], {}, {}}};
  for (int round = 0; round < rounds; ++round) {
    for (Program& program : programs) {
      if (!measure(program, env, display)) return 1;
    }
  }
  XCloseDisplay(display);

  std::printf("start-up: median of %d runs, %u cores\n", rounds,
              std::thread::hardware_concurrency());
  std::printf("%-18s %16s %14s\n", "program", "to first frame", "peak memory");
  for (const Program& p : programs) {
    std::printf("%-18s %13.1f ms %11.1f MB\n", p.name,
                median(p.seconds) * 1e3, median(p.peak_kb) / 1024.0);
  }
  std::printf("quindarvex / bare: time %.2f, memory %.2f\n",
              median(programs[0].seconds) / median(programs[1].seconds),
              static_cast<double>(median(programs[0].peak_kb)) /
                  static_cast<double>(median(programs[1].peak_kb)));
  return 0;
}
