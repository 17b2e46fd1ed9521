// A hard time limit inside a test: should the test overrun, the watchdog
// ends the processes that this test started (its own children, by pid) and
// then the test itself, so that no X server or program outlives it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class Watchdog {
 public:
  explicit Watchdog(std::chrono::seconds limit);
  ~Watchdog();  // the test finished in time
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable finished_;
  bool done_ = false;
  std::thread thread_;
};
