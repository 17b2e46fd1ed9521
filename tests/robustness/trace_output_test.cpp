// The real quindarvex-trace program's output over time: sparse rows reach a
// pipe soon after they are computed, not when a buffer fills, and a run
// interrupted by SIGINT leaves whole rows only, the rows computed before
// the signal among them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The trace program with standard output to a pipe that the test reads, or
// to a file. SIGINT and the other signals act as by default, whatever the
// test runner ignores; the program is killed if the test ends first.
class TraceProcess {
 public:
  TraceProcess(const std::vector<std::string>& args, const std::string& file) {
    std::vector<std::string> argv = {TRACE_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argp;
    for (std::string& arg : argv) argp.push_back(arg.data());
    argp.push_back(nullptr);

    int pipe_fds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (file.empty()) {
      if (pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2");
      posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    } else {
      posix_spawn_file_actions_addopen(&actions, 1, file.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, s);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    const int rc = posix_spawn(&pid_, argp[0], &actions, &attributes,
                               argp.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (pipe_fds[1] >= 0) close(pipe_fds[1]);
    if (rc != 0) {
      if (pipe_fds[0] >= 0) close(pipe_fds[0]);
      throw std::runtime_error("cannot start the trace program");
    }
    out_fd_ = pipe_fds[0];
    if (out_fd_ >= 0) fcntl(out_fd_, F_SETFL, O_NONBLOCK);
  }
  ~TraceProcess() {
    if (!status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_fd_ >= 0) close(out_fd_);
  }
  TraceProcess(const TraceProcess&) = delete;
  TraceProcess& operator=(const TraceProcess&) = delete;

  void signal(int signal_number) { kill(pid_, signal_number); }

  // The processor time the program has used so far (its whole run once it
  // has ended): unlike the time on the clock, it does not grow while the
  // program waits for a processor that other work holds.
  double cpu_seconds() const {
    if (status_) return cpu_at_exit_;
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)),
                           std::istreambuf_iterator<char>());
    // After the name in parentheses: the state (field 3), ... utime (14)
    // and stime (15), in clock ticks.
    std::istringstream fields(text.substr(text.rfind(')') + 1));
    std::string field;
    for (int n = 3; n < 14; ++n) fields >> field;
    unsigned long long user = 0, system = 0;
    fields >> user >> system;
    return static_cast<double>(user + system) /
           static_cast<double>(sysconf(_SC_CLK_TCK));
  }

  // What the pipe holds now, appended to output().
  void read_pipe() {
    char buffer[4096];
    ssize_t n;
    while ((n = read(out_fd_, buffer, sizeof buffer)) > 0 ||
           (n < 0 && errno == EINTR)) {
      if (n > 0) output_.append(buffer, static_cast<std::size_t>(n));
    }
  }
  const std::string& output() const { return output_; }

  // Reads the pipe until it holds `lines` whole lines, up to `limit`.
  bool wait_for_lines(std::size_t lines, milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
      read_pipe();
      std::size_t count = 0;
      for (char c : output_) count += c == '\n';
      if (count >= lines) return true;
      if (Clock::now() >= deadline) return false;
      std::this_thread::sleep_for(milliseconds(1));
    }
  }

  // The exit status, or -signal; nullopt if still running after `limit`.
  std::optional<int> wait_for_exit(milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (!status_) {
      int raw = 0;
      rusage usage{};
      if (wait4(pid_, &raw, WNOHANG, &usage) == pid_) {
        status_ = WIFSIGNALED(raw) ? -WTERMSIG(raw) : WEXITSTATUS(raw);
        cpu_at_exit_ = seconds(usage.ru_utime) + seconds(usage.ru_stime);
      } else if (Clock::now() >= deadline) {
        return std::nullopt;
      } else {
        std::this_thread::sleep_for(milliseconds(2));
      }
    }
    return status_;
  }

 private:
  static double seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
  }

  pid_t pid_ = -1;
  int out_fd_ = -1;
  std::string output_;
  std::optional<int> status_;
  double cpu_at_exit_ = 0;
};

// The file's first `limit` bytes (a file that grows as it is read would
// keep a read to its end going).
std::string read_file(const std::string& path,
                      std::size_t limit = std::size_t(-1)) {
  std::string text;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return text;
  char buffer[1 << 16];
  std::size_t n;
  while (text.size() < limit &&
         (n = std::fread(buffer, 1,
                         std::min(sizeof buffer, limit - text.size()), file)) >
             0) {
    text.append(buffer, n);
  }
  std::fclose(file);
  return text;
}

