// How the model's steps are spread over the frames that the page draws: the
// desktop's two steps per frame, slow motion down to one step every twenty
// frames, or real time, and whether to stop at each impact. No drawing.
#pragma once

#include "lesson/run.h"

class Pacer {
 public:
  // `steps` model steps every `frames` frames, both at least 1; the default
  // is the desktop's two steps per frame. A rate that steps only every few
  // frames steps in the first frame after it is set.
  void set_rate(int steps, int frames);
  int rate_steps() const { return steps_; }
  int rate_frames() const { return frames_; }

  // Real time: each frame takes the steps that bring the simulated clock up
  // to where the wall clock has gone since real time was switched on: flight
  // steps while one more flight_dt still fits, and every contact step, since
  // a whole contact lasts some 23 ns of simulated time, so that a contact
  // passes within one frame. The rate is not used meanwhile.
  void set_real_time(bool on);
  bool real_time() const { return real_time_; }

  // Stop at each impact: a frame ends right after its impact step.
  void set_pause_at_bounce(bool on) { pause_at_bounce_ = on; }
  bool pause_at_bounce() const { return pause_at_bounce_; }

  struct Outcome {
    int steps;
    bool stopped_at_bounce;
  };
  // The steps of one frame, `wall_seconds` after the last frame (real time
  // only; a long pause counts as max_wall_seconds).
  Outcome run_frame(LessonRun& run, double wall_seconds);

  static constexpr double max_wall_seconds = 0.25;
  // Far more than a quarter second at the smallest flight_dt takes; it only
  // bounds a frame whose clock no longer moves in float precision.
  static constexpr int max_steps_per_frame = 2000;

 private:
  bool take_step(LessonRun& run, Outcome& outcome);

  int steps_ = 2;
  int frames_ = 1;
  int frame_index_ = 0;  // frames since the rate was set
  bool real_time_ = false;
  bool clock_set_ = false;
  double target_clock_ = 0;  // s: where the wall clock wants sim_clock
  bool pause_at_bounce_ = false;
};
