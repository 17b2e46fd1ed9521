#include "model/real_contact.h"

#include <cmath>

namespace {

constexpr double pi = 3.141592653589793;

}  // namespace

// The presets. Handbook figures are typical values of ranges that vary
// with the grade, the finish and the cleanliness of the surfaces; mu is
// the coefficient of the ball on a hard, dry floor.
const RealMaterial real_materials[] = {
    // The ideal ball's own Y, nu and mass with the real laws; mu large
    // enough that the reference launch does not slide through its contact
    // (|vx + R omega| = 3.5 m/s against 7 mu vy = 280 m/s): it slides only
    // as the contact ends, where the normal force and its limit vanish.
    {"reference", 0, 0, 0, 1.0, true},
    // A rubber superball (polybutadiene): E 1 to 10 MPa, nu 0.49 (rubber is
    // nearly incompressible), rho 1100 to 1200 kg/m^3, mu 0.6 to 1.0 on dry
    // hard floors (polymer tables of Callister, "Materials Science and
    // Engineering"; Cross, "Measurements of the horizontal coefficient of
    // restitution for a superball and a tennis ball", Am. J. Phys. 70
    // (2002) 482-489). Hertz's law holds for overlaps small beside R only.
    {"superball", 5.0e6, 0.49, 1150, 0.8, false},
    // Bearing steel: E 200 to 210 GPa, nu 0.29 to 0.30, rho 7800 to
    // 7850 kg/m^3 (ASM Handbook; Marks' Standard Handbook for Mechanical
    // Engineers); mu 0.1 lubricated to 0.8 dry and clean, 0.4 here.
    {"steel", 210e9, 0.30, 7850, 0.4, false},
    // Soda-lime glass: E 63 to 74 GPa, nu 0.21 to 0.23, rho 2500 kg/m^3
    // (handbook values); mu 0.092 measured for glass spheres by Foerster,
    // Louge, Chang & Allia, "Measurements of the collision properties of
    // small spheres", Phys. Fluids 6 (1994) 1108-1115.
    {"glass", 70e9, 0.22, 2500, 0.092, false},
    // Alumina, as Chung & Ooi's oblique impact benchmarks (tests 6 and 7)
    // take it: E 380 GPa, nu 0.23, rho 4000 kg/m^3, mu 0.092 (or 0.0) --
    // Chung & Ooi, "Benchmark tests for verifying discrete element
    // modelling codes at particle impact level", Granular Matter 13 (2011)
    // 643-656.
    {"alumina", 380e9, 0.23, 4000, 0.092, false},
    // Aluminium alloy, the benchmarks' other material: E 70 GPa, nu 0.33,
    // rho 2700 kg/m^3 (ASM Handbook, 6061 and its kind); mu 0.4 to 0.6 dry
    // on steel, 0.4 here.
    {"aluminium", 70e9, 0.33, 2700, 0.4, false},
};
const std::size_t real_material_count =
    sizeof real_materials / sizeof real_materials[0];

const RealMaterial* find_real_material(std::string_view name) {
  for (const RealMaterial& material : real_materials) {
    if (name == material.name) return &material;
  }
  return nullptr;
}

RealBall real_ball_of(const RealMaterial& material, const BallParams& params) {
  RealBall ball{};
  ball.radius = params.radius;
  ball.friction = material.friction;
  if (material.own_params) {
    ball.young = params.Y;
    ball.poisson = params.nu;
    ball.mass = params.mass;
  } else {
    ball.young = material.young;
    ball.poisson = material.poisson;
    const double r = ball.radius;
    ball.mass = material.density * (4.0 / 3.0 * pi) * r * r * r;
  }
  return ball;
}

double contact_modulus(const RealBall& ball) {
  return ball.young / (1.0 - ball.poisson * ball.poisson);
}

double stiffness_ratio(const RealBall& ball) {
  return ball.shear_factor * 2.0 * (1.0 - ball.poisson) / (2.0 - ball.poisson);
}

double ideal_shear_factor(double poisson) {
  return (2.0 - poisson) / (7.0 * (1.0 - poisson));
}

double hertz_max_overlap(const RealBall& ball, double v) {
  const double e_star = contact_modulus(ball);
  return std::pow(
      15.0 * ball.mass * v * v / (16.0 * e_star * std::sqrt(ball.radius)), 0.4);
}

