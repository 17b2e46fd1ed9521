#include "lesson/readouts.h"

namespace {

const char* speed_label_of(float flight_dt) {
  for (int value = 1; value <= menu_entry_count; ++value) {
    if (speed_presets[value] == flight_dt) return speed_labels[value];
  }
  return "";
}

// The figures of `motion`, the model's answer for the pose shown, with the
// clock and the settings of `after`.
Readouts readouts(const BallMotion& motion, const Animation& after) {
  const ModelState& m = after.model;
  const double radius = m.current_params.radius;
  const double g = m.current_params.gravity;
  Readouts r{};
  r.vx = motion.vx;
  r.vy = motion.vy;
  r.omega = motion.omega;
  r.r_omega = radius * motion.omega;
  r.height = motion.height;
  Energies& e = r.energy;
  e.horizontal = 0.5 * motion.vx * motion.vx;
  e.spin = 0.5 * solid_sphere_inertia * r.r_omega * r.r_omega;
  e.vertical = 0.5 * motion.vy * motion.vy + g * motion.height;
  if (motion.in_contact) {
    e.grip = 0.5 * motion.shear_stiffness * motion.shear_stretch *
             motion.shear_stretch;
    e.squeeze = 0.5 * motion.normal_stiffness * motion.normal_compression *
                motion.normal_compression;
  }
  e.total = e.along() + e.across();
  r.phase = m.ball_phase;
  r.sim_clock = m.sim_clock;
  r.flight_dt = m.flight_dt;
  r.speed_label = speed_label_of(m.flight_dt);
  r.keep_label =
      after.keep_mode == 1 ? keep_modified_label : keep_original_label;
  return r;
}

}  // namespace

Readouts read_launch(const Animation& a) {
  return readouts(launch_motion(a.model), a);
}

Readouts read_step(const ModelState& before, const Animation& after) {
  return readouts(step_motion(before, after.model), after);
}
