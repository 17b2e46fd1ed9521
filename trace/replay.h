// The one order in which a run's menu choices meet its steps: every event
// just before its step, the events of one step in the order given, and the
// choices made after the last step, when asked for, at the end. The trace
// tool's CSV and a lesson's replay of a link both go through it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "menus/menu_logic.h"
#include "model/ball_model.h"
#include "trace/events.h"

class TraceSchedule {
 public:
  // The events still to come after `steps_taken` steps.
  explicit TraceSchedule(std::vector<TraceEvent> events,
                         std::uint64_t steps_taken = 0)
      : events_(std::move(events)), steps_taken_(steps_taken) {
    std::stable_sort(events_.begin(), events_.end(),
                     [](const TraceEvent& a, const TraceEvent& b) {
                       return a.step < b.step;
                     });
  }

  std::uint64_t steps_taken() const { return steps_taken_; }

  // Takes steps until `last` steps have been taken: apply(event) for each
  // event of a step just before it, then step(n) for step n. step returning
  // false ends the run after that step. Returns false if step ended it.
  template <class Apply, class Step>
  bool run_to(std::uint64_t last, Apply&& apply, Step&& step) {
    while (steps_taken_ < last) {
      const std::uint64_t n = ++steps_taken_;
      apply_through(n, apply);
      if (!step(n)) return false;
    }
    return true;
  }

  // The choices made after the last step taken, before the next one:
  // applied now, and not again when the run goes on. Events of later steps
  // wait for their step.
  template <class Apply>
  void apply_after_last_step(Apply&& apply) {
    apply_through(steps_taken_ + 1, apply);
  }

 private:
  template <class Apply>
  void apply_through(std::uint64_t step, Apply& apply) {
    for (; next_event_ < events_.size() && events_[next_event_].step <= step;
         ++next_event_) {
      apply(static_cast<const TraceEvent&>(events_[next_event_]));
    }
  }

  std::vector<TraceEvent> events_;  // by step; one step's in the order given
  std::uint64_t steps_taken_;
  std::size_t next_event_ = 0;
};

// The model driven by a list of events, step by step, as the trace tool
// drives it.
class TraceReplay {
 public:
  explicit TraceReplay(std::vector<TraceEvent> events)
      : schedule_(std::move(events)) {}
  // The same run gone on from `animation`, its state after `steps_taken`
  // steps, with the events still to come.
  TraceReplay(std::vector<TraceEvent> events, const Animation& animation,
              std::uint64_t steps_taken)
      : schedule_(std::move(events), steps_taken), animation_(animation) {}

  // Takes steps until `last` steps have been taken, calling
  // on_step(step, model) after each one; on_step returning false ends the
  // run after that step. Returns false if on_step ended it.
  template <class OnStep>
  bool run_to(std::uint64_t last, OnStep&& on_step) {
    return schedule_.run_to(
        last,
        [this](const TraceEvent& event) {
          apply_trace_event(animation_, event);
        },
        [this, &on_step](std::uint64_t step) {
          advance_ball(animation_.model);
          return on_step(step,
                         static_cast<const ModelState&>(animation_.model));
        });
  }
  void run_to(std::uint64_t last) {
    run_to(last, [](std::uint64_t, const ModelState&) { return true; });
  }

  std::uint64_t steps_taken() const { return schedule_.steps_taken(); }
  // The state after steps_taken() steps. A front end that goes on from here
  // by hand makes later choices with apply_trace_event.
  Animation& animation() { return animation_; }
  const Animation& animation() const { return animation_; }

 private:
  TraceSchedule schedule_;
  Animation animation_;
};
