/*
 * Reads a command line, runs the ball model by it and writes the CSV. trace_main passes the
 * arguments to check_arguments, which either fills a TraceCommandLine or gives back a one-line
 * complaint, and then picks a sink: DescriptorSink when the stream has a file descriptor,
 * StreamSink when it has none. write_trace_csv pushes rows into that sink until the run is over or
 * a write returns false; the sink keeps the error number, which cannot_write turns into a message
 * and exit status 1. check_trace_arguments goes through the same reader, so other callers get the
 * tool's own complaints.
 */
#include "tools/trace_tool.h"

#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

// Printed with fputs, not as a printf format, so the percent signs in it stand for themselves.
constexpr const char* usage_text =
    "usage: quindarvex-trace [--steps N] [--every K] [--derived]\n"
    "                        [--real MATERIAL [--mu M] [--shear F] "
    "[--hollow]]\n"
    "                        [EVENT ...]\n"
    "\n"
    "Runs the bouncing-ball model without a window and prints CSV: a header,\n"
    "then for every step n from 1 to N that is a multiple of K the state\n"
    "after step n.\n"
    "\n"
    "  --steps N   number of steps (default 2347, one bounce of the\n"
    "              reference ball)\n"
    "  --every K   print every K-th step (default 1)\n"
    "  --derived   add the derived columns: vx, vy, omega, R*omega, the\n"
    "              energies per unit mass (horizontal, spin, vertical,\n"
    "              grip, squeeze, sum) and the bounces since the last\n"
    "              choice, all of the pose that ball_x and ball_y show\n"
    "  --real MATERIAL\n"
    "              add the columns of a real ball beside the ideal one:\n"
    "              Hertz's normal force, Mindlin's tangential stiffness\n"
    "              and Coulomb's friction, from the same launch, radius\n"
    "              and gravity, relaunched at every choice; MATERIAL is\n"
    "              reference (the ideal ball's Y, nu and mass), superball,\n"
    "              steel, glass, alumina or aluminium\n"
    "  --mu M      the real ball's friction coefficient, from 0 to 10\n"
    "              (default: the material's)\n"
    "  --shear F   the factor on its tangential stiffness, above 0 and at\n"
    "              most 10 (default 1, Mindlin's; (2-nu)/(7(1-nu)) gives\n"
    "              the ideal ball's ratio of 2/7)\n"
    "  --hollow    a hollow real ball, I = 2/3 m R^2 (default 0.4 m R^2)\n"
    "              A launch that would press the real ball into the floor\n"
    "              by more than a tenth of its radius, beyond Hertz's law,\n"
    "              is run all the same and named in a warning on stderr.\n"
    "  --help      print this text\n"
    "\n"
    "EVENT is [@S:]CHOICE, the menu choice CHOICE made just before step S\n"
    "(default 1); events for the same step apply in the order given.\n"
    "CHOICE is one of\n"
    "  vxo=V vyo=V vthetao=V Y=V radius=V mass=V nu=V gravity=V\n"
    "              scale that parameter by menu entry V (1 to 7:\n"
    "              -50% -25% -5% +5% +25% +100% +200%)\n"
    "  vxo*F vyo*F vthetao*F Y*F radius*F mass*F nu*F gravity*F\n"
    "              set that parameter to its reference value times the\n"
    "              factor F, a decimal number with at most two decimals\n"
    "              from 0.10 to 4.00 (nu*F to 3.50), under the rules of a\n"
    "              menu entry; vyo*1.05 is the same choice as vyo=4\n"
    "  speed=V     flight time step from speed entry V (1 slower ...\n"
    "              3 demo speed ... 7 super fastest)\n"
    "  keep-original   \"demo keep original data\"\n"
    "  keep-modified   \"demo keep modified data from now\"\n"
    "  real=MATERIAL real=MATERIAL/M real=off\n"
    "              the real ball that the next other choice sets off beside\n"
    "              the ideal one (the columns of --real, empty while none\n"
    "              runs), of MATERIAL as for --real and of friction\n"
    "              coefficient M, from 0 to 10 with at most two decimals\n"
    "              (default: the material's); real=off: none; no launch\n"
    "\n"
    "N, K and S are decimal integers from 1 to 9223372036854775807 (2^63-1);\n"
    "S is at most N.\n"
    "\n"
    "Each row is written within a twentieth of a second of being computed;\n"
    "a run ended by SIGINT, SIGTERM or SIGHUP leaves whole rows only.\n"
    "\n"
    "Exit status: 0 on success, 1 when the output cannot be written, 2 on\n"
    "bad input.\n";

