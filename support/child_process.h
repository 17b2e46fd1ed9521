// A program started by a test or a benchmark, its standard output captured,
// ended only by the one that started it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

class ChildProcess {
 public:
  // Starts argv[0] (searched on PATH) with the current environment plus
  // `extra_env` ("NAME=value" entries, replacing any of the same name).
  // Standard input is /dev/null; standard output goes to a pipe that
  // output() drains; standard error is inherited, unless `quiet_stderr`.
  ChildProcess(const std::vector<std::string>& argv,
               const std::vector<std::string>& extra_env = {},
               bool quiet_stderr = false);
  ~ChildProcess();  // ends the process if it still runs
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  bool running();
  // Waits up to `limit` for the process to end; its exit status, or nullopt
  // if it still runs, or -signal if a signal ended it.
  std::optional<int> wait_for_exit(std::chrono::milliseconds limit);
  // Ends the process: SIGTERM, then SIGKILL if it lingers.
  void kill_and_wait();
  // Everything the process has written to standard output so far.
  const std::string& output();
  // A memory figure of the process in kB from /proc/PID/status, such as
  // "VmRSS" (resident now) or "VmHWM" (peak resident); 0 if it cannot be read.
  long status_kb(const std::string& field) const;
  // The file descriptor of the standard-output pipe (non-blocking).
  int output_fd() const { return out_fd_; }

 private:
  void drain();
  pid_t pid_ = -1;
  int out_fd_ = -1;
  std::optional<int> status_;
  std::string output_;
};
