#include "model/ball_model.h"

#include <cmath>
#include <iterator>

namespace {

// The model's pi, a little short of the double nearest to pi.
constexpr double model_pi = 3.1415926535897;
constexpr double inverse_two_pi = 0.15915494309190006;  // 1 / (2 model_pi)
constexpr double inverse_steps_per_period = 0.006666666666666667;  // 1 / 150
// Each contact step moves the contact clock on by five 150ths of a period,
// and the release is evaluated at five half periods.
constexpr double contact_stride = 5.0;

// In parameter order, as are the parameter submenus' labels
// (menus/menu_logic.cpp), the HUD's lines (draw/hud_lines.cpp) and the trace
// events' names (trace/events.cpp); each table fails to compile if it is
// not one entry per parameter.
constexpr float BallParams::*const param_fields[] = {
    &BallParams::vxo, &BallParams::vyo,    &BallParams::vthetao,
    &BallParams::Y,   &BallParams::radius, &BallParams::mass,
    &BallParams::nu,  &BallParams::gravity};
static_assert(std::size(param_fields) == param_count,
              "one field for every parameter");

// The projectile solution at flight time t, from the launch values p.
double flight_height(const BallParams& p, double t) {
  const double vyo = p.vyo;
  const double gravity = p.gravity;
  return vyo * t - (gravity * 0.5) * t * t;
}

double flight_vy(const BallParams& p, double t) {
  const double vyo = p.vyo;
  const double gravity = p.gravity;
  return vyo - gravity * t;
}

// The time at which the height returns to 0: 2 vyo / g for a rising launch.
double landing_time(const BallParams& p) {
  const double vyo = p.vyo;
  const double gravity = p.gravity;
  return (-vyo - std::sqrt(vyo * vyo)) / (-gravity);
}

// A flight step: the pose at the time the step began, then the clocks on.
void flight_step(ModelState& m) {
  const BallParams& p = m.current_params;
  const double t = m.flight_time;
  m.ball_vx = p.vxo;
  m.ball_x = m.relaunch_pending == 1
                 ? 0.0f
                 : static_cast<float>(static_cast<double>(p.vxo) * t +
                                      static_cast<double>(m.phase_start_x));
  m.ball_vtheta = p.vthetao;
  m.ball_angle = static_cast<float>(static_cast<double>(p.vthetao) * t);
  m.relaunch_pending = 0;
  m.sim_clock = static_cast<float>(static_cast<double>(m.flight_dt) +
                                   static_cast<double>(m.sim_clock));
  m.flight_time = static_cast<float>(static_cast<double>(m.flight_dt) +
                                     static_cast<double>(m.flight_time));
}

// The impact step: the ball was found below the floor. The pose keeps
// ball_x and ball_angle of the last flight step and this step's overshoot in
// ball_y; the velocity at the moment of landing and the contact's constants
// are set for the contact steps.
void start_contact(ModelState& m) {
  BallParams& p = m.current_params;
  const double t = m.flight_time;
  const double dt = m.flight_dt;
  const double impact_clock =
      (static_cast<double>(m.sim_clock) - dt) +
      (static_cast<double>(m.flight_duration) - (t - dt));
  m.flight_time = m.flight_duration;
  p.vyo =
      static_cast<float>(flight_vy(p, static_cast<double>(m.flight_duration)));

  const double mass = p.mass;
  const double radius = p.radius;
  const double stiffness = m.contact_stiffness;
  const double mr2 = (mass * radius) * radius;
  m.moment_of_inertia = static_cast<float>(mr2 * solid_sphere_inertia);
  const double q = mr2 / static_cast<double>(m.moment_of_inertia) + 1.0;
  m.effective_stiffness = static_cast<float>(stiffness * q);
  m.stiffness_per_mass = static_cast<float>(stiffness / mass);
  m.tangential_omega_sq =
      static_cast<float>(static_cast<double>(m.stiffness_per_mass) * q);
  m.spin_coupling = static_cast<float>(
      (stiffness * radius) / static_cast<double>(m.moment_of_inertia));
  const double normal_omega =
      std::sqrt(static_cast<double>(m.effective_stiffness) / mass);
  m.normal_omega = static_cast<float>(normal_omega);
  const double omega_t = std::sqrt(static_cast<double>(m.tangential_omega_sq));
  // The sliding velocity of the lowest point sets the shear spring's swing.
  m.shear_amplitude =
      static_cast<float>((radius * static_cast<double>(m.ball_vtheta) +
                          static_cast<double>(m.ball_vx)) *
                         (1.0 / omega_t));
  m.drift_vx =
      static_cast<float>(static_cast<double>(m.ball_vx) -
                         (static_cast<double>(m.stiffness_per_mass) / omega_t) *
                             static_cast<double>(m.shear_amplitude));
  m.drift_vtheta =
      static_cast<float>(static_cast<double>(m.ball_vtheta) -
                         (static_cast<double>(m.spin_coupling) / omega_t) *
                             static_cast<double>(m.shear_amplitude));

  m.ball_phase = contact_phase;
  m.phase_start_x = m.ball_x;

  const double frequency = static_cast<double>(m.normal_omega) * inverse_two_pi;
  m.contact_dt = (1.0 / frequency) * inverse_steps_per_period;
  m.contact_time = m.contact_dt;
  m.sim_clock = static_cast<float>(impact_clock + m.contact_dt);
  // The exact half period: the unrounded angular frequency is the divisor.
  m.contact_duration = static_cast<float>(model_pi / normal_omega);
}

// The contact solution at contact time tau, from the impact's constants.

// The angular frequency of the oscillation along the floor.
double tangential_omega(const ModelState& m) {
  return std::sqrt(static_cast<double>(m.tangential_omega_sq));
}

// Amplitude of the normal oscillation, stored as a float; negative, as vyo
// points down at the impact.
double normal_amplitude(const ModelState& m) {
  return static_cast<float>(static_cast<double>(m.current_params.vyo) /
                            static_cast<double>(m.normal_omega));
}

double contact_y(const ModelState& m, double a, double tau) {
  return a * std::sin(static_cast<double>(m.normal_omega) * tau);
}

double contact_vy(const ModelState& m, double a, double tau) {
  const double omega_n = m.normal_omega;
  return (a * omega_n) * std::cos(omega_n * tau);
}

// The stretch of the shear spring along the floor.
double shear_stretch(const ModelState& m, double omega_t, double tau) {
  return static_cast<double>(m.shear_amplitude) * std::sin(omega_t * tau);
}

double contact_x(const ModelState& m, double omega_t, double tau) {
  return (static_cast<double>(m.stiffness_per_mass) /
          static_cast<double>(m.tangential_omega_sq)) *
             shear_stretch(m, omega_t, tau) +
         static_cast<double>(m.drift_vx) * tau +
         static_cast<double>(m.phase_start_x);
}

double contact_angle(const ModelState& m, double omega_t, double tau) {
  return (static_cast<double>(m.spin_coupling) /
          static_cast<double>(m.tangential_omega_sq)) *
             shear_stretch(m, omega_t, tau) +
         static_cast<double>(m.drift_vtheta) * tau;
}

double contact_vx(const ModelState& m, double omega_t, double tau) {
  return static_cast<double>(m.drift_vx) +
         (static_cast<double>(m.stiffness_per_mass) / omega_t) *
             (static_cast<double>(m.shear_amplitude) * std::cos(omega_t * tau));
}

double contact_vtheta(const ModelState& m, double omega_t, double tau) {
  return static_cast<double>(m.drift_vtheta) +
         (static_cast<double>(m.spin_coupling) / omega_t) *
             (static_cast<double>(m.shear_amplitude) * std::cos(omega_t * tau));
}

// A contact step: the pose at the contact time at which the step began,
// then the clocks on by a stride.
void contact_step(ModelState& m) {
  const double tau = m.contact_time;
  const double omega_t = tangential_omega(m);
  m.ball_x = static_cast<float>(contact_x(m, omega_t, tau));
  m.ball_angle = static_cast<float>(contact_angle(m, omega_t, tau));
  m.sim_clock = static_cast<float>(static_cast<double>(m.sim_clock) +
                                   contact_stride * m.contact_dt);
  m.contact_time = contact_stride * m.contact_dt + m.contact_time;
}

// The take-off step: the ball has risen above the floor. The release is
// evaluated at five half periods, where both oscillations stand at a cosine
// of -1, and stored as the next flight's launch values.
void take_off(ModelState& m) {
  BallParams& p = m.current_params;
  const double tau = m.contact_time;
  const double a = normal_amplitude(m);
  const double omega_t = tangential_omega(m);
  m.ball_phase = flight_phase;
  m.phase_start_x = m.ball_x;
  m.sim_clock = static_cast<float>(
      (static_cast<double>(m.sim_clock) - m.contact_dt) +
      (static_cast<double>(m.contact_duration) - (tau - m.contact_dt)));
  m.contact_time = contact_stride * static_cast<double>(m.contact_duration);
  const double release = m.contact_time;
  p.vyo = static_cast<float>(contact_vy(m, a, release));
  m.ball_y = static_cast<float>(contact_y(m, a, release));
  m.ball_vx = static_cast<float>(contact_vx(m, omega_t, release));
  p.vxo = m.ball_vx;
  m.ball_vtheta = static_cast<float>(contact_vtheta(m, omega_t, release));
  p.vthetao = m.ball_vtheta;
  m.flight_time = 0;
}

// The motion of the flight at flight time t.
BallMotion flight_motion(const ModelState& m, double t) {
  const BallParams& p = m.current_params;
  BallMotion motion{};
  motion.vx = p.vxo;
  motion.vy = flight_vy(p, t);
  motion.omega = p.vthetao;
  motion.height = flight_height(p, t);
  motion.in_contact = false;
  return motion;
}

// The motion of the contact at contact time tau.
BallMotion contact_motion(const ModelState& m, double tau) {
  const double a = normal_amplitude(m);
  const double omega_t = tangential_omega(m);
  const double omega_n = m.normal_omega;
  BallMotion motion{};
  motion.vx = contact_vx(m, omega_t, tau);
  motion.vy = contact_vy(m, a, tau);
  motion.omega = contact_vtheta(m, omega_t, tau);
  motion.height = contact_y(m, a, tau);
  motion.in_contact = true;
  motion.shear_stretch = shear_stretch(m, omega_t, tau);
  motion.normal_compression = -motion.height;
  motion.shear_stiffness = m.stiffness_per_mass;
  motion.normal_stiffness = omega_n * omega_n;
  return motion;
}

}  // namespace

