#include "trace/csv.h"

#include <charconv>
#include <cstring>
#include <memory>
#include <string_view>

#include "trace/figures.h"
#include "trace/number_format.h"
#include "trace/real_beside.h"
#include "trace/replay.h"

namespace {

// The figures of the pose a row shows, beside the model's state after the
// step.
struct DerivedRow {
  BallMotion motion;
  MotionFigures figures;
  int bounces;
};

// The real ball's figures at a step: its phase and what it shows.
struct RealRow {
  int phase;
  double clock;
  RealView view;
};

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

  void header(bool derived, bool real = false) {
    started_row();
    if (!derived && !real) {
      text(trace_csv_header);
      return;
    }
    text(std::string_view(trace_csv_header,
                          std::strlen(trace_csv_header) - 1));
    if (derived) text(derived_csv_header);
    if (real) text(real_csv_header);
    text("\n");
  }
  void row(std::uint64_t step, const ModelState& m,
           const DerivedRow* derived = nullptr,
           const RealRow* real_row = nullptr, bool real_columns = false) {
    started_row();
    const BallParams& p = m.current_params;
    const float floats[] = {m.sim_clock, m.ball_x, m.ball_y,  m.ball_angle,
                            p.vxo,       p.vyo,    p.vthetao, m.flight_time};
    integer(step);
    put(',');
    integer(static_cast<std::uint64_t>(m.ball_phase));
    std::size_t column = 0;
    for (float value : floats) {
      put(',');
      real(value, 9, column++);
    }
    put(',');
    real(m.contact_time, 17, column++);
    if (derived != nullptr) {
      const BallMotion& motion = derived->motion;
      const Energies& e = derived->figures.energy;
      const double values[] = {motion.vx,    motion.vy,     motion.omega,
                               derived->figures.r_omega,    e.horizontal,
                               e.spin,       e.vertical,    e.grip,
                               e.squeeze,    e.total};
      // Nine significant digits: the doubles of the model's motion differ
      // in their last bits between the C libraries' sine and cosine, which
      // nine digits do not show.
      for (double value : values) {
        put(',');
        real(value, 9, column++);
      }
      put(',');
      integer(static_cast<std::uint64_t>(derived->bounces));
    }
    if (real_row != nullptr) {
      const RealView& view = real_row->view;
      put(',');
      integer(static_cast<std::uint64_t>(real_row->phase));
      const double values[] = {real_row->clock, view.x,     view.height,
                               view.angle,      view.vx,    view.vy,
                               view.omega,      view.normal_force,
                               view.tangential_force};
      for (double value : values) {
        put(',');
        real(value, 9, column++);
      }
      put(',');
      integer(view.sliding ? 1 : 0);
    } else if (real_columns) {
      text(",,,,,,,,,,,");
    }
    put('\n');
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
  // 20 digits of step, of phase, of the bounces and of the real ball's
  // phase and sliding, 29 numbers and their commas, a newline.
  static constexpr std::size_t max_row = 5 * 21 + 29 * (max_field + 1) + 1;
  static constexpr std::size_t max_columns = 29;
  static_assert(max_row <= capacity, "a row fits in the buffer");

  void started_row() {
    if (used_ + max_row > capacity) flush();
    if (used_ == 0 && max_wait_.count() > 0) {
      waiting_since_ = std::chrono::steady_clock::now();
    }
  }
  void put(char c) { buffer_[used_++] = c; }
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
    // The field's whole slot, a copy of a size known here (no call of a
    // copying routine for a few bytes); the row's room allows it, and only
    // the field's own bytes count.
    std::memcpy(buffer_ + used_, last.text, max_field);
    used_ += last.size;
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

}  // namespace

const char* const trace_csv_header =
    "step,phase,sim_clock,ball_x,ball_y,ball_angle,vxo,vyo,vthetao,"
    "flight_time,contact_time\n";

const char* const derived_csv_header =
    ",vx (m/s),vy (m/s),omega (rad/s),R*omega (m/s),"
    "E horizontal (J/kg),E spin (J/kg),E vertical (J/kg),E grip (J/kg),"
    "E squeeze (J/kg),E sum (J/kg),bounces";

const char* const real_csv_header =
    ",real phase,real clock (s),real x (m),real y (m),real angle (rad),"
    "real vx (m/s),real vy (m/s),real omega (rad/s),real F_n (N),"
    "real F_t (N),real sliding";

RealBall real_trace_ball(const RealTraceOptions& options,
                         const BallParams& params) {
  RealBall ball = real_ball_of(*options.material, params);
  if (options.friction >= 0) ball.friction = options.friction;
  ball.shear_factor = options.shear_factor;
  if (options.hollow) ball.inertia_share = hollow_sphere_inertia;
  return ball;
}

namespace {

// The run with the derived columns, the real ball's or both, from `start`:
// the state before each step is kept, so that the figures are those of the
// pose that the step shows, and the bounces are counted from the last
// launch, which relaunches both balls. The real ball's columns are empty
// while none runs.
bool write_rich_csv(const TraceOptions& options, const TraceStart& start,
                    RowWriter& writer, RealOverlapNote* note) {
  TraceSchedule schedule(options.events, start.steps);
  Animation animation = start.animation;
  ModelState before = animation.model;
  const bool real = real_columns(options);
  RealBeside beside(options.real);
  beside.launched(animation.model, start.steps + 1);
  int bounces = start.bounces;
  const std::uint64_t every = options.every > 0 ? options.every : 1;
  std::uint64_t until_row = every - start.steps % every;
  const bool done = schedule.run_to(
      options.steps,
      [&](const TraceEvent& event) {
        apply_trace_event(animation, event);
        if (!relaunches(event)) {
          beside.choose(event);
          return;
        }
        bounces = 0;
        beside.launched(animation.model, event.step);
      },
      [&](std::uint64_t step) {
        ModelState& m = animation.model;
        before = m;
        advance_ball(m);
        beside.step();
        if (before.ball_phase == flight_phase &&
            m.ball_phase == contact_phase) {
          ++bounces;
        }
        if (--until_row == 0) {
          until_row = every;
          DerivedRow row{};
          RealRow real_row{};
          if (options.derived) {
            row.motion = step_motion(before, m);
            row.figures = motion_figures(row.motion, m.current_params);
            row.bounces = bounces;
          }
          if (beside.running()) {
            real_row.phase = beside.run().phase;
            real_row.clock = beside.run().clock;
            real_row.view = beside.view();
          }
          writer.row(step, m, options.derived ? &row : nullptr,
                     beside.running() ? &real_row : nullptr, real);
        }
        return step % poll_interval != 0 || writer.poll();
      });
  if (note != nullptr) *note = beside.first_beyond();
  return done;
}

// The rows after `start`, to options.steps.
void write_rows(const TraceOptions& options, const TraceStart& start,
                RowWriter& writer, RealOverlapNote* note) {
  if (options.derived || real_columns(options)) {
    write_rich_csv(options, start, writer, note);
    return;
  }
  TraceReplay replay(options.events, start.animation, start.steps);
  const std::uint64_t every = options.every > 0 ? options.every : 1;
  std::uint64_t until_row = every - start.steps % every;
  replay.run_to(options.steps, [&](std::uint64_t step, const ModelState& m) {
    if (--until_row == 0) {
      until_row = every;
      writer.row(step, m);
    }
    return step % poll_interval != 0 || writer.poll();
  });
}

}  // namespace

bool real_columns(const TraceOptions& options) {
  if (options.real.material != nullptr) return true;
  for (const TraceEvent& event : options.events) {
    if (!relaunches(event) && event.step <= options.steps) return true;
  }
  return false;
}

bool write_trace_csv(const TraceOptions& options, TraceSink& sink,
                     RealOverlapNote* note) {
  RowWriter writer(sink);
  writer.header(options.derived, real_columns(options));
  write_rows(options, TraceStart{}, writer, note);
  writer.flush();
  return !writer.failed() && !writer.stopped();
}

std::string trace_csv_header_line(const TraceOptions& options) {
  std::string text;
  StringTraceSink sink(text);
  RowWriter writer(sink);
  writer.header(options.derived, real_columns(options));
  writer.flush();
  return text;
}

bool write_trace_rows(const TraceOptions& options, const TraceStart& start,
                      TraceSink& sink) {
  RowWriter writer(sink);
  write_rows(options, start, writer, nullptr);
  writer.flush();
  return !writer.failed() && !writer.stopped();
}

std::string trace_csv(const TraceOptions& options) {
  std::string text;
  StringTraceSink sink(text);
  write_trace_csv(options, sink);
  return text;
}
