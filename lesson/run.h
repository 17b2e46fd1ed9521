// A run of the animation as a lesson follows it: the steps taken since the
// start, the bounces since the ball was last launched from its starting
// point, the values with which it left the floor at each take-off, and the
// figures of the last step. No drawing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lesson/readouts.h"
#include "menus/menu_logic.h"

// The ball as it left the floor (or as it was launched from its starting
// point: bounce 0).
struct TakeOff {
  int bounce;
  double sim_clock;  // s
  double vx;         // m/s
  double r_omega;    // m/s
  Energies energy;   // J/kg, as it left the floor
};

class LessonRun {
 public:
  // The run follows `animation`, which the caller keeps alive and which has
  // taken no step yet.
  explicit LessonRun(Animation& animation);

  // Changed only through here: the last step's figures are made first.
  Animation& animation() {
    readouts();
    return animation_;
  }
  const Animation& animation() const { return animation_; }
  std::uint64_t steps() const { return steps_; }
  int bounces() const { return bounces_; }
  bool last_step_was_impact() const { return last_step_was_impact_; }
  const std::vector<TakeOff>& take_offs() const { return take_offs_; }
  // The figures of the last step, or of the launch that the next step
  // starts when no step has been taken since. A step's are made when first
  // asked for, from the state before it and the animation after it, which
  // stay as they were until then: a replay of many steps makes only those
  // that it reads.
  const Readouts& readouts() const;
  // The model as it was before the last step (as it is now while no step
  // has been taken): it holds the pose that the step before showed.
  const ModelState& state_before_last_step() const { return before_last_step_; }

  // One model step.
  void step();

  // A menu choice has just relaunched the ball from its starting point: the
  // bounce count starts again.
  void relaunched();

  // A fresh start: the animation back to its start-up state, step 0.
  void restart();

  // What follows the run as it goes: told after every step, after every
  // relaunch and after a restart, once the run has been updated.
  class Observer {
   public:
    virtual ~Observer() = default;
    virtual void stepped() = 0;
    virtual void relaunched() = 0;
    virtual void restarted() = 0;
  };
  // At most one; nullptr for none. The observer outlives its watch.
  void set_observer(Observer* observer) { observer_ = observer; }

  // The run as it stands after some step, to come back to later: the
  // animation and everything the run counts. The take-offs are kept as
  // their number, since a later step only adds to them.
  struct Snapshot {
    Animation animation;
    std::uint64_t steps;
    int bounces;
    bool last_step_was_impact;
    Readouts readouts;
    ModelState before_last_step;
    std::size_t take_off_count;
  };
  Snapshot snapshot() const;
  // Back to `snapshot`, with its take-offs the first take_off_count of
  // `take_offs` (a list that this run's take-offs began, or equal to).
  void restore(const Snapshot& snapshot, const std::vector<TakeOff>& take_offs);

 private:
  void note_launch();

  Animation& animation_;
  std::uint64_t steps_ = 0;
  int bounces_ = 0;
  bool last_step_was_impact_ = false;
  mutable Readouts readouts_{};
  mutable bool readouts_due_ = false;  // readouts_ still those of the step before
  ModelState before_last_step_;
  std::vector<TakeOff> take_offs_;
  Observer* observer_ = nullptr;
};
