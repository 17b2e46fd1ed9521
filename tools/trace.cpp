#include "tools/trace.h"

#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <utility>

#include "tools/number_format.h"

namespace {

constexpr const char* usage_text =
    "usage: quindarvex-trace [--steps N] [--every K] [EVENT ...]\n"
    "\n"
    "Runs the bouncing-ball model without a window and prints CSV: a header,\n"
    "then for every step n from 1 to N that is a multiple of K the state\n"
    "after step n.\n"
    "\n"
    "  --steps N   number of steps (default 2347, one bounce of the\n"
    "              reference ball)\n"
    "  --every K   print every K-th step (default 1)\n"
    "  --help      print this text\n"
    "\n"
    "EVENT is [@S:]CHOICE, the menu choice CHOICE made just before step S\n"
    "(default 1); events for the same step apply in the order given.\n"
    "CHOICE is one of\n"
    "  vxo=V vyo=V vthetao=V Y=V radius=V mass=V nu=V gravity=V\n"
    "              scale that parameter by menu entry V (1 to 7:\n"
    "              -50% -25% -5% +5% +25% +100% +200%)\n"
    "  speed=V     flight time step from speed entry V (1 slower ...\n"
    "              3 demo speed ... 7 super fastest)\n"
    "  keep-original   \"demo keep original data\"\n"
    "  keep-modified   \"demo keep modified data from now\"\n"
    "\n"
    "N, K and S are decimal integers from 1 to 9223372036854775807 (2^63-1);\n"
    "S is at most N.\n"
    "\n"
    "Each row is written within a twentieth of a second of being computed;\n"
    "a run ended by SIGINT, SIGTERM or SIGHUP leaves whole rows only.\n"
    "\n"
    "Exit status: 0 on success, 1 when the output cannot be written, 2 on\n"
    "bad input.\n";

constexpr const char* accepted_forms =
    "accepted: --steps N, --every K, --help, [@S:]CHOICE with CHOICE one of "
    "vxo=V vyo=V vthetao=V Y=V radius=V mass=V nu=V gravity=V speed=V "
    "keep-original keep-modified (V from 1 to 7; N, K, S integers from 1 to "
    "9223372036854775807; S at most N)";

constexpr const char* csv_header =
    "step,phase,sim_clock,ball_x,ball_y,ball_angle,vxo,vyo,vthetao,"
    "flight_time,contact_time\n";

struct ChoiceName {
  std::string_view name;
  TraceEvent::Kind kind;
  int param_index;
  int command;  // 0: the entry value follows as "=V"
};

constexpr ChoiceName choice_names[] = {
    {"vxo", TraceEvent::param, 0, 0},
    {"vyo", TraceEvent::param, 1, 0},
    {"vthetao", TraceEvent::param, 2, 0},
    {"Y", TraceEvent::param, 3, 0},
    {"radius", TraceEvent::param, 4, 0},
    {"mass", TraceEvent::param, 5, 0},
    {"nu", TraceEvent::param, 6, 0},
    {"gravity", TraceEvent::param, 7, 0},
    {"speed", TraceEvent::speed, 0, 0},
    {"keep-original", TraceEvent::keep, 0, keep_original_command},
    {"keep-modified", TraceEvent::keep, 0, keep_modified_command},
};

enum class Number { good, malformed, too_large };

// A decimal integer of digits only, from 1 to max_trace_number.
Number parse_number(std::string_view text, std::uint64_t& result) {
  if (text.empty()) return Number::malformed;
  std::uint64_t value = 0;
  bool too_large = false;
  for (char c : text) {
    if (c < '0' || c > '9') return Number::malformed;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (max_trace_number - digit) / 10) too_large = true;
    if (!too_large) value = value * 10 + digit;
  }
  if (too_large) return Number::too_large;
  if (value == 0) return Number::malformed;
  result = value;
  return Number::good;
}

// The event's parts; `step` is checked only when the rest is good.
Number parse_event(std::string_view text, TraceEvent& event) {
  std::string_view step_text = "1";
  if (!text.empty() && text.front() == '@') {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return Number::malformed;
    step_text = text.substr(1, colon - 1);
    text.remove_prefix(colon + 1);
  }
  TraceEvent parsed;
  bool known = false;
  for (const ChoiceName& choice : choice_names) {
    if (choice.command != 0) {
      if (text != choice.name) continue;
      parsed.value = choice.command;
    } else {
      if (text.size() != choice.name.size() + 2 ||
          text.substr(0, choice.name.size()) != choice.name ||
          text[choice.name.size()] != '=') {
        continue;
      }
      const char digit = text.back();
      if (digit < '1' || digit > '0' + menu_entry_count) break;
      parsed.value = digit - '0';
    }
    parsed.kind = choice.kind;
    parsed.param_index = choice.param_index;
    known = true;
    break;
  }
  if (!known) return Number::malformed;
  const Number step = parse_number(step_text, parsed.step);
  if (step == Number::good) event = parsed;
  return step;
}

