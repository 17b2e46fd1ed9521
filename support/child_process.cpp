/*
 * Starts a program through posix_spawnp and follows it by polling, with no thread or signal
 * handler. The constructor leaves the read end of a non-blocking pipe, and the other methods empty
 * it into one growing string whenever they look at the process. The exit status is stored once the
 * process is reaped, and later calls answer from it instead of waiting on the pid again. The
 * destructor ends a process that still runs before it closes the pipe.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace {

// Exit code 3 gives 3 and death by SIGKILL gives -9, so the sign tells the two apart; -1000 lies
// outside both ranges.
int decode(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return -WTERMSIG(raw);
  return -1000;
}

std::string env_name(const std::string& entry) {
  return entry.substr(0, entry.find('='));
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::vector<std::string>& extra_env,
                           bool quiet_stderr) {
  std::vector<std::string> env_strings;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const std::string& extra : extra_env) {
      if (env_name(extra) == env_name(entry)) replaced = true;
    }
    if (!replaced) env_strings.push_back(entry);
  }
  env_strings.insert(env_strings.end(), extra_env.begin(), extra_env.end());
  std::vector<char*> envp;
  for (std::string& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (std::string& s : args) argp.push_back(s.data());
  argp.push_back(nullptr);

  int pipe_fds[2];
  // Close-on-exec keeps both pipe ends out of the new program; the dup2 copy on descriptor 1 does
  // not inherit the flag and survives.
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  if (quiet_stderr) {
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  const int rc = posix_spawnp(&pid_, argp[0], &actions, nullptr, argp.data(),
                              envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[1]);
  // posix_spawnp returns the error number itself. The destructor does not run when a constructor
  // throws, so the read end is closed here.
  if (rc != 0) {
    close(pipe_fds[0]);
    throw std::runtime_error("cannot start " + argv[0] + ": " +
                             std::strerror(rc));
  }
  out_fd_ = pipe_fds[0];
  fcntl(out_fd_, F_SETFL, fcntl(out_fd_, F_GETFL) | O_NONBLOCK);
}

ChildProcess::~ChildProcess() {
  kill_and_wait();
  if (out_fd_ >= 0) close(out_fd_);
}

// Returns at end of file as well as when the pipe is empty for now, so it never blocks.
void ChildProcess::drain() {
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(out_fd_, buffer, sizeof buffer);
    if (n > 0) {
      output_.append(buffer, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;
    }
  }
}

long ChildProcess::status_kb(const std::string& field) const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  const std::string prefix = field + ":";
  std::string line;
  while (std::getline(status, line)) {
    // The colon in the prefix stops a longer field name from matching; atol skips the padding and
    // stops before the unit.
    if (line.rfind(prefix, 0) == 0) {
      return std::atol(line.c_str() + prefix.size());
    }
  }
  return 0;
}

const std::string& ChildProcess::output() {
  drain();
  return output_;
}

bool ChildProcess::running() {
  if (status_) return false;
  int raw = 0;
  const pid_t r = waitpid(pid_, &raw, WNOHANG);
  if (r == pid_) {
    status_ = decode(raw);
    // Output written just before the exit is still in the pipe.
    drain();
    return false;
  }
  return true;
}

std::optional<int> ChildProcess::wait_for_exit(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (running()) {
    // Emptying the pipe while waiting keeps a talkative child from blocking on a full one and
    // never exiting.
    drain();
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return status_;
}

void ChildProcess::kill_and_wait() {
  // Once reaped, the pid may belong to another process, so no signal is sent.
  if (pid_ <= 0 || !running()) return;
  kill(pid_, SIGTERM);
  if (wait_for_exit(std::chrono::seconds(3))) return;
  kill(pid_, SIGKILL);
  int raw = 0;
  if (waitpid(pid_, &raw, 0) == pid_) status_ = decode(raw);
  drain();
}