// The tail of a complaint unless the caller passes another list. It must hold no newline, because
// a complaint is promised to be one line.
constexpr const char* accepted_forms =
    "accepted: --steps N, --every K, --derived, --help, [@S:]CHOICE with CHOICE one of "
    "vxo=V vyo=V vthetao=V Y=V radius=V mass=V nu=V gravity=V speed=V "
    "keep-original keep-modified, or NAME*F with NAME a parameter (V from 1 "
    "to 7; F from 0.10 to 4.00, nu to 3.50, at most two decimals; N, K, S "
    "integers from 1 to 9223372036854775807; S at most N)";

// The real ball's options, which a complaint about one of them lists.
constexpr const char* accepted_real_forms =
    "accepted: --real MATERIAL with MATERIAL one of reference superball steel "
    "glass alumina aluminium, and after it --mu M (M a decimal number from 0 "
    "to 10), --shear F (F a decimal number above 0 and at most 10), --hollow";

// Adds the space and the quotes around the argument itself, so a reason is passed without a
// trailing space; one that introduces a bad value ends in a colon instead.
std::string complaint_line(const char* reason, std::string_view argument,
                           const char* accepted = accepted_forms) {
  return std::string("quindarvex-trace: ") + reason + " '" +
         printable(argument) + "'; " + accepted;
}

// A decimal number from `least` to `most` (above `least` if not
// `with_least`), as strtod reads it whole.
bool read_decimal(std::string_view text, double least, bool with_least,
                  double most, double& number) {
  // strtod needs a terminating null, which a string_view does not promise.
  const std::string copy(text);
  // Both cases would slip through the test below: strtod skips leading blanks, and for an empty
  // text it stops where it started, which is also the end, with the value 0.
  if (copy.empty() || std::isspace(static_cast<unsigned char>(copy[0]))) {
    return false;
  }
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  // The whole text must be used up, so "0.5x" fails. Not-a-number needs the isfinite test, since
  // it compares false with both bounds and would pass as in range. With least 0 and with_least
  // false, 0 is refused and 0.1 is taken.
  if (end != copy.c_str() + copy.size() || !std::isfinite(value) ||
      value > most || value < least || (!with_least && value == least)) {
    return false;
  }
  // Set only after every test has passed, so a refused text leaves the caller's number as it was.
  number = value;
  return true;
}

