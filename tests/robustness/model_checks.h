// Checks on the model's state shared by the robustness tests.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

#include "model/ball_model.h"

// Every number the model holds is finite.
inline bool finite_state(const ModelState& m) {
  const BallParams& p = m.current_params;
  const double values[] = {
      p.vxo, p.vyo, p.vthetao, p.Y, p.radius, p.mass, p.nu, p.gravity,
      m.flight_dt, m.flight_time, m.flight_duration, m.contact_dt,
      m.contact_time, m.contact_duration, m.sim_clock, m.ball_x, m.ball_y,
      m.ball_angle, m.ball_vx, m.ball_vtheta, m.phase_start_x,
      m.contact_stiffness, m.moment_of_inertia, m.effective_stiffness,
      m.normal_omega, m.stiffness_per_mass, m.tangential_omega_sq,
      m.spin_coupling, m.shear_amplitude, m.drift_vx, m.drift_vtheta};
  for (double v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

inline double relative_gap(double value, double expected) {
  return std::fabs(value - expected) / std::fabs(expected);
}

// A gap as short text for the test report.
inline std::string gap_text(double gap) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", gap);
  return text;
}
