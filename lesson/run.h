// A run of the animation as a lesson follows it: the steps taken since the
// start, the bounces since the ball was last launched from its starting
// point, the values with which it left the floor at each take-off, and the
// figures of the last step. No drawing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lesson/measures.h"
#include "lesson/readouts.h"
#include "menus/menu_logic.h"
#include "trace/real_beside.h"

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

  Animation& animation() { return animation_; }
  const Animation& animation() const { return animation_; }
  std::uint64_t steps() const { return steps_; }
  int bounces() const { return bounces_; }
  bool last_step_was_impact() const { return last_step_was_impact_; }
  const std::vector<TakeOff>& take_offs() const { return take_offs_; }
  // The figures of the pose shown: of the last step, or of the start-up
  // launch before the first. A relaunch leaves them, as it leaves the
  // pose: the ball goes to its launch at the next step, which the trace's
  // next row shows.
  const Readouts& readouts() const { return readouts_; }
  // The model's answer for the pose shown, which the figures are worked
  // out from: the step's motion, or the start-up launch's.
  const BallMotion& motion() const { return motion_; }
  // The bounces and the take-offs of the pose shown: those by the last
  // step, which a relaunch leaves too.
  int bounces_shown() const { return bounces_shown_; }
  std::size_t take_offs_shown() const { return take_offs_shown_; }
  // The stopwatch's clock and the last flight's apex and range.
  const FlightMeasures& measures() const { return measures_; }
  // The model as it was before the last step (as it is now while no step
  // has been taken): it holds the pose that the step before showed.
  const ModelState& state_before_last_step() const { return before_last_step_; }
  // The real ball beside the ball, set off at its launches.
  const RealBeside& real() const { return real_; }

  // One model step.
  void step();

  // A menu choice has just relaunched the ball from its starting point: the
  // bounce count starts again.
  void relaunched();

  // A fresh start: the animation back to its start-up state, step 0.
  void restart();

  // A real event (one that relaunches nothing) has just been made: in
  // force at the next relaunch.
  void real_chosen(const TraceEvent& event);

  // What follows the run as it goes: told after every step, after every
  // relaunch and after a restart, once the run has been updated.
  class Observer {
   public:
    virtual ~Observer() = default;
    virtual void stepped() = 0;
    virtual void relaunched() = 0;
    virtual void restarted() = 0;
    // A choice that relaunches nothing (real_chosen).
    virtual void chosen() = 0;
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
    BallMotion motion;
    Readouts readouts;
    int bounces_shown;
    std::size_t take_offs_shown;
    FlightMeasures measures;
    ModelState before_last_step;
    std::size_t take_off_count;
    RealBeside real;
  };
  Snapshot snapshot() const;
  // Back to `snapshot`, with its take-offs the first take_off_count of
  // `take_offs` (a list that this run's take-offs began, or equal to).
  void restore(const Snapshot& snapshot, const std::vector<TakeOff>& take_offs);

 private:
  void note_launch(const Readouts& launch);
  void note_shown();

  Animation& animation_;
  std::uint64_t steps_ = 0;
  int bounces_ = 0;
  bool last_step_was_impact_ = false;
  BallMotion motion_{};
  Readouts readouts_{};
  int bounces_shown_ = 0;
  std::size_t take_offs_shown_ = 0;
  FlightMeasures measures_;
  ModelState before_last_step_;
  std::vector<TakeOff> take_offs_;
  RealBeside real_;
  Observer* observer_ = nullptr;
};
