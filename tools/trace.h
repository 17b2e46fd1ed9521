// quindarvex-trace: the model run without a window, one CSV row per step.
//
// Besides the tool itself, its parts for other front ends: reading events
// ("@2348:speed=5"), checking a command line or a list of events with the
// tool's own complaint, replaying events, and writing the tool's CSV to a
// string or any other sink. Display-free; the only I/O is trace_main's.
#pragma once

#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "menus/menu_logic.h"
#include "model/ball_model.h"

// The largest step count, row interval and event step: 2^63 - 1, so that no
// step counter can wrap.
constexpr std::uint64_t max_trace_number = 9223372036854775807u;

// The default step count: one bounce of the reference ball.
constexpr std::uint64_t reference_bounce_steps = 2347;

// A menu choice made just before step `step`: the event "[@S:]CHOICE".
struct TraceEvent {
  enum Kind { param, speed, keep };
  Kind kind = param;
  int param_index = 0;  // kind param: the parameter index 0 to 7
  // kind param and speed: the submenu entry, 1 to 7; kind keep:
  // keep_original_command or keep_modified_command.
  int value = 1;
  std::uint64_t step = 1;  // 1 to max_trace_number
};

// Reads one event. Returns false, and leaves `out` alone, for anything that
// is not an event.
bool parse_trace_event(std::string_view text, TraceEvent& out);

// The event as "@S:CHOICE", which parse_trace_event reads back.
std::string format_trace_event(const TraceEvent& event);

// Makes the event's menu choice, as the window's menu makes it.
void apply_trace_event(Animation& animation, const TraceEvent& event);

// What a command line asks for.
struct TraceOptions {
  std::uint64_t steps = reference_bounce_steps;
  std::uint64_t every = 1;
  bool help = false;               // --help: the usage text, no run
  std::vector<TraceEvent> events;  // in the order given
};

// Checks a command line of the tool, without the program's name. Returns an
// empty string and fills `options` if it is good; otherwise the complaint
// that the tool prints for it, one line without its newline, and `options`
// is left alone.
std::string check_trace_arguments(const std::vector<std::string>& args,
                                  TraceOptions& options);

// Checks a list of events alone: each one as the tool reads an event, at
// any step up to max_trace_number. Returns an empty string and fills
// `events` if all are good; otherwise the tool's complaint about the first
// bad one, and `events` is left alone.
std::string check_trace_events(const std::vector<std::string>& texts,
                               std::vector<TraceEvent>& events);

// The model driven by a list of events, step by step, as the tool drives
// it: every event is applied just before its step, events of one step in
// the order given.
class TraceReplay {
 public:
  explicit TraceReplay(std::vector<TraceEvent> events);

  // Takes steps until `last` steps have been taken, calling
  // on_step(step, model) after each one; on_step returning false ends the
  // run after that step. Returns false if on_step ended it.
  template <class OnStep>
  bool run_to(std::uint64_t last, OnStep&& on_step);
  void run_to(std::uint64_t last) {
    run_to(last, [](std::uint64_t, const ModelState&) { return true; });
  }

  std::uint64_t steps_taken() const { return steps_taken_; }
  // The state after steps_taken() steps. A front end that goes on from here
  // by hand makes later choices with apply_trace_event.
  Animation& animation() { return animation_; }
  const Animation& animation() const { return animation_; }

 private:
  std::vector<TraceEvent> events_;  // by step; one step's in the order given
  std::size_t next_event_ = 0;
  std::uint64_t steps_taken_ = 0;
  Animation animation_;
};

template <class OnStep>
bool TraceReplay::run_to(std::uint64_t last, OnStep&& on_step) {
  while (steps_taken_ < last) {
    const std::uint64_t step = ++steps_taken_;
    for (; next_event_ < events_.size() && events_[next_event_].step <= step;
         ++next_event_) {
      apply_trace_event(animation_, events_[next_event_]);
    }
    advance_ball(animation_.model);
    if (!on_step(step, static_cast<const ModelState&>(animation_.model))) {
      return false;
    }
  }
  return true;
}

// Where the CSV goes. It is handed whole rows only.
class TraceSink {
 public:
  virtual ~TraceSink() = default;
  // Takes `size` bytes that end at the end of a row. Returns false if it
  // could not take them all; that ends the run.
  virtual bool write(const char* data, std::size_t size) = 0;
  // How long a finished row may wait in the writer's buffer; zero: until
  // the buffer is full or the run ends.
  virtual std::chrono::steady_clock::duration max_wait() const { return {}; }
  // Asked every few hundred steps; true ends the run, once the rows that
  // wait have been handed over.
  virtual bool stop_requested() const { return false; }
};

// Collects the CSV in a string.
class StringTraceSink : public TraceSink {
 public:
  explicit StringTraceSink(std::string& text) : text_(text) {}
  bool write(const char* data, std::size_t size) override {
    text_.append(data, size);
    return true;
  }

 private:
  std::string& text_;
};

// The CSV that the tool prints for `options` (header and rows; `help` is
// not looked at), handed to `sink`. Returns false if the sink refused rows
// or asked to stop.
bool write_trace_csv(const TraceOptions& options, TraceSink& sink);

// The same CSV as one string: byte for byte what
// `quindarvex-trace --steps N --every K EVENT...` prints.
std::string trace_csv(const TraceOptions& options);

// Runs the tool on a command line; returns the exit status: 0, 1 when `out`
// cannot be written, 2 for bad input. Rows go to `out`, the one-line
// complaint to `err`. A row waits at most a twentieth of a second before it
// is written, and every write ends at the end of a row. If `stop` is given
// and becomes nonzero, the run ends early (status 0): the rows computed so
// far are written as far as the output takes them without waiting.
int trace_main(int argc, const char* const* argv, std::FILE* out,
               std::FILE* err,
               const volatile std::sig_atomic_t* stop = nullptr);
