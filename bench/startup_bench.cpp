// Time from starting a program to its first drawn frame, and its peak
// memory then, for quindarvex and for a bare GLUT window, side by side on
// one private X server. A frame counts as drawn when a block of pixels at
// the bottom of the window, where the floor lies, reads back from the
// server as bright.
//
// Usage: startup_bench QUINDARVEX BARE_WINDOW [--rounds R]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/x_driver.h"
#include "support/xvfb_server.h"

namespace {

// A block of the floor plate, near the bottom middle of the window.
constexpr int probe_x = 360;
constexpr int probe_y = 730;
constexpr int probe_size = 8;
constexpr auto start_limit = std::chrono::seconds(30);

// The floor is lit white to light grey there; the screen is black before.
bool bright(std::uint32_t pixel) {
  return (pixel >> 16 & 0xff) > 0x80 && (pixel >> 8 & 0xff) > 0x80 &&
         (pixel & 0xff) > 0x80;
}

bool frame_drawn(XDriver& x) {
  const Image image =
      x.capture(x.root(), Rect{probe_x, probe_y, probe_size, probe_size});
  return !image.pixels.empty() &&
         std::all_of(image.pixels.begin(), image.pixels.end(), bright);
}

// The root window is cleared between runs, so that the next program's
// frame is not confused with the last one's.
void clear_screen(XDriver& x) {
  XClearWindow(x.display(), x.root());
  x.sync();
}

struct Program {
  const char* name;
  std::string path;
  std::vector<double> seconds;
  std::vector<long> peak_kb;
};

bool measure(Program& program, const std::vector<std::string>& env,
             XDriver& x) {
  clear_screen(x);
  if (frame_drawn(x)) {
    std::fprintf(stderr, "startup_bench: the screen is not clear\n");
    return false;
  }
  const auto start = std::chrono::steady_clock::now();
  ChildProcess child({program.path}, env);
  while (!frame_drawn(x)) {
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
  program.peak_kb.push_back(child.status_kb("VmHWM"));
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
  XDriver x(server.display());
  const std::vector<std::string> env = server.environment();
  Program programs[] = {{"quindarvex", argv[1], {}, {}},
                        {"bare GLUT window", argv[2], {}, {}}};
  for (int round = 0; round < rounds; ++round) {
    for (Program& program : programs) {
      if (!measure(program, env, x)) return 1;
    }
  }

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