// A file name for the test's output, the file removed at the end.
struct TempFile {
  explicit TempFile(const char* name)
      : path(::testing::TempDir() + name + std::to_string(getpid())) {}
  ~TempFile() { std::remove(path.c_str()); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::string path;
};

const std::string endless = "1000000000000000";

// Steps per second of processor time for this build on this machine, from
// a timed run; the same however busy the machine is.
double steps_per_second() {
  constexpr long steps = 2000000;
  const TempFile file("trace_rate_");
  TraceProcess run(
      {"--steps", std::to_string(steps), "--every", std::to_string(steps)},
      file.path);
  const std::optional<int> status = run.wait_for_exit(milliseconds(120000));
  EXPECT_EQ(status, 0);
  return steps / std::max(run.cpu_seconds(), 1e-3);
}

// Rows far apart, one per half second of computing: a pipe shows the header
// and the first row within seconds, although a buffer of 64 KiB would fill
// with them only after minutes.
TEST(TraceOutput, SparseRowsReachAPipeSoon) {
  const auto every = std::max<std::uint64_t>(
      1, static_cast<std::uint64_t>(steps_per_second() * 0.5));
  const auto start = Clock::now();
  TraceProcess trace({"--steps", endless, "--every", std::to_string(every)},
                     "");
  ASSERT_TRUE(trace.wait_for_lines(1, milliseconds(5000)))
      << "no header within 5 s";
  const double header_seconds =
      std::chrono::duration<double>(Clock::now() - start).count();
  const auto so_far =
      std::chrono::duration_cast<milliseconds>(Clock::now() - start);
  ASSERT_TRUE(trace.wait_for_lines(2, milliseconds(15000) - so_far))
      << "no row within 15 s (a row every " << every << " steps)";
  const double row_seconds =
      std::chrono::duration<double>(Clock::now() - start).count();
  EXPECT_EQ(trace.output().rfind("step,phase,", 0), 0u);
  EXPECT_NE(trace.output().find("\n" + std::to_string(every) + ","),
            std::string::npos);
  RecordProperty("header_seconds", std::to_string(header_seconds));
  RecordProperty("row_seconds", std::to_string(row_seconds));
}

struct Interruption {
  const char* what;
  bool to_file;
  bool sparse;  // rows about 20 ms apart, else one row per step
  bool reader;  // the test reads the pipe while the program runs
};

void PrintTo(const Interruption& c, std::ostream* out) { *out << c.what; }

class TraceInterrupted : public ::testing::TestWithParam<Interruption> {};

// SIGINT at some moment of a run: the program ends by that signal, and what
// it wrote is whole rows, one after the other from the first. Sparse rows
// computed while the test watched are there, beyond those it saw at the
// start: rows held back are not lost at the signal. Dense rows into a pipe that nobody reads
// fill it and block the program; the signal still ends it at once, and the
// pipe holds whole rows.
TEST_P(TraceInterrupted, LeavesWholeRows) {
  const Interruption& c = GetParam();
  const double rate = c.sparse ? steps_per_second() : 0;
  const std::uint64_t every =
      c.sparse ? std::max<std::uint64_t>(1, static_cast<std::uint64_t>(rate * 0.02))
               : 1;
  const TempFile temp("trace_interrupted_");
  const std::string file = c.to_file ? temp.path : "";
  TraceProcess trace({"--steps", endless, "--every", std::to_string(every)},
                     file);
  auto count_lines = [](const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  };
  // Dense rows to a file grow it faster than it could be read to its end.
  auto visible_lines = [&] {
    if (c.to_file) {
      return count_lines(c.sparse ? read_file(file) : read_file(file, 1 << 16));
    }
    trace.read_pipe();
    return count_lines(trace.output());
  };
  // The first row shows where the test can see it; then the program runs
  // on for a while.
  if (c.to_file || c.reader) {
    const auto deadline = Clock::now() + milliseconds(15000);
    while (visible_lines() < 2) {
      ASSERT_LT(Clock::now(), deadline) << c.what << ": no row";
      std::this_thread::sleep_for(milliseconds(1));
    }
  }
  const auto first_row = Clock::now();
  const std::size_t rows_seen = c.sparse ? visible_lines() - 1 : 0;
  const double cpu_at_first_row = trace.cpu_seconds();
  const auto signalled = first_row + milliseconds(c.sparse ? 600 : 200);
  while (Clock::now() < signalled) {
    if (c.reader) trace.read_pipe();
    std::this_thread::sleep_for(milliseconds(1));
  }
  const double cpu_watched = trace.cpu_seconds() - cpu_at_first_row;
  trace.signal(SIGINT);
  EXPECT_EQ(trace.wait_for_exit(milliseconds(5000)), -SIGINT) << c.what;
  if (!c.to_file) trace.read_pipe();
  const std::string text = c.to_file ? read_file(file) : trace.output();

  ASSERT_FALSE(text.empty()) << c.what;
  ASSERT_EQ(text.back(), '\n') << c.what << ": a row cut short";
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line.rfind("step,phase,", 0), 0u) << c.what;
  std::uint64_t rows = 0;
  while (std::getline(lines, line)) {
    ++rows;
    std::size_t commas = 0;
    for (char ch : line) commas += ch == ',';
    ASSERT_EQ(commas, 10u) << c.what << ": row " << rows << ": " << line;
    ASSERT_EQ(line.rfind(std::to_string(rows * every) + ",", 0), 0u)
        << c.what << ": row " << rows << ": " << line;
  }
  EXPECT_GE(rows, 1u) << c.what;
  if (c.sparse) {
    // The rows computed while the test watched, from the processor time the
    // program had then (however little a busy machine gave it), at half the
    // measured rate.
    const auto computed =
        static_cast<std::uint64_t>(0.5 * cpu_watched * rate / every);
    EXPECT_GE(rows, rows_seen + computed)
        << c.what << ": " << rows_seen << " rows seen at the start, "
        << cpu_watched << " s of computing after that";
    RecordProperty("rows_seen", std::to_string(rows_seen));
    RecordProperty("computed", std::to_string(computed));
  }
  RecordProperty("rows", std::to_string(rows));
}

const Interruption interruptions[] = {
    {"sparse rows to a file", true, true, false},
    {"sparse rows to a pipe", false, true, true},
    {"dense rows to a file", true, false, false},
    {"dense rows to a pipe", false, false, true},
    {"dense rows to a pipe nobody reads", false, false, false},
};

std::string case_name(const ::testing::TestParamInfo<Interruption>& info) {
  std::string name;
  for (const char* p = info.param.what; *p != '\0'; ++p) {
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Outputs, TraceInterrupted,
                         ::testing::ValuesIn(interruptions), case_name);

}  // namespace