// The one reading of a command line, for the tool and for
// check_trace_arguments.
std::string check_arguments(const std::vector<std::string_view>& args,
                            TraceCommandLine& result) {
  // Filled in place of result, which is assigned only on the two good returns; a complaint
  // therefore leaves the caller's options untouched.
  TraceCommandLine options;
  // Runs parallel to options.events, entry for entry, so that the step check after the loop can
  // quote an event as it was typed.
  std::vector<std::string_view> event_texts;
  bool shear_given = false;  // --shear, whatever its factor
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Ends the reading at once: what follows --help is not looked at and the checks after the loop
    // are skipped. A bad argument before it has already returned its complaint, so "--foo --help"
    // is bad input while "--help --foo" prints the usage.
    if (arg == "--help") {
      options.help = true;
      result = std::move(options);
      return {};
    }
    if (arg == "--derived") {
      options.derived = true;
      continue;
    }
    if (arg == "--steps" || arg == "--every") {
      // A reference into the local options, so one branch serves both numbers; if an option is
      // repeated, the last one counts.
      std::uint64_t& target = arg == "--steps" ? options.steps : options.every;
      if (i + 1 >= args.size()) {
        return complaint_line("missing number after", arg);
      }
      if (const auto complaint = read_trace_number(args[i + 1], target)) {
        return trace_complaint_line(*complaint);
      }
      // Steps over the number, which the next round would otherwise try to read as an event.
      ++i;
      continue;
    }
    if (arg == "--real" || arg == "--mu" || arg == "--shear") {
      if (i + 1 >= args.size()) {
        return complaint_line("missing value after", arg, accepted_real_forms);
      }
      // Moves i onto the value, so the loop's own increment then goes past it.
      const std::string_view value = args[++i];
      RealTraceOptions& real = options.real;
      if (arg == "--real") {
        real.material = find_real_material(value);
        if (real.material == nullptr) {
          return complaint_line("unknown material", value, accepted_real_forms);
        }
      } else if (arg == "--mu") {
        if (!read_decimal(value, 0, true, 10, real.friction)) {
          return complaint_line("friction coefficient not from 0 to 10:", value,
                                accepted_real_forms);
        }
      } else if (!read_decimal(value, 0, false, 10, real.shear_factor)) {
        return complaint_line("shear factor not above 0 and at most 10:", value,
                              accepted_real_forms);
      } else {
        // Reached only by a --shear whose factor was good. A flag is needed because the factor
        // alone does not tell whether it was given: --shear 1 equals the default.
        shear_given = true;
      }
      continue;
    }
    if (arg == "--hollow") {
      options.real.hollow = true;
      continue;
    }
    // Must come after the known options. A bare "--" lands here too, while an argument with a
    // single dash goes on to the event reader and gets its complaint.
    if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
      return complaint_line("unknown option", arg);
    }
    TraceEvent event;
    if (const auto complaint = read_trace_event(arg, event)) {
      return trace_complaint_line(*complaint);
    }
    // Kept in the order given, which decides how events of the same step apply.
    options.events.push_back(event);
    event_texts.push_back(arg);
  }
  const RealTraceOptions& real = options.real;
  // Tested after the loop, so --mu or --hollow may stand before or after --real. A friction of 0
  // or more counts as given, so --mu 0 needs a material as well.
  if (real.material == nullptr &&
      (real.friction >= 0 || shear_given || real.hollow)) {
    // Names one option even if several lack their material: --hollow first, then --mu, then
    // --shear.
    return complaint_line("no real ball (--real MATERIAL) for",
                          real.hollow          ? "--hollow"
                          : real.friction >= 0 ? "--mu"
                                               : "--shear",
                          accepted_real_forms);
  }
  // Waits until all arguments are read, since --steps may follow the events. With --steps 40, an
  // event at @40 is good and one at @41 is refused.
  for (std::size_t i = 0; i < options.events.size(); ++i) {
    if (options.events[i].step > options.steps) {
      return trace_complaint_line({TraceReason::event_step_beyond_last_step,
                                   std::string(event_texts[i])});
    }
  }
  result = std::move(options);
  return {};
}

