#include "tests/e2e/watchdog.h"

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The direct children of this process: exactly the processes the test
// started (its X server and the program).
std::vector<pid_t> own_children() {
  std::vector<pid_t> children;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return children;
  while (dirent* entry = readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // "pid (name) state ppid ...": the name may hold blanks, so read after ')'.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) == 2 &&
        parent == getpid()) {
      children.push_back(pid);
    }
  }
  closedir(proc);
  return children;
}

}  // namespace

Watchdog::Watchdog(std::chrono::seconds limit) {
  thread_ = std::thread([this, limit] {
    std::unique_lock<std::mutex> lock(mutex_);
    if (finished_.wait_for(lock, limit, [this] { return done_; })) return;
    std::fprintf(stderr, "watchdog: the test overran its %lld s limit\n",
                 static_cast<long long>(limit.count()));
    const std::vector<pid_t> children = own_children();
    for (pid_t pid : children) kill(pid, SIGTERM);
    // Give them two seconds to go; whatever is left then is killed.
    std::vector<pid_t> left = children;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!left.empty() && std::chrono::steady_clock::now() < deadline) {
      std::vector<pid_t> still;
      for (pid_t pid : left) {
        if (waitpid(pid, nullptr, WNOHANG) == 0) still.push_back(pid);
      }
      left = still;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (pid_t pid : left) kill(pid, SIGKILL);
    std::_Exit(124);
  });
}

Watchdog::~Watchdog() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
  }
  finished_.notify_all();
  thread_.join();
}
