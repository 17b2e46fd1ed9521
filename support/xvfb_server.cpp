/*
 * Starts Xvfb as a child process and takes the display number from its output. The constructor
 * returns only once that number is known, so environment() can name the display to the programs
 * started afterwards.
 */
#include "support/xvfb_server.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

XvfbServer::XvfbServer(int width, int height) {
  const std::string screen =
      std::to_string(width) + "x" + std::to_string(height) + "x24";
  // Xvfb writes the display number it chose to its standard output.
  process_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"Xvfb", "-displayfd", "1", "-screen", "0",
                               screen, "-nolisten", "tcp", "-noreset"},
      std::vector<std::string>{}, /*quiet_stderr=*/true);
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    const std::string& out = process_->output();
    const std::size_t newline = out.find('\n');
    // The number counts only once its newline is there, since output may arrive in pieces: "12"
    // and a newline give ":12".
    if (newline != std::string::npos) {
      display_ = ":" + out.substr(0, newline);
      return;
    }
    if (!process_->running()) throw std::runtime_error("Xvfb did not start");
    if (std::chrono::steady_clock::now() >= deadline) {
      throw std::runtime_error("Xvfb announced no display in time");
    }
    pollfd fd{process_->output_fd(), POLLIN, 0};
    // Waits at most 50 ms, so an ended server or a passed deadline is noticed even without output.
    poll(&fd, 1, 50);
  }
}

XvfbServer::~XvfbServer() = default;

std::vector<std::string> XvfbServer::environment() const {
  return {"DISPLAY=" + display_, "LIBGL_ALWAYS_SOFTWARE=1"};
}