// The argument as printable text, so that the complaint stays one line.
std::string printable(std::string_view text) {
  std::string shown;
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      shown += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      shown += escaped;
    }
  }
  return shown;
}

std::string complaint(std::string_view argument, const char* reason) {
  return std::string("quindarvex-trace: ") + reason + " '" +
         printable(argument) + "'; " + accepted_forms;
}

const char* event_reason(Number number) {
  return number == Number::too_large
             ? "event step too large (at most 9223372036854775807):"
             : "unknown event";
}

// The one reading of a command line, for the tool and for check_*.
std::string check_arguments(const std::vector<std::string_view>& args,
                            TraceOptions& result) {
  TraceOptions options;
  std::vector<std::string_view> event_texts;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--help") {
      options.help = true;
      result = std::move(options);
      return {};
    }
    if (arg == "--steps" || arg == "--every") {
      std::uint64_t& target = arg == "--steps" ? options.steps : options.every;
      if (i + 1 >= args.size()) return complaint(arg, "missing number after");
      switch (parse_number(args[i + 1], target)) {
        case Number::good:
          break;
        case Number::malformed:
          return complaint(args[i + 1], "not a positive integer:");
        case Number::too_large:
          return complaint(args[i + 1],
                           "number too large (at most 9223372036854775807):");
      }
      ++i;
      continue;
    }
    if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
      return complaint(arg, "unknown option");
    }
    TraceEvent event;
    const Number number = parse_event(arg, event);
    if (number != Number::good) return complaint(arg, event_reason(number));
    options.events.push_back(event);
    event_texts.push_back(arg);
  }
  for (std::size_t i = 0; i < options.events.size(); ++i) {
    if (options.events[i].step > options.steps) {
      return complaint(event_texts[i], "event step beyond the last step:");
    }
  }
  result = std::move(options);
  return {};
}

// Buffered CSV rows; numbers are formatted as printf's "%.9g" and "%.17g"
// would format them, without printf's per-call cost. The buffer is handed
// to the sink at row ends only: when the next row might not fit, when a
// row has waited for the sink's max_wait, and at the end.
class RowWriter {
 public:
  explicit RowWriter(TraceSink& sink)
      : sink_(sink), max_wait_(sink.max_wait()) {}
  RowWriter(const RowWriter&) = delete;
  RowWriter& operator=(const RowWriter&) = delete;

  void header() {
    started_row();
    text(csv_header);
  }
  void row(std::uint64_t step, const ModelState& m) {
    started_row();
    const BallParams& p = m.current_params;
    const float floats[] = {m.sim_clock, m.ball_x, m.ball_y,  m.ball_angle,
                            p.vxo,       p.vyo,    p.vthetao, m.flight_time};
    integer(step);
    text(",");
    integer(static_cast<std::uint64_t>(m.ball_phase));
    std::size_t column = 0;
    for (float value : floats) {
      text(",");
      real(value, 9, column++);
    }
    text(",");
    real(m.contact_time, 17, column);
    text("\n");
  }
  // Between steps: hands the rows over if one has waited long enough.
  // Returns false when the run is to end.
  bool poll() {
    if (sink_.stop_requested()) {
      flush();
      stopped_ = true;
      return false;
    }
    if (used_ > 0 && max_wait_.count() > 0 &&
        std::chrono::steady_clock::now() - waiting_since_ >= max_wait_) {
      flush();
    }
    return !failed_;
  }
  void flush() {
    if (used_ > 0 && !failed_ && !sink_.write(buffer_, used_)) failed_ = true;
    used_ = 0;
  }
  // Whether the sink refused some rows (a full disk, a closed pipe, an
  // interrupted write).
  bool failed() const { return failed_; }
  // Whether the sink asked the run to end.
  bool stopped() const { return stopped_; }

 private:
  static constexpr std::size_t capacity = 1 << 16;
  static constexpr std::size_t max_field = 32;  // format_general's bound
  // 20 digits of step and of phase, 9 numbers and their commas, a newline.
  static constexpr std::size_t max_row = 20 + 20 + 9 * (max_field + 1) + 1;
  static constexpr std::size_t max_columns = 9;
  static_assert(max_row <= capacity, "a row fits in the buffer");