double hertz_max_force(const RealBall& ball, double v) {
  return hertz_force(ball, hertz_max_overlap(ball, v));
}

double hertz_duration(const RealBall& ball, double v) {
  const double e_star = contact_modulus(ball);
  return 2.868 *
         std::pow(ball.mass * ball.mass / (ball.radius * e_star * e_star * v),
                  0.2);
}

bool beyond_hertz(const RealBall& ball, double v) {
  return hertz_max_overlap(ball, v) > max_overlap_share * ball.radius;
}

double hertz_force(const RealBall& ball, double overlap) {
  if (overlap <= 0) return 0;
  return 4.0 / 3.0 * contact_modulus(ball) * std::sqrt(ball.radius) * overlap *
         std::sqrt(overlap);
}

double normal_stiffness(const RealBall& ball, double overlap) {
  if (overlap <= 0) return 0;
  return 2.0 * contact_modulus(ball) * std::sqrt(ball.radius * overlap);
}

double tangential_stiffness(const RealBall& ball, double overlap) {
  return stiffness_ratio(ball) * normal_stiffness(ball, overlap);
}

namespace {

double moment_of_inertia(const RealBall& ball) {
  return ball.inertia_share * ball.mass * ball.radius * ball.radius;
}

// The tangential stiffness averaged over the overlaps from d0 to d1, both
// 0 or more and not both 0: k_t/k_n (F_n(d1) - F_n(d0)) / (d1 - d0),
// written without the difference. With it the grip's force follows an
// overlap in step with the tangential displacement exactly, step by step.
double step_stiffness(const RealBall& ball, double d0, double d1) {
  const double s0 = std::sqrt(d0);
  const double s1 = std::sqrt(d1);
  const double secant = 4.0 / 3.0 * contact_modulus(ball) *
                        std::sqrt(ball.radius) * (d1 + s0 * s1 + d0) /
                        (s1 + s0);
  return stiffness_ratio(ball) * secant;
}

}  // namespace

RealContact begin_real_contact(const RealBall& ball, double vx, double vy,
                               double omega) {
  RealContact c;
  c.overlap_rate = -vy;
  c.vx = vx;
  c.omega = omega;
  c.dt = hertz_duration(ball, -vy) / contact_substeps;
  // A ball that does not move into the floor makes no contact: it is
  // released at once, as it came.
  if (!(-vy > 0)) c.released = true;
  return c;
}

void real_contact_substep(const RealBall& ball, RealContact& c) {
  const double mass = ball.mass;
  const double radius = ball.radius;
  const double inertia = moment_of_inertia(ball);
  const double dt = c.dt;
  const double half = 0.5 * dt;
  // The floor pushes the ball up, out of the overlap; the tangential force
  // acts at the lowest point, a radius below the centre.
  c.overlap_rate -= c.normal_force / mass * half;
  c.vx += c.tangential_force / mass * half;
  c.omega += radius * c.tangential_force / inertia * half;

  const double d0 = c.overlap;
  const double d1 = d0 + c.overlap_rate * dt;
  const double slide = (c.vx + radius * c.omega) * dt;
  if (d1 <= 0) {
    const double share = d0 / (d0 - d1);
    c.release_time = c.time + share * dt;
    c.x += c.vx * (share * dt);
    c.angle += c.omega * (share * dt);
    c.time += dt;
    c.overlap = 0;
    c.normal_force = 0;
    c.tangential_force = 0;
    c.sliding = false;
    c.released = true;
    return;
  }
  c.x += c.vx * dt;
  c.angle += c.omega * dt;
  c.time += dt;

  double force = c.tangential_force;
  if (ball.law == TangentialLaw::rescaled && d1 < d0) {
    force *= std::sqrt(d1 / d0);  // k_t(d1) / k_t(d0)
  }
  const double stiffness = step_stiffness(ball, d0, d1);
  const double trial = force - stiffness * slide;
  const double normal = hertz_force(ball, d1);
  const double limit = ball.friction * normal;
  c.sliding = std::fabs(trial) > limit;
  if (c.sliding) {
    // The displacement past the limit is slip, done against the limit.
    c.slip_work += limit * ((std::fabs(trial) - limit) / stiffness);
    force = std::copysign(limit, trial);
  } else {
    c.stuck_once = true;
    force = trial;
  }
  c.overlap = d1;
  c.normal_force = normal;
  c.tangential_force = force;

  c.overlap_rate -= c.normal_force / mass * half;
  c.vx += c.tangential_force / mass * half;
  c.omega += radius * c.tangential_force / inertia * half;
}

