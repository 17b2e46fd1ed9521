// The bounce model: an elastic, rough ball launched from a floor, flying in
// closed form and held in contact by two undamped linear springs.
//
// Plain C++: no drawing. Every formula is evaluated in double and rounded to
// float only where a float is stored. advance_ball() takes one step and leaves
// in ball_x, ball_y and ball_angle the pose that this step shows, so the
// front end draws the ball right after each step; step_motion() tells the
// velocities, the spin and the floor's springs at that pose.
#pragma once

struct BallParams {
  float vxo;      // horizontal launch velocity
  float vyo;      // vertical launch velocity, upward positive
  float vthetao;  // launch angular velocity; radius * vthetao is a velocity
  float Y;        // Young's modulus
  float radius;
  float mass;
  float nu;       // Poisson's ratio
  float gravity;  // acts downward
};

// Parameter index k: the field order of BallParams, also the order of
// param_ratio, of the parameter submenus and of the HUD lines.
constexpr int param_count = 8;
float& param_field(BallParams& params, int k);
float param_field(const BallParams& params, int k);

inline constexpr BallParams reference_params{
    1.0f, 40.0f, 1000.0f / 3.0f, 2.06e12f, 0.0075f, 0.000138f, 0.28f, 9.81f};

// A solid ball's moment of inertia about its centre, as a share of m R^2:
// I = 0.4 m R^2.
inline constexpr double solid_sphere_inertia = 0.4;

constexpr int flight_phase = 1;
constexpr int contact_phase = 2;

// The model's state with its start-up values (the stiffness still underived:
// start_model() gives the state that start-up leaves).
struct ModelState {
  BallParams current_params = reference_params;
  float param_ratio[param_count] = {1, 1, 1, 1, 1, 1, 1, 1};

  int ball_phase = flight_phase;
  int relaunch_pending = 0;
  float flight_dt = 0.0035f;
  float flight_time = 0;
  float flight_duration = 0;
  double contact_dt = 0;  // a 150th of the normal period, set at each impact
  double contact_time = 0;
  float contact_duration = 0;  // half a period of the normal oscillation
  float sim_clock = 0;         // simulated time since start-up, never reset

  float ball_x = 0;
  float ball_y = 0;  // height of the ball's lowest point above the floor
  float ball_angle = 0;
  float ball_vx = 0;
  float ball_vtheta = 0;
  float phase_start_x = 0;

  // Contact constants: stiffness from Y and nu, the rest set at each impact.
  float contact_stiffness = 0;
  float moment_of_inertia = 0;
  float effective_stiffness = 0;
  float normal_omega = 0;
  float stiffness_per_mass = 0;
  float tangential_omega_sq = 0;
  float spin_coupling = 0;
  float shear_amplitude = 0;
  float drift_vx = 0;
  float drift_vtheta = 0;
};

// The state that start-up leaves: initial values, with contact_stiffness
// derived from the reference Y and nu.
ModelState start_model();

// contact_stiffness = Y / (3 (1 - nu^2)) from the Y and nu of current_params.
void derive_contact_stiffness(ModelState& m);

// A fresh launch from the floor at the next step, whatever the phase; the
// clock, the parameters, the pose and the contact constants are kept.
void restart_flight(ModelState& m);

// One step of the phase machine: a flight step, the impact step, a contact
// step or the take-off step.
void advance_ball(ModelState& m);

// The ball's motion at the moment whose pose a step shows. Model units: SI
// (m, s, kg), so velocities in m/s and the springs' stiffness per unit mass
// in 1/s^2, and the energy that a spring holds per unit mass is
// 1/2 k s^2 with k its stiffness and s its stretch.
//
// Which moment a step shows: a flight step the moment at which it began; the
// impact step the flight's first moment below the floor; a contact step the
// moment at which it began; the take-off step the release, the moment at
// which the next flight begins.
struct BallMotion {
  double vx;        // m/s, along the floor, to the right
  double vy;        // m/s, upward
  double omega;     // rad/s, counter-clockwise as seen from the camera; the
                    // lowest point slides at vx + radius * omega
  double height;    // m, of the ball's lowest point above the floor: below 0
                    // while pressed into it, and at the impact step
  bool in_contact;  // the floor's two springs hold the ball
  // The floor's springs, all four zero unless in_contact: the shear spring
  // along the floor, which grips the lowest point, and the normal spring
  // across it, which the ball squeezes.
  double shear_stretch;       // m, to the right
  double normal_compression;  // m, the depth of the lowest point below 0
  double shear_stiffness;     // 1/s^2, per unit mass
  double normal_stiffness;    // 1/s^2, per unit mass: the square of the
                              // normal oscillation's angular frequency
};

// The motion of the launch that the next step starts: at start-up, after
// restart_flight() and after a take-off, before a further step is taken.
// The launch values of current_params, on the floor.
BallMotion launch_motion(const ModelState& m);

// The motion that the step from `before` to `after` shows, where `after` is
// `before` advanced by advance_ball(). The take-off step shows the launch
// that its release stored into current_params.
BallMotion step_motion(const ModelState& before, const ModelState& after);