float& param_field(BallParams& params, int k) {
  return params.*param_fields[k];
}

float param_field(const BallParams& params, int k) {
  return params.*param_fields[k];
}

ModelState start_model() {
  ModelState m;
  derive_contact_stiffness(m);
  return m;
}

void derive_contact_stiffness(ModelState& m) {
  const double y_modulus = m.current_params.Y;
  const double nu = m.current_params.nu;
  m.contact_stiffness = static_cast<float>(y_modulus / (3.0 * (1.0 - nu * nu)));
}

void restart_flight(ModelState& m) {
  m.flight_time = 0;
  m.relaunch_pending = 1;
  m.phase_start_x = 0;
  m.ball_phase = flight_phase;
}

void advance_ball(ModelState& m) {
  if (m.ball_phase == contact_phase) {
    // The height at the contact time at which the step began: above the
    // floor the ball takes off.
    const double y = contact_y(m, normal_amplitude(m), m.contact_time);
    m.ball_y = static_cast<float>(y);
    if (y > 0.0) {
      take_off(m);
    } else {
      contact_step(m);
    }
    return;
  }
  // The height at the flight time at which the step began: below the floor
  // the ball lands.
  m.ball_y = m.relaunch_pending == 1
                 ? 0.0f
                 : static_cast<float>(flight_height(
                       m.current_params, static_cast<double>(m.flight_time)));
  m.flight_duration = static_cast<float>(landing_time(m.current_params));
  if (m.ball_y < 0.0) {
    start_contact(m);
  } else {
    flight_step(m);
  }
}

BallMotion launch_motion(const ModelState& m) { return flight_motion(m, 0.0); }

BallMotion step_motion(const ModelState& before, const ModelState& after) {
  if (before.ball_phase != contact_phase) {
    // A flight step or the impact step: the flight at the time the step
    // began, with the launch values before the impact stored its velocity.
    const double t = before.relaunch_pending == 1
                         ? 0.0
                         : static_cast<double>(before.flight_time);
    return flight_motion(before, t);
  }
  if (after.ball_phase == contact_phase) {
    return contact_motion(before, before.contact_time);
  }
  return launch_motion(after);
}
