// The run's timeline: any earlier step of the run shown again, with the
// figures, the ghost and the follow camera as they were at that step.
// No drawing.
//
// The model's state carries its history (its clocks are sums of float
// steps, a bounce rewrites the launch values), so a step is reached again
// by replaying the run from a state cached on the way, never worked out
// from the step's number. The state is cached, together with the ghost and
// the follow camera's shift, at every launch and at every
// checkpoint_interval-th step, so that any step is at most
// checkpoint_interval - 1 steps of replay away, and at the last
// kept_take_offs take-offs, so that the bounces just run are shown again
// at once.
//
// What the timeline holds thus grows with the run's length by one state
// (some 1,300 bytes: the run's and the ghost's animations, the states
// before their last steps, the figures, the real ball beside) every
// checkpoint_interval steps, and by one at each choice that launches the
// ball. The state of an older take-off goes when a new
// one is cached: at the fastest speed the ball takes off every 250 steps
// or so, and a state at each would be most of what a long run holds. A
// step after it is replayed from the state before it, to the same bits.
// The states are held in a deque, which never holds them twice as it
// grows; dropping an older take-off moves the states after it, so no
// reference to a cached state is kept across a step.
//
// Showing an earlier step keeps the rest of the run, to go forward to
// again; a step or a choice made from there (running on) discards the
// later steps and choices. The recorded run is moved back with the run, so
// that its record (the CSV, the link) describes what the page shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "lesson/ghost.h"
#include "lesson/record.h"
#include "lesson/run.h"

class RunTimeline : private LessonRun::Observer {
 public:
  static constexpr std::uint64_t checkpoint_interval = 1024;
  static constexpr std::size_t kept_take_offs = 16;

  // Follows `recorded`'s run from now on, as the run's observer; the run
  // has taken no step yet. `ghost` moves with it.
  RunTimeline(RecordedRun& recorded, GhostRun& ghost);
  ~RunTimeline() override;
  RunTimeline(const RunTimeline&) = delete;
  RunTimeline& operator=(const RunTimeline&) = delete;

  // The follow camera: whether it keeps the ball in view, and its shift
  // along the floor in force, which the page sets before each frame.
  void set_follow(bool on);
  bool follow() const { return follow_; }
  void set_camera_shift(double shift) { camera_shift_ = shift; }
  double camera_shift() const { return camera_shift_; }

  // The last step of the whole run, and the step shown.
  std::uint64_t last_step() const { return last_step_; }
  std::uint64_t step_shown() const;
  // Every choice of the whole run, later ones included.
  const std::vector<TraceEvent>& events() const { return events_; }

  // Shows step `step` (at most last_step()): the state after that many
  // steps, before any choice made after it. The last step shows the whole
  // run again, with the choices made after it.
  void show(std::uint64_t step);

  // The state at the run's last launch (start-up or the last choice made),
  // before its next step, and the steps taken then: what a pin of the run
  // shown replays.
  PinnedRun pin() const;

  std::size_t cached_states() const { return cache_.size(); }

  // A state cached on the way: the run as it stood after `steps` steps,
  // with the first `events` choices of events() made. The run's CSV may be
  // written in parts, each from one of them.
  struct CachedRun {
    std::uint64_t steps;
    std::size_t events;
    const LessonRun::Snapshot* run;  // valid until the next step or choice
  };
  // Every state cached, by step, then by choices, later ones included.
  std::vector<CachedRun> cached_runs() const;

 private:
  enum class Kind { start, choice, take_off, interval };
  struct Cached {
    std::uint64_t steps;
    std::size_t events;  // the choices made by then
    Kind kind;
    LessonRun::Snapshot run;
    GhostRun::State ghost;
    double camera_shift;
  };

  void stepped() override;
  void relaunched() override;
  void restarted() override;
  void chosen() override;
  // A step or a choice made from an earlier step: the later ones go.
  void run_on(std::uint64_t steps_before, std::size_t events_before);
  void cache(Kind kind);
  // The oldest take-off's state gone once more than kept_take_offs are
  // cached.
  void forget_old_take_off();
  // The run's take-offs, which the timeline's list begins, added to it.
  void note_take_offs();
  void restore(const Cached& cached);
  // Whether a cached state lies on the way to step `step`.
  bool leads_to(const Cached& cached, std::uint64_t step) const;

  RecordedRun& recorded_;
  LessonRun& run_;
  GhostRun& ghost_;
  bool replaying_ = false;
  bool follow_ = false;
  double camera_shift_ = 0;
  std::uint64_t last_step_ = 0;
  std::vector<TraceEvent> events_;
  std::vector<TakeOff> take_offs_;
  std::deque<Cached> cache_;  // by step, then by choices
  std::size_t take_off_states_ = 0;  // in cache_
  // What the run shows before the step or choice now made.
  std::uint64_t steps_shown_ = 0;
  std::size_t events_shown_ = 0;
};
