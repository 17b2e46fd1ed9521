// A real ball beside the ideal one: an elastic sphere on a rigid floor,
// pressed by Hertz's normal force and gripped by Mindlin's tangential
// stiffness under Coulomb's limit, integrated through each contact in small
// steps; its flights in closed form, as the ideal ball's are.
//
// Plain C++: no drawing. Model units are SI (m, s, kg, N, J). Everything is
// evaluated and kept in double: the real ball stores nothing as a float.
//
// The laws, for a ball of radius R, Young's modulus E and Poisson's ratio nu
// on a rigid floor, pressed in by the overlap d (the depth of its lowest
// point below the floor):
//   E* = E / (1 - nu^2), a = sqrt(R d)          (contact modulus, radius)
//   F_n = 4/3 E* sqrt(R) d^(3/2),  k_n = dF_n/dd = 2 E* a     (Hertz)
//   G = E / (2 (1 + nu)), G* = G / (2 - nu)
//   k_t = f 8 G* a = f 2 (1 - nu) / (2 - nu) k_n              (Mindlin)
// with f the free factor on the tangential stiffness (1 for Mindlin's).
// The tangential force changes by dF_t = -k_t du as the lowest point moves
// by du along the floor, and is held within mu F_n: beyond that the ball
// slides, and the force stays at the limit.
#pragma once

#include <cstddef>
#include <string_view>

#include "model/ball_model.h"

// How the tangential force follows a contact radius that changes.
enum class TangentialLaw {
  // dF_t = -k_t du whether the overlap grows or shrinks. The default: with
  // the tangential displacement in step with the overlap (u = c d), the
  // force stays c k_t/k_n F_n, a function of the overlap alone, so that the
  // grip stores and returns its energy without loss, and with
  // k_t/k_n = 2/7 the real ball bounces as the ideal one does. It is also
  // the law of Maw, Barber & Fawcett's oblique impacts.
  incremental,
  // As above, but where the overlap shrinks the force is first scaled by
  // k_t(new)/k_t(old), as common DEM codes do, so that the force held by
  // a shrinking contact vanishes with its radius. The scaling takes away
  // energy that no sliding accounts for.
  rescaled,
};

struct RealBall {
  double radius;            // m
  double mass;              // kg
  double young;             // Pa
  double poisson;           // nu, 0 to 0.5
  double friction;          // Coulomb's mu, 0 or more
  double shear_factor = 1;  // f; 1 is Mindlin's stiffness
  // I / (m R^2): solid_sphere_inertia (0.4) or hollow_sphere_inertia.
  double inertia_share = solid_sphere_inertia;
  TangentialLaw law = TangentialLaw::incremental;
};

// A thin-walled hollow ball: I = 2/3 m R^2.
inline constexpr double hollow_sphere_inertia = 2.0 / 3.0;

// A material of the presets. Values from handbooks and from the
// benchmarks named at each in real_contact.cpp.
struct RealMaterial {
  const char* name;
  double young;  // Pa
  double poisson;
  double density;   // kg/m^3
  double friction;  // mu
  // The ideal ball's own Young's modulus, Poisson's ratio and mass instead
  // of the three above (the "reference" preset).
  bool own_params;
};

extern const RealMaterial real_materials[];
extern const std::size_t real_material_count;

// The preset of that name, or nullptr.
const RealMaterial* find_real_material(std::string_view name);

// The ball of a material with the radius of `params` and, for a preset of
// its own parameters, their Y, nu and mass; otherwise the mass of a solid
// ball of the material's density.
RealBall real_ball_of(const RealMaterial& material, const BallParams& params);

// E* = E / (1 - nu^2): the ball on a rigid floor.
double contact_modulus(const RealBall& ball);
// k_t / k_n = f 2 (1 - nu) / (2 - nu).
double stiffness_ratio(const RealBall& ball);
// The factor f that makes k_t / k_n = 2/7, the ideal ball's ratio (whose
// Mindlin value would need nu = 5/6): (2 - nu) / (7 (1 - nu)).
double ideal_shear_factor(double poisson);

// Hertz's closed forms for a head-on impact at speed v (m/s): the largest
// overlap (15 m v^2 / (16 E* sqrt R))^(2/5), the largest force
// 4/3 E* sqrt(R) d_max^(3/2), and the duration 2.868 (m^2/(R E*^2 v))^(1/5).
double hertz_max_overlap(const RealBall& ball, double v);
double hertz_max_force(const RealBall& ball, double v);
double hertz_duration(const RealBall& ball, double v);

// Hertz's law stands on overlaps small beside the radius: beyond a tenth
// of it (a contact radius of a third of the ball's) the ball is no longer
// Hertz's, and past the radius itself the centre would go through the
// floor. Whether an impact at speed v presses the ball in beyond that.
constexpr double max_overlap_share = 0.1;
bool beyond_hertz(const RealBall& ball, double v);