double motion_energy(const RealBall& ball, double vx, double vy, double omega) {
  return 0.5 * ball.mass * (vx * vx + vy * vy) +
         0.5 * moment_of_inertia(ball) * omega * omega;
}

double squeeze_energy(const RealBall& ball, double overlap) {
  return 0.4 * hertz_force(ball, overlap) * overlap;
}

double grip_energy(const RealBall& ball, const RealContact& c) {
  const double stiffness = tangential_stiffness(ball, c.overlap);
  if (stiffness <= 0) return 0;
  return 0.6 * c.tangential_force * c.tangential_force / stiffness;
}

RealBounce real_bounce(const RealBall& ball, double vx, double vy,
                       double omega) {
  RealBounce bounce{};
  RealContact c = begin_real_contact(ball, vx, vy, omega);
  while (!c.released) {
    real_contact_substep(ball, c);
    if (c.normal_force > bounce.max_force) bounce.max_force = c.normal_force;
  }
  bounce.vx = c.vx;
  bounce.vy = -c.overlap_rate;
  bounce.omega = c.omega;
  bounce.duration = c.release_time;
  bounce.contact = c;
  return bounce;
}

RealRun launch_real_run(const RealBall& ball, double vx, double vy,
                        double omega, double gravity, double flight_dt,
                        double clock) {
  RealRun run;
  run.ball = ball;
  run.gravity = gravity;
  run.flight_dt = flight_dt;
  run.clock = clock;
  run.launch_clock = clock;
  run.launch_vx = vx;
  run.launch_vy = vy;
  run.launch_omega = omega;
  return run;
}

namespace {

double flight_height(const RealRun& run, double t) {
  return run.launch_vy * t - 0.5 * run.gravity * t * t;
}

}  // namespace

void advance_real_run(RealRun& run) {
  if (run.phase == contact_phase) {
    RealContact& c = run.contact;
    for (int i = 0; i < substeps_per_row && !c.released; ++i) {
      real_contact_substep(run.ball, c);
    }
    const double impact_clock = run.launch_clock;
    if (!c.released) {
      run.clock = impact_clock + c.time;
      return;
    }
    run.phase = flight_phase;
    run.launch_clock = impact_clock + c.release_time;
    run.clock = run.launch_clock;
    run.launch_x = c.x;
    run.launch_vx = c.vx;
    run.launch_vy = -c.overlap_rate;
    run.launch_omega = c.omega;
    run.launch_angle = c.angle;
    run.flight_time = 0;
    return;
  }
  const double t = run.flight_time + run.flight_dt;
  if (flight_height(run, t) >= 0) {
    run.flight_time = t;
    run.clock = run.launch_clock + t;
    return;
  }
  // The landing: the step stops at it, and the contact begins. While in
  // contact launch_clock holds the clock of the impact.
  const double landing = 2.0 * run.launch_vy / run.gravity;
  run.contact = begin_real_contact(run.ball, run.launch_vx,
                                   run.launch_vy - run.gravity * landing,
                                   run.launch_omega);
  run.contact.x = run.launch_x + run.launch_vx * landing;
  run.contact.angle = run.launch_angle + run.launch_omega * landing;
  run.phase = contact_phase;
  run.launch_clock += landing;
  run.clock = run.launch_clock;
}

RealView real_view(const RealRun& run) {
  RealView view{};
  if (run.phase == contact_phase) {
    const RealContact& c = run.contact;
    view.x = c.x;
    view.height = -c.overlap;
    view.angle = c.angle;
    view.vx = c.vx;
    view.vy = -c.overlap_rate;
    view.omega = c.omega;
    view.normal_force = c.normal_force;
    view.tangential_force = c.tangential_force;
    view.sliding = c.sliding;
    return view;
  }
  const double t = run.flight_time;
  view.x = run.launch_x + run.launch_vx * t;
  view.height = flight_height(run, t);
  view.angle = run.launch_angle + run.launch_omega * t;
  view.vx = run.launch_vx;
  view.vy = run.launch_vy - run.gravity * t;
  view.omega = run.launch_omega;
  return view;
}
