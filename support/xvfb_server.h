// A private X server for the window tests and the benchmarks: Xvfb on a free
// display number, with a 24-bit screen, no window manager and no TCP listener.
#pragma once

#include <memory>
#include <string>

#include "support/child_process.h"

class XvfbServer {
 public:
  // Starts Xvfb and waits until it has announced its display (the deadline
  // is ten seconds). Throws if it cannot.
  explicit XvfbServer(int width = 2100, int height = 1600);
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // ":N", for DISPLAY.
  const std::string& display() const { return display_; }

  // Environment entries for a program that should draw on this server with
  // Mesa's software renderer.
  std::vector<std::string> environment() const;

 private:
  std::unique_ptr<ChildProcess> process_;
  std::string display_;
};
