// A run pinned to compare with: its choices kept, and a ghost of it that
// replays the pinned run from its own last launch each time the live run is
// relaunched, beside the live ball. No drawing.
//
// With the same time step of the flight, the ghost takes one step for every
// step of the live run, so that k steps after the live run's relaunch it is
// where the pinned run was k steps after its launch. With another time step
// the two are aligned by the time since each run's own relaunch, summed from
// the steps and their time steps (the model's clock is never reset and
// hardly moves during a contact): the ghost takes the flight steps that keep
// its time at or just behind the live run's, and a contact of the ghost
// shows its steps one live step each, as they come; the flight after it
// catches up.
#pragma once

#include <cstdint>

#include "lesson/record.h"
#include "menus/menu_logic.h"

// What the ghost replays: the pinned run's record, and its state at its last
// launch (start-up, or the last choice made), before its next step.
struct PinnedRun {
  RunRecord record;
  Animation launch;
  std::uint64_t launch_steps = 0;  // the pinned run's steps at that launch
};

// The time that a step from `before` to `after` covers, in seconds: a step
// that begins in flight, the impact step too, one time step of the flight;
// a step that begins in a contact, the contact time that it moves on.
double step_duration(const ModelState& before, const ModelState& after);

class GhostRun {
 public:
  // What moves with the live run; kept with the run's cached states.
  struct State {
    bool shown = false;
    int pin = 0;  // the pin that it replays
    bool by_time = false;
    Animation animation;
    ModelState before_last_step;
    std::uint64_t steps = 0;  // since the launch
    double live_time = 0;     // s, since the live run's relaunch
    double time = 0;          // s, since the ghost's launch
  };

  bool pinned() const { return pin_ != 0; }
  const PinnedRun& pinned_run() const { return pinned_; }
  // A new pin; the ghost appears at the next relaunch.
  void pin(PinnedRun pinned);
  void unpin();

  // The live run has just been relaunched with `live` in force.
  void relaunched(const ModelState& live);
  // The live run has taken a step.
  void live_step(const ModelState& before, const ModelState& after);

  const State& state() const { return state_; }
  // Back to a state kept earlier; a state of an earlier pin shows no ghost.
  void restore(const State& state);

  // A bound on the ghost's steps in one live step, for a ghost whose time
  // step is far smaller than the live run's.
  static constexpr int max_steps_per_live_step = 100000;

 private:
  void advance();

  PinnedRun pinned_;
  int pin_ = 0;
  int pins_made_ = 0;
  State state_;
};
