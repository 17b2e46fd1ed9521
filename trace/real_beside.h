// The real ball beside the ideal one through a run's choices. What is
// chosen for it (the trace tool's --real for the whole run, or a real
// event, "real=steel/0.25") takes effect at the ideal ball's next launch:
// the real ball is then launched from the same launch, radius and gravity
// with the material and the friction in force, or none when "real=off" is
// in force. Between launches it takes a step for every step of the ideal
// one. Display-free and free of any I/O.
#pragma once

#include <cstdint>

#include "model/real_contact.h"
#include "trace/csv.h"
#include "trace/events.h"

// The real ball as it left the floor, per unit mass so that balls of
// different masses compare.
struct RealTakeOff {
  double vx = 0;       // m/s
  double r_omega = 0;  // m/s
  // J/kg: the energy of its motion along the floor (its horizontal motion
  // and its spin), and what the floor has taken of it since the launch.
  // Its normal motion keeps its energy (Hertz's force is elastic), so that
  // this is all that the contacts took: the work of sliding, and what the
  // grip's changing stiffness does not give back.
  double along = 0;
  double lost = 0;
};

class RealBeside {
 public:
  RealBeside() = default;
  // The whole run's options; a material in them is in force from start-up.
  explicit RealBeside(const RealTraceOptions& options) : chosen_(options) {}

  // A real event: in force at the next launch.
  void choose(const TraceEvent& event);
  // The ideal ball launched with `m` in force, before step `step`.
  void launched(const ModelState& m, std::uint64_t step);
  // A step of the ideal ball taken.
  void step();

  bool running() const { return running_; }
  // Whether some material is in force for the next launch.
  bool chosen() const { return chosen_.material != nullptr; }
  const RealTraceOptions& choice() const { return chosen_; }
  const RealRun& run() const { return run_; }
  RealView view() const { return real_view(run_); }
  // Its launch, then each take-off since.
  const RealTakeOff& take_off() const { return take_off_; }
  // The work done against friction while sliding since the launch, J/kg,
  // as the contact steps sum it.
  double slid() const;
  // Whether the last launch presses the ball in beyond Hertz's law.
  bool beyond_hertz() const { return beyond_; }
  // The first such launch of the run.
  const RealOverlapNote& first_beyond() const { return note_; }

 private:
  void note_take_off();

  RealTraceOptions chosen_;
  bool running_ = false;
  RealRun run_;
  double slid_before_ = 0;   // J, by the contacts ended since the launch
  double launch_along_ = 0;  // J/kg
  RealTakeOff take_off_;
  bool beyond_ = false;
  RealOverlapNote note_;
};

// The event's real ball: its material (nullptr for "real=off") and its
// friction (below 0: the material's).
RealTraceOptions real_choice_of(const TraceEvent& event,
                                const RealTraceOptions& options);
