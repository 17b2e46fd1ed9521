/*
 * Points the process at a private X server, runs start_up there, then pumps GLUT events until a
 * display callback of its own reports the first exposure.
 */
#include "bench/desktop_window.h"

#include <GL/freeglut.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "app/glut/frame.h"
#include "app/glut/start_up.h"

namespace {
bool exposed = false;
void on_exposure() { exposed = true; }
}  // namespace

std::unique_ptr<XvfbServer> open_desktop_window(const char* program) {
  auto server = std::make_unique<XvfbServer>();
  for (const std::string& entry : server->environment()) {
    const std::size_t eq = entry.find('=');
    // Must be in place before start_up, where GLUT connects to the X server.
    setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
  }
  int glut_argc = 1;
  char* glut_argv[] = {const_cast<char*>(program), nullptr};
  start_up(&glut_argc, glut_argv);
  // Replaces on_display, so that an exposure only sets the flag and never advances the model.
  glutDisplayFunc(on_exposure);
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!exposed) {
    glutMainLoopEvent();
    if (std::chrono::steady_clock::now() > deadline) {
      std::fprintf(stderr, "%s: the window was never shown\n", program);
      return nullptr;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  on_display();
  on_display();
  glFinish();
  return server;
}
