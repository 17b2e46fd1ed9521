/*
 * Gathers one set of figures from a pose's motion and the state left behind: read_launch and
 * read_step differ only in how they obtain the motion, and both finish in read_motion.
 */
#include "lesson/readouts.h"

namespace {

// Compares floats exactly, so a time step equal to no preset gets an empty label. The preset
// tables are read from index 1.
const char* speed_label_of(float flight_dt) {
  for (int value = 1; value <= menu_entry_count; ++value) {
    if (speed_presets[value] == flight_dt) return speed_labels[value];
  }
  return "";
}

}  // namespace

Readouts read_motion(const BallMotion& motion, const Animation& after) {
  const ModelState& m = after.model;
  const MotionFigures figures = motion_figures(motion, m.current_params);
  Readouts r{};
  r.vx = motion.vx;
  r.vy = motion.vy;
  r.omega = motion.omega;
  r.r_omega = figures.r_omega;
  r.height = motion.height;
  r.energy = figures.energy;
  r.phase = m.ball_phase;
  r.sim_clock = m.sim_clock;
  r.flight_dt = m.flight_dt;
  r.speed_label = speed_label_of(m.flight_dt);
  r.keep_mode = after.keep_mode;
  r.keep_label =
      after.keep_mode == 1 ? keep_modified_label : keep_original_label;
  return r;
}

Readouts read_launch(const Animation& a) {
  return read_motion(launch_motion(a.model), a);
}

Readouts read_step(const ModelState& before, const Animation& after) {
  return read_motion(step_motion(before, after.model), after);
}
