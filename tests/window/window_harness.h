// The program's window, brought up once per test binary on a private X
// server exactly as the program's start-up does, and the means to run frames
// through the real frame code and read back what the X server shows.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/window/x_window.h"

namespace window_test {

constexpr int start_width = 750;  // pixels, the window at start-up
constexpr int start_height = 750;

// Starts the X server and opens the window once, before the first test.
class WindowEnvironment : public ::testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;
};

// The model and the menus as start-up leaves them.
void reset_program();

// One frame through the real display callback, without reading it back.
void run_frame();

// The window's contents as the X server holds them now, after the last
// buffer swap.
Image capture_window();

// run_frame(), then capture_window().
Image frame_and_capture();

// Entry `value` (1 to 7) of parameter k's submenu, chosen as GLUT chooses
// it: the submenu made the current menu, then its callback called.
void choose_param_entry(int k, int value);

// Asks GLUT for a new window size and lets the event loop run until the X
// window has that size and the reshape callback has set the viewport. The
// loop may draw frames meanwhile.
void resize_window(int width, int height);

// Runs `body` with standard output going to a file, and returns what it
// wrote there.
std::string capture_stdout(const std::function<void()>& body);

// A parameterised case's name from its description, letters and digits only.
template <class Case>
std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  std::string name;
  for (const char* p = info.param.name; *p != '\0'; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (std::isalnum(c)) name += static_cast<char>(c);
  }
  return name;
}

// Every test starts with the model and menus fresh and the window at its
// start-up size.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
};

}  // namespace window_test
