// Frames per second of the real frame in a 750 by 750 window on a private
// X server with Mesa's software renderer, timed side by side with a bare
// frame (clear and swap) and with each part of the frame alone, so that the
// share of every part is known.
//
// Usage: frame_bench [--frames N] [--rounds R]
#include <GL/freeglut.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/glut/frame.h"
#include "bench/desktop_window.h"
#include "draw/gl/scene.h"
#include "draw/gl/text.h"
#include "model/ball_model.h"

namespace {

constexpr int window_size = 750;

void clear() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }

void bare_frame() {
  clear();
  glutSwapBuffers();
}

void floor_frame() {
  clear();
  draw_floor();
  glutSwapBuffers();
}

// The two translucent passes exactly as the frame runs them.
void ball_frame() {
  clear();
  glEnable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  const Frame frame = next_frame(animation.model);
  glCullFace(GL_FRONT);
  draw_ball(frame.passes[0]);
  glCullFace(GL_BACK);
  draw_ball(frame.passes[1]);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glutSwapBuffers();
}

void intro_frame() {
  clear();
  draw_text_runs(intro_screen_runs());
  glutSwapBuffers();
}

void hud_frame() {
  clear();
  draw_text_runs(hud_runs(animation.model.param_ratio));
  glutSwapBuffers();
}

// What the HUD asks of GLUT in one frame, without drawing: the window's
// width and height at each of its eight text calls.
void window_queries_frame() {
  clear();
  int sum = 0;
  for (int line = 0; line < 8; ++line) {
    sum += glutGet(GLUT_WINDOW_WIDTH) + glutGet(GLUT_WINDOW_HEIGHT);
  }
  if (sum != 16 * window_size) std::fprintf(stderr, "window size changed\n");
  glutSwapBuffers();
}

struct Variant {
  const char* name;
  void (*frame)();
  std::vector<double> seconds_per_frame;
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 200;
  int rounds = 9;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--frames") == 0) frames = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::atoi(argv[i + 1]);
  }
  if (frames < 1 || rounds < 1) {
    std::fprintf(stderr, "usage: frame_bench [--frames N] [--rounds R]\n");
    return 2;
  }

  // The HUD is showing, as for the rest of a run.
  const auto server = open_desktop_window("frame_bench");
  if (!server) return 1;

  Variant variants[] = {{"frame (on_display)", on_display, {}},
                        {"bare (clear, swap)", bare_frame, {}},
                        {"floor", floor_frame, {}},
                        {"ball passes", ball_frame, {}},
                        {"intro text", intro_frame, {}},
                        {"HUD", hud_frame, {}},
                        {"HUD's 16 glutGet", window_queries_frame, {}}};
  for (int round = 0; round < rounds; ++round) {
    for (Variant& v : variants) {
      const auto start = std::chrono::steady_clock::now();
      for (int f = 0; f < frames; ++f) v.frame();
      glFinish();
      const std::chrono::duration<double> elapsed =
          std::chrono::steady_clock::now() - start;
      v.seconds_per_frame.push_back(elapsed.count() / frames);
    }
  }

  const unsigned cores = std::thread::hardware_concurrency();
  const char* renderer =
      reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  std::printf(
      "frame: %dx%d window, %s, %u cores, median of %d rounds of %d "
      "frames\n",
      window_size, window_size, renderer ? renderer : "?", cores, rounds,
      frames);
  const double frame = median(variants[0].seconds_per_frame);
  const double bare = median(variants[1].seconds_per_frame);
  std::printf("%-20s %10s %10s %12s %14s\n", "variant", "fps", "ms/frame",
              "over bare ms", "share of frame");
  for (const Variant& v : variants) {
    const double t = median(v.seconds_per_frame);
    std::printf("%-20s %10.1f %10.3f %12.3f %13.1f%%\n", v.name, 1.0 / t,
                t * 1e3, (t - bare) * 1e3, 100.0 * (t - bare) / (frame - bare));
  }
  std::printf("frame / bare time: %.2f\n", frame / bare);
  const GLenum error = glGetError();
  // Close the window and the connection while the server still runs.
  glutExit();
  if (error != GL_NO_ERROR) {
    std::fprintf(stderr, "frame_bench: OpenGL error %u\n", error);
    return 1;
  }
  return 0;
}