// The tool's output: a file descriptor, written with write(2) so that no
// library buffer holds part of a row. A write that a caught signal cuts
// short (to a terminal, say) is finished. To a pipe or a socket at most
// PIPE_BUF bytes go at a time, which a pipe takes whole or not at all: a
// signal that comes while the pipe is full ends the run without waiting
// for the reader, and without leaving part of a row.
class DescriptorSink : public TraceSink {
 public:
  // The descriptor is borrowed and is not closed here; stop may be null, and must otherwise
  // outlive the sink.
  DescriptorSink(int fd, const volatile std::sig_atomic_t* stop)
      : fd_(fd), stop_(stop) {
    struct stat status;
    // If fstat fails, the output is treated like a file and gets each block in one piece.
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
      // write may take fewer bytes than asked; the rest follows from data + done, so a chunk that
      // has begun still ends at a row end.
      while (done < chunk) {
        const ssize_t n = ::write(fd_, data + done, chunk - done);
        if (n > 0) {
          done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
          // With nothing of the chunk written, the output stands at a row end and the run may stop
          // here. Otherwise the interrupted write is tried again.
          if (done == 0 && stop_requested()) return false;
        } else {
          // A write that returns 0 sets no errno, so EIO stands in to give the message a cause.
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
    // A timeout of 0 makes poll answer at once. POLLOUT is tested on its own because poll also
    // returns 1 for an error or a hang-up.
    pollfd ready{fd_, POLLOUT, 0};
    return poll(&ready, 1, 0) == 1 && (ready.revents & POLLOUT) != 0;
  }
  // The longest start of [data, data + size) that ends at a row end and
  // takes at most PIPE_BUF bytes (a longer row, were there one, goes whole).
  static std::size_t row_ends_within(const char* data, std::size_t size) {
    if (size <= PIPE_BUF) return size;
    // Searches backwards for the last row end that fits. With a PIPE_BUF of 4096 and 10000 bytes
    // in rows of 100, the chunks are 4000, 4000 and 2000 bytes.
    for (std::size_t end = PIPE_BUF; end > 0; --end) {
      if (data[end - 1] == '\n') return end;
    }
    const void* newline = std::memchr(data, '\n', size);
    // Falling back to size keeps the chunk above zero, without which the loop in write would not
    // advance.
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
    // Flushed on each call, so that a failure shows up here and ends the run rather than at a
    // later close.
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
  // An error of 0 means that no cause was recorded; EIO avoids a message that reports success.
  std::fprintf(err, "quindarvex-trace: cannot write the output: %s\n",
               std::strerror(error != 0 ? error : EIO));
  return 1;
}

// The real ball's first launch beyond Hertz's law, in a line of its own.
void warn_beyond_hertz(std::FILE* err, const RealOverlapNote& note) {
  if (!note.beyond) return;
  // Lengths are in metres and are printed in millimetres, hence the factor 1e3.
  std::fprintf(err,
               "quindarvex-trace: warning: the real ball launched before step "
               "%llu is pressed %.3g mm into the floor, more than a tenth of "
               "its radius (%.3g mm): Hertz's law does not hold there\n",
               static_cast<unsigned long long>(note.step), note.overlap * 1e3,
               max_overlap_share * note.radius * 1e3);
}

}  // namespace

std::string trace_complaint_line(const TraceComplaint& complaint) {
  // The temporary string behind c_str() lives until the call returns, and by then its text has
  // been copied into the line.
  return complaint_line(trace_complaint_words(complaint).c_str(),
                        complaint.argument);
}

std::string check_trace_arguments(const std::vector<std::string>& args,
                                  TraceCommandLine& command_line) {
  return check_arguments(
      std::vector<std::string_view>(args.begin(), args.end()), command_line);
}

int trace_main(int argc, const char* const* argv, std::FILE* out,
               std::FILE* err, const volatile std::sig_atomic_t* stop) {
  // Skips the program's name. With argc 0 both ends of the range are argv, which gives an empty
  // list.
  const std::vector<std::string_view> args(argv + std::min(argc, 1),
                                           argv + argc);
  TraceCommandLine options;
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
  // DescriptorSink writes past the stream's buffer, so whatever the caller has left in it must go
  // out first or it would land after the rows.
  if (std::fflush(out) != 0) return cannot_write(err, errno);
  RealOverlapNote note;
  const int fd = fileno(out);
  if (fd < 0) {
    StreamSink sink(out);
    if (!write_trace_csv(options, sink, &note)) {
      return cannot_write(err, sink.error());
    }
    warn_beyond_hertz(err, note);
    return 0;
  }
  DescriptorSink sink(fd, stop);
  const bool written = write_trace_csv(options, sink, &note);
  // A false result has two meanings. If a stop was asked for, the early end counts as success with
  // status 0; otherwise the sink has failed and its error is reported.
  if (!written && !sink.stop_requested()) {
    return cannot_write(err, sink.error());
  }
  // Comes after the rows, and also after a run that was stopped early.
  warn_beyond_hertz(err, note);
  return 0;
}
