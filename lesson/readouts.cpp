#include "lesson/readouts.h"

#include <cmath>

namespace {

constexpr double solid_sphere_inertia = 0.4;  // I / (m R^2)

struct Motion {
  double vx, vy, omega, height;
  bool in_contact;
  double grip_stretch;  // of the shear spring, m
};

// The projectile solution at flight time t, from the launch values of `m`.
Motion flight_motion(const ModelState& m, double t) {
  const BallParams& p = m.current_params;
  const double vyo = p.vyo;
  const double g = p.gravity;
  return {p.vxo, vyo - g * t, p.vthetao, vyo * t - (g * 0.5) * t * t, false,
          0.0};
}

// The two oscillations of the contact at contact time tau, with the
// constants that the impact step set into `m` and the vertical velocity of
// the impact that vyo holds; a is stored as a float, as the model stores it.
Motion contact_motion(const ModelState& m, double tau) {
  const double normal_omega = m.normal_omega;
  const double a = static_cast<float>(
      static_cast<double>(m.current_params.vyo) / normal_omega);
  const double omega_t = std::sqrt(static_cast<double>(m.tangential_omega_sq));
  const double amplitude = m.shear_amplitude;
  const double swing = amplitude * std::cos(omega_t * tau);
  return {
      m.drift_vx + (m.stiffness_per_mass / omega_t) * swing,
      (a * normal_omega) * std::cos(normal_omega * tau),
      m.drift_vtheta + (m.spin_coupling / omega_t) * swing,
      a * std::sin(normal_omega * tau),
      true,
      amplitude * std::sin(omega_t * tau),
  };
}

const char* speed_label_of(float flight_dt) {
  for (int value = 1; value <= menu_entry_count; ++value) {
    if (speed_presets[value] == flight_dt) return speed_labels[value];
  }
  return "";
}

// `constants`: the state whose contact constants the energies of the floor's
// springs need; `after`: the state whose clock and settings are shown.
Readouts readouts(const Motion& motion, const ModelState& constants,
                  const Animation& after) {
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
    const double normal_omega = constants.normal_omega;
    e.grip = 0.5 * static_cast<double>(constants.stiffness_per_mass) *
             motion.grip_stretch * motion.grip_stretch;
    e.squeeze =
        0.5 * normal_omega * normal_omega * motion.height * motion.height;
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
  return readouts(flight_motion(a.model, 0.0), a.model, a);
}

Readouts read_step(const ModelState& before, const Animation& after) {
  const ModelState& m = after.model;
  if (before.ball_phase != contact_phase) {
    // A flight step or the impact step: the flight at the time the step
    // began, with the launch values before the impact stored its velocity.
    const double t = before.relaunch_pending == 1 ? 0.0 : before.flight_time;
    return readouts(flight_motion(before, t), before, after);
  }
  if (m.ball_phase == contact_phase) {
    return readouts(contact_motion(before, before.contact_time), before, after);
  }
  // The take-off: the release, whose velocities the step stored as the next
  // launch's.
  return readouts(flight_motion(m, 0.0), m, after);
}