// The normal force at overlap d, and the tangent stiffnesses there.
double hertz_force(const RealBall& ball, double overlap);
double normal_stiffness(const RealBall& ball, double overlap);
double tangential_stiffness(const RealBall& ball, double overlap);

// The integration: a contact takes contact_substeps steps of Hertz's
// duration at its impact speed, a fifteenth of them for each contact step
// that the trace shows.
constexpr int contact_rows = 15;
constexpr int substeps_per_row = 100;
constexpr int contact_substeps = contact_rows * substeps_per_row;

// A contact in progress. x and the angle run on from the impact.
struct RealContact {
  double time = 0;              // s since the impact
  double overlap = 0;           // m, d
  double overlap_rate = 0;      // m/s, dd/dt: the impact speed at first
  double vx = 0;                // m/s
  double omega = 0;             // rad/s, counter-clockwise
  double x = 0;                 // m
  double angle = 0;             // rad
  double normal_force = 0;      // N, on the ball, upward
  double tangential_force = 0;  // N, on the ball at its lowest point, along x
  bool sliding = false;         // the last step ended at Coulomb's limit
  bool stuck_once = false;      // some step ended within the limit
  double slip_work = 0;         // J, done against friction while sliding
  double dt = 0;                // s, the step
  bool released = false;        // the overlap came back to 0
  double release_time = 0;      // s since the impact, interpolated
};

// A contact that begins at the impact with velocity (vx, vy) and spin omega;
// vy < 0, downward. The step is Hertz's duration at speed -vy divided by
// contact_substeps.
RealContact begin_real_contact(const RealBall& ball, double vx, double vy,
                               double omega);

// One step of velocity Verlet: half a kick from the forces, the drift, the
// forces at the new overlap (the tangential force by its law, within
// Coulomb's limit) and the second half kick. The step in which the overlap
// comes back to 0 releases the ball, at the time interpolated linearly
// between the overlaps at its ends; it leaves the step's velocities, which
// no force changes once the contact is gone.
void real_contact_substep(const RealBall& ball, RealContact& c);

// The energies of a contact, J: the ball's motion (translation and spin),
// the squeeze (2/5 F_n d, Hertz's stored energy) and the grip. Under the
// incremental law the grip's energy depends on its path; this is that of
// the grip loaded from nothing in step with the overlap (u = c d, so that
// F_t = -c k_t/k_n F_n): -2/5 F_t u = 3/5 F_t^2 / k_t, exact for that path,
// an estimate for others, and 0 at the release, where the limit mu F_n is.
double motion_energy(const RealBall& ball, double vx, double vy, double omega);
double squeeze_energy(const RealBall& ball, double overlap);
double grip_energy(const RealBall& ball, const RealContact& c);

// The take-off of a whole contact from an impact (vy < 0), with the
// contact's last state.
struct RealBounce {
  double vx;            // m/s, at the release
  double vy;            // m/s, upward
  double omega;         // rad/s
  double duration;      // s, impact to release
  double max_force;     // N, the largest normal force of the steps
  RealContact contact;  // its state at the release
};
RealBounce real_bounce(const RealBall& ball, double vx, double vy,
                       double omega);

// The real ball run step by step beside the ideal one: a flight step takes
// flight_dt in closed form, the impact step stops at the landing, and each
// contact step takes substeps_per_row steps of the contact or ends it at
// the release. Gravity acts in flight only, as in the ideal model.
struct RealRun {
  RealBall ball;
  double gravity = 9.81;
  double flight_dt = 0.0035;
  int phase = flight_phase;
  double clock = 0;  // s, of the state shown
  // The current flight: its launch from the floor; in contact
  // launch_clock is the clock of the impact.
  double launch_clock = 0;  // s
  double launch_x = 0;      // m
  double launch_vx = 0;
  double launch_vy = 0;  // upward, above 0
  double launch_omega = 0;
  double launch_angle = 0;
  double flight_time = 0;  // s since the launch
  RealContact contact;     // while in contact
};

// The run launched at `clock` from x = 0 on the floor.
RealRun launch_real_run(const RealBall& ball, double vx, double vy,
                        double omega, double gravity, double flight_dt,
                        double clock);
void advance_real_run(RealRun& run);

// What a step of the run shows: the state at run.clock.
struct RealView {
  double x;                 // m
  double height;            // m, of the lowest point: -d in contact
  double angle;             // rad, since the start of the run
  double vx;                // m/s
  double vy;                // m/s, upward
  double omega;             // rad/s
  double normal_force;      // N, 0 in flight
  double tangential_force;  // N, 0 in flight
  bool sliding;
};
RealView real_view(const RealRun& run);