  void started_row() {
    if (used_ + max_row > capacity) flush();
    if (used_ == 0 && max_wait_.count() > 0) {
      waiting_since_ = std::chrono::steady_clock::now();
    }
  }
  void text(std::string_view s) {
    std::memcpy(buffer_ + used_, s.data(), s.size());
    used_ += s.size();
  }
  void integer(std::uint64_t value) {
    used_ = static_cast<std::size_t>(
        std::to_chars(buffer_ + used_, buffer_ + capacity, value).ptr -
        buffer_);
  }
  // Column `column` of the row: a value equal bit for bit to the column's
  // last one (the launch velocities and the contact clock hold still over a
  // whole flight) reuses its text.
  void real(double value, int precision, std::size_t column) {
    LastField& last = last_[column];
    if (last.size == 0 || std::memcmp(&last.value, &value, sizeof value) != 0) {
      last.value = value;
      last.size = static_cast<std::size_t>(
          format_general(last.text, last.text + sizeof last.text, value,
                         precision) -
          last.text);
    }
    text(std::string_view(last.text, last.size));
  }

  struct LastField {
    double value = 0;
    std::size_t size = 0;  // 0: nothing formatted yet
    char text[max_field];
  };
  TraceSink& sink_;
  const std::chrono::steady_clock::duration max_wait_;
  std::chrono::steady_clock::time_point waiting_since_;
  std::size_t used_ = 0;
  bool failed_ = false;
  bool stopped_ = false;
  LastField last_[max_columns];
  // On the heap: a WebAssembly stack may be as small as the buffer.
  const std::unique_ptr<char[]> storage_{new char[capacity]};
  char* const buffer_ = storage_.get();
};

// Steps between two polls of the writer: well under a millisecond.
constexpr std::uint64_t poll_interval = 1024;

// The tool's output: a file descriptor, written with write(2) so that no
// library buffer holds part of a row. A write that a caught signal cuts
// short (to a terminal, say) is finished. To a pipe or a socket at most
// PIPE_BUF bytes go at a time, which a pipe takes whole or not at all: a
// signal that comes while the pipe is full ends the run without waiting
// for the reader, and without leaving part of a row.
class DescriptorSink : public TraceSink {
 public:
  DescriptorSink(int fd, const volatile std::sig_atomic_t* stop)
      : fd_(fd), stop_(stop) {
    struct stat status;
    pipe_ = fstat(fd, &status) == 0 &&
            (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode));
  }
  bool write(const char* data, std::size_t size) override {
    while (size > 0) {
      // Once a stop is asked for, only what the output takes at once: the
      // run ends without waiting for the reader of a full pipe.
      if (stop_requested() && !writable_now()) return false;
      const std::size_t chunk = pipe_ ? row_ends_within(data, size) : size;
      // A chunk once begun is written to its end, whatever comes.
      std::size_t done = 0;
      while (done < chunk) {
        const ssize_t n = ::write(fd_, data + done, chunk - done);
        if (n > 0) {
          done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
          if (done == 0 && stop_requested()) return false;
        } else {
          error_ = n < 0 ? errno : EIO;
          return false;
        }
      }
      data += chunk;
      size -= chunk;
    }
    return true;
  }
  std::chrono::steady_clock::duration max_wait() const override {
    return std::chrono::milliseconds(50);
  }
  bool stop_requested() const override {
    return stop_ != nullptr && *stop_ != 0;
  }
  int error() const { return error_; }

 private:
  // Whether a write of up to PIPE_BUF bytes goes through without waiting.
  bool writable_now() const {
    pollfd ready{fd_, POLLOUT, 0};
    return poll(&ready, 1, 0) == 1 && (ready.revents & POLLOUT) != 0;
  }
  // The longest start of [data, data + size) that ends at a row end and
  // takes at most PIPE_BUF bytes (a longer row, were there one, goes whole).
  static std::size_t row_ends_within(const char* data, std::size_t size) {
    if (size <= PIPE_BUF) return size;
    for (std::size_t end = PIPE_BUF; end > 0; --end) {
      if (data[end - 1] == '\n') return end;
    }
    const void* newline = std::memchr(data, '\n', size);
    return newline == nullptr ? size
                              : static_cast<std::size_t>(
                                    static_cast<const char*>(newline) - data) +
                                    1;
  }
  int fd_;
  const volatile std::sig_atomic_t* stop_;
  bool pipe_ = false;  // or a socket
  int error_ = 0;
};

