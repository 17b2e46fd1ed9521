// The CPU time of the desktop window's frame on a private X server with
// Mesa's software renderer: N frames through the real frame callback, the
// program's own time (all its threads, the renderer's included) and the X
// server's, which receives every buffer swap. The web benchmark sets the
// page's figure beside it.
//
// Usage: desktop_frame_cpu [--frames N]
// Prints one JSON object: frames, wall_s, process_cpu_s, x_server_cpu_s.
#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <dirent.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "app/glut/frame.h"
#include "bench/desktop_window.h"

namespace {

double process_cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         1e-6 * static_cast<double>(usage.ru_utime.tv_usec +
                                    usage.ru_stime.tv_usec);
}

// The user and system time of a child process named `name`, from
// /proc/PID/stat; -1 if there is none.
double child_cpu_seconds(const std::string& name) {
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return -1;
  double seconds = -1;
  while (dirent* entry = readdir(proc)) {
    std::ifstream file(std::string("/proc/") + entry->d_name + "/stat");
    std::string text;
    if (!std::getline(file, text)) continue;
    // pid (comm) state ppid ... utime stime: fields 14 and 15
    const std::size_t open = text.find('(');
    const std::size_t close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    if (text.substr(open + 1, close - open - 1) != name) continue;
    std::istringstream rest(text.substr(close + 2));
    std::string state;
    long ppid = 0;
    rest >> state >> ppid;
    if (ppid != getpid()) continue;
    std::string skip;
    for (int field = 5; field < 14; ++field) rest >> skip;
    unsigned long long utime = 0, stime = 0;
    rest >> utime >> stime;
    seconds = static_cast<double>(utime + stime) /
              static_cast<double>(sysconf(_SC_CLK_TCK));
  }
  closedir(proc);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 300;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--frames") == 0) frames = std::atoi(argv[i + 1]);
  }
  if (frames < 1) {
    std::fprintf(stderr, "usage: desktop_frame_cpu [--frames N]\n");
    return 2;
  }

  // Past the intro, as the rest of a run is.
  const auto server = open_desktop_window("desktop_frame_cpu");
  if (!server) return 1;

  const double x_before = child_cpu_seconds("Xvfb");
  const double cpu_before = process_cpu_seconds();
  const auto start = std::chrono::steady_clock::now();
  for (int f = 0; f < frames; ++f) on_display();
  glFinish();
  XSync(glXGetCurrentDisplay(), False);  // the server has taken every swap
  const std::chrono::duration<double> wall =
      std::chrono::steady_clock::now() - start;
  const double cpu = process_cpu_seconds() - cpu_before;
  const double x_after = child_cpu_seconds("Xvfb");

  std::printf(
      "{\"frames\":%d,\"wall_s\":%.6f,\"process_cpu_s\":%.6f,"
      "\"x_server_cpu_s\":%.6f}\n",
      frames, wall.count(), cpu,
      x_before < 0 || x_after < 0 ? -1.0 : x_after - x_before);
  glutExit();
  return 0;
}
