// The trace's CSV: a header, then one row per step (or per K-th step) of a
// run with its menu choices, in the number format of printf's "%.9g" and
// "%.17g". Written to any sink; display-free and free of any I/O.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "menus/menu_logic.h"
#include "model/real_contact.h"
#include "trace/events.h"

// The default step count: one bounce of the reference ball.
constexpr std::uint64_t reference_bounce_steps = 2347;

// The real ball run beside the ideal one: its material, with mu and the
// factor on its tangential stiffness, and its moment of inertia.
struct RealTraceOptions {
  const RealMaterial* material = nullptr;  // none: no real ball
  double friction = -1;                    // below 0: the material's
  double shear_factor = 1;
  bool hollow = false;  // I = 2/3 m R^2 rather than 0.4 m R^2
};

// What a CSV is made of: the steps, the row interval and the events.
struct TraceOptions {
  std::uint64_t steps = reference_bounce_steps;
  std::uint64_t every = 1;
  std::vector<TraceEvent> events;  // in the order given
  // Also the derived columns: the velocities, the spin, the rim's velocity,
  // the energies per unit mass and the bounces since the last launch, all
  // of the pose that the row's ball_x and ball_y show.
  bool derived = false;
  // Also the real ball's columns, after all others: the real ball launched
  // at start-up and at every choice as the ideal one is, from the same
  // launch, radius and gravity, and taking steps of the same flight_dt.
  RealTraceOptions real;
};

// The header of the columns that every CSV has (with its newline).
extern const char* const trace_csv_header;
// The derived columns' header, after the others (with its leading comma).
extern const char* const derived_csv_header;

// The real ball's columns' header, after the others (with its leading
// comma).
extern const char* const real_csv_header;

// Whether the CSV has the real ball's columns: a real ball in the
// options, or a real event among the events of its steps.
bool real_columns(const TraceOptions& options);

// The real ball of `options` for the launch of `params`.
RealBall real_trace_ball(const RealTraceOptions& options,
                         const BallParams& params);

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

// The first launch of the real ball whose impact presses it into the floor
// beyond max_overlap_share of its radius, where Hertz's law no longer
// holds: the step that it comes before, and Hertz's largest overlap there.
struct RealOverlapNote {
  bool beyond = false;
  std::uint64_t step = 0;
  double overlap = 0;  // m
  double radius = 0;   // m
};

// The CSV of `options` (header and rows), handed to `sink`. Returns false
// if the sink refused rows or asked to stop. `note`, if given, is filled
// for the first launch beyond Hertz's law.
bool write_trace_csv(const TraceOptions& options, TraceSink& sink,
                     RealOverlapNote* note = nullptr);

// Where a part of a run's CSV starts: the run's state after `steps` steps,
// with the choices made by then, and the bounces since the last of them
// (the derived columns count them).
struct TraceStart {
  Animation animation;
  std::uint64_t steps = 0;
  int bounces = 0;
};

// The header of the CSV of `options`, with its newline.
std::string trace_csv_header_line(const TraceOptions& options);

// The rows of steps start.steps + 1 to options.steps of the CSV of a run
// that passes through `start`, without the header: byte for byte those of
// write_trace_csv, so that the rows of the parts of a run, joined in order
// under the header, are its CSV. options.events are the choices still to
// come, those made after `start`. A run with the real ball's columns is
// written from its start only: its real ball is not in `start`. Returns
// false as write_trace_csv does.
bool write_trace_rows(const TraceOptions& options, const TraceStart& start,
                      TraceSink& sink);

// The same CSV as one string: byte for byte what
// `quindarvex-trace --steps N --every K EVENT...` prints.
std::string trace_csv(const TraceOptions& options);