// A stream without a file descriptor (an in-memory one, say).
class StreamSink : public TraceSink {
 public:
  explicit StreamSink(std::FILE* out) : out_(out) {}
  bool write(const char* data, std::size_t size) override {
    if (std::fwrite(data, 1, size, out_) == size && std::fflush(out_) == 0) {
      return true;
    }
    error_ = errno;
    return false;
  }
  int error() const { return error_; }

 private:
  std::FILE* out_;
  int error_ = 0;
};

int cannot_write(std::FILE* err, int error) {
#ifdef __EMSCRIPTEN__
  // Emscripten's write reports a pipe without reader but sends no SIGPIPE;
  // raise it as the kernel would.
  if (error == EPIPE) std::raise(SIGPIPE);
#endif
  std::fprintf(err, "quindarvex-trace: cannot write the output: %s\n",
               std::strerror(error != 0 ? error : EIO));
  return 1;
}

}  // namespace

bool parse_trace_event(std::string_view text, TraceEvent& out) {
  return parse_event(text, out) == Number::good;
}

std::string format_trace_event(const TraceEvent& event) {
  std::string text = "@" + std::to_string(event.step) + ":";
  for (const ChoiceName& choice : choice_names) {
    if (choice.kind != event.kind) continue;
    if (choice.kind == TraceEvent::keep) {
      if (choice.command != event.value) continue;
      return text + std::string(choice.name);
    }
    if (choice.kind == TraceEvent::param &&
        choice.param_index != event.param_index) {
      continue;
    }
    return text + std::string(choice.name) + "=" + std::to_string(event.value);
  }
  return text;
}

void apply_trace_event(Animation& animation, const TraceEvent& event) {
  switch (event.kind) {
    case TraceEvent::param:
      choose_param(animation, event.param_index, event.value);
      break;
    case TraceEvent::speed:
      choose_speed(animation, event.value);
      break;
    case TraceEvent::keep:
      choose_keep(animation, event.value);
      break;
  }
}

std::string check_trace_arguments(const std::vector<std::string>& args,
                                  TraceOptions& options) {
  return check_arguments(
      std::vector<std::string_view>(args.begin(), args.end()), options);
}

std::string check_trace_events(const std::vector<std::string>& texts,
                               std::vector<TraceEvent>& events) {
  std::vector<TraceEvent> parsed;
  for (const std::string& text : texts) {
    TraceEvent event;
    const Number number = parse_event(text, event);
    if (number != Number::good) return complaint(text, event_reason(number));
    parsed.push_back(event);
  }
  events = std::move(parsed);
  return {};
}

TraceReplay::TraceReplay(std::vector<TraceEvent> events)
    : events_(std::move(events)) {
  std::stable_sort(
      events_.begin(), events_.end(),
      [](const TraceEvent& a, const TraceEvent& b) { return a.step < b.step; });
}

bool write_trace_csv(const TraceOptions& options, TraceSink& sink) {
  RowWriter writer(sink);
  writer.header();
  TraceReplay replay(options.events);
  const std::uint64_t every = options.every > 0 ? options.every : 1;
  std::uint64_t until_row = every;
  replay.run_to(options.steps, [&](std::uint64_t step, const ModelState& m) {
    if (--until_row == 0) {
      until_row = every;
      writer.row(step, m);
    }
    return step % poll_interval != 0 || writer.poll();
  });
  writer.flush();
  return !writer.failed() && !writer.stopped();
}

std::string trace_csv(const TraceOptions& options) {
  std::string text;
  StringTraceSink sink(text);
  write_trace_csv(options, sink);
  return text;
}

int trace_main(int argc, const char* const* argv, std::FILE* out,
               std::FILE* err, const volatile std::sig_atomic_t* stop) {
  const std::vector<std::string_view> args(argv + std::min(argc, 1),
                                           argv + argc);
  TraceOptions options;
  const std::string problem = check_arguments(args, options);
  if (!problem.empty()) {
    std::fprintf(err, "%s\n", problem.c_str());
    return 2;
  }
  if (options.help) {
    if (std::fputs(usage_text, out) < 0 || std::fflush(out) != 0) {
      return cannot_write(err, errno);
    }
    return 0;
  }
  if (std::fflush(out) != 0) return cannot_write(err, errno);
  const int fd = fileno(out);
  if (fd < 0) {
    StreamSink sink(out);
    return write_trace_csv(options, sink) ? 0 : cannot_write(err, sink.error());
  }
  DescriptorSink sink(fd, stop);
  if (write_trace_csv(options, sink) || sink.stop_requested()) return 0;
  return cannot_write(err, sink.error());
}
