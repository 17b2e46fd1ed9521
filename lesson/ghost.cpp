/*
 * Replays a pinned run step by step beside the live one. Pinning stores the run but hides the
 * ghost; a relaunch copies the stored launch into the state, and live steps then advance that
 * copy, either one for one or by comparing summed times.
 */
#include "lesson/ghost.h"

#include <utility>

double step_duration(const ModelState& before, const ModelState& after) {
  if (before.ball_phase == flight_phase) {
    return static_cast<double>(before.flight_dt);
  }
  // A contact step moves the contact time on; the take-off step ends the
  // contact at its last stored time.
  if (after.ball_phase == contact_phase) {
    return after.contact_time - before.contact_time;
  }
  return 0;
}

void GhostRun::pin(PinnedRun pinned) {
  pinned_ = std::move(pinned);
  // The counter is not reset by unpin, so a cached state from an earlier pin cannot match a later
  // one.
  pin_ = ++pins_made_;
  state_.shown = false;
}

void GhostRun::unpin() {
  pin_ = 0;
  state_.shown = false;
}

void GhostRun::relaunched(const ModelState& live) {
  if (!pinned()) return;
  state_.shown = true;
  state_.pin = pin_;
  state_.animation = pinned_.launch;
  state_.before_last_step = pinned_.launch.model;
  state_.by_time = live.flight_dt != pinned_.launch.model.flight_dt;
  state_.steps = 0;
  state_.live_time = 0;
  state_.time = 0;
}

void GhostRun::advance() {
  state_.before_last_step = state_.animation.model;
  advance_ball(state_.animation.model);
  state_.time +=
      step_duration(state_.before_last_step, state_.animation.model);
  ++state_.steps;
}

void GhostRun::live_step(const ModelState& before, const ModelState& after) {
  if (!state_.shown) return;
  if (!state_.by_time) {
    advance();
    return;
  }
  state_.live_time += step_duration(before, after);
  if (state_.animation.model.ball_phase == contact_phase) {
    advance();
    return;
  }
  for (int i = 0; i < max_steps_per_live_step; ++i) {
    const ModelState& m = state_.animation.model;
    // With flight_dt 0.25 and live_time 0.6, a ghost flying from time 0 steps to 0.25 and 0.5,
    // then stops because 0.75 would pass the live run.
    if (state_.time + static_cast<double>(m.flight_dt) > state_.live_time) {
      break;
    }
    advance();
    if (state_.animation.model.ball_phase == contact_phase) break;
  }
}

void GhostRun::restore(const State& state) {
  state_ = state;
  // The pinned run itself is not restored, so a state of another pin would not belong to it.
  if (state_.pin != pin_) state_.shown = false;
}
