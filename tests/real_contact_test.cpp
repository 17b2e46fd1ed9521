// The real ball's contact against the theory it stands on: Hertz's closed
// forms for a head-on impact, the ideal ball's take-off when the grip has
// its stiffness ratio and never slips, Coulomb's impulses when the ball
// slides throughout, the oblique impacts of Chung & Ooi's benchmarks
// (tests 6 and 7) and of Maw, Barber & Fawcett's theory, the energy, and
// the trace tool's columns of the real ball.
#include "model/real_contact.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tests/trace_fixture.h"

namespace {

constexpr double pi = 3.141592653589793;

RealBall ball_of(const char* material, double radius = 0.0075) {
  BallParams params = reference_params;
  params.radius = static_cast<float>(radius);
  const RealMaterial* found = find_real_material(material);
  EXPECT_NE(found, nullptr) << material;
  return real_ball_of(*found, params);
}

double relative(double measured, double expected) {
  return std::fabs(measured / expected - 1.0);
}

double energy_before(const RealBall& b, double vx, double vy, double omega) {
  return motion_energy(b, vx, vy, omega);
}

double energy_after(const RealBall& b, const RealBounce& r) {
  return motion_energy(b, r.vx, r.vy, r.omega);
}

// Head-on: the duration (the release interpolated where the overlap comes
// back to 0), the largest force and the rebound speed against Hertz's
// closed forms, t = 2.868 (m^2/(R E*^2 v))^(1/5) and
// F_max = 4/3 E* sqrt(R) ((15 m v^2 / (16 E* sqrt R))^(2/5))^(3/2).
// Measured: 9.2e-5 off t (2.868 stands for 2.8682), 2.9e-7 off F_max,
// energy within 1.1e-9, at every material and speed.
TEST(RealContact, HeadOnImpactFollowsHertz) {
  for (const char* material : {"steel", "glass", "alumina"}) {
    for (double v : {0.5, 3.9, 40.0}) {
      SCOPED_TRACE(std::string(material) + " at " + std::to_string(v));
      const RealBall b = ball_of(material);
      const RealBounce r = real_bounce(b, 0, -v, 0);
      EXPECT_LT(relative(r.duration, hertz_duration(b, v)), 0.005);
      EXPECT_LT(relative(r.max_force, hertz_max_force(b, v)), 0.005);
      EXPECT_LT(relative(energy_after(b, r), energy_before(b, 0, -v, 0)), 1e-6);
      EXPECT_EQ(r.vx, 0.0);
      EXPECT_EQ(r.omega, 0.0);
    }
  }
}

// With k_t/k_n = 2/7 and no sliding the grip's displacement stays in step
// with the overlap, and the ball takes off as the ideal one does:
// vx' = (3 vx - 4 R w)/7, R w' = -(10 vx + 3 R w)/7, vy' = -vy, its
// energy kept. Measured: 3e-8 off, energy within 1.1e-9.
// A ball that does not move into the floor (at rest on it, or leaving it)
// makes no contact: it leaves at once, as it came, rather than never.
TEST(RealContact, NoImpactSpeedNoContact) {
  const RealBall ball = ball_of("steel");
  for (const double vy : {0.0, 1.0, std::nan("")}) {
    const RealBounce b = real_bounce(ball, 1.0, vy, 10.0);
    EXPECT_EQ(b.duration, 0.0) << vy;
    EXPECT_EQ(b.vx, 1.0) << vy;
    EXPECT_EQ(b.omega, 10.0) << vy;
  }
}

TEST(RealContact, GripAtTheIdealRatioBouncesAsTheIdealBall) {
  struct Case {
    const char* material;
    double vx, vy, omega;
  };
  const Case cases[] = {
      {"reference", 1, -40, 1000.0 / 3.0},  // the reference launch
      {"steel", 1, -40, 1000.0 / 3.0},
      {"glass", -2, -3, 100},
      {"superball", 0.5, -5, -400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.material);
    RealBall b = ball_of(c.material);
    b.friction = 1e6;
    b.shear_factor = ideal_shear_factor(b.poisson);
    EXPECT_NEAR(stiffness_ratio(b), 2.0 / 7.0, 1e-15);
    const RealBounce r = real_bounce(b, c.vx, c.vy, c.omega);
    const double rw = b.radius * c.omega;
    const double vx = (3 * c.vx - 4 * rw) / 7;
    const double rw_after = -(10 * c.vx + 3 * rw) / 7;
    const double scale = std::fabs(c.vx) + std::fabs(rw);
    EXPECT_LT(std::fabs(r.vx - vx) / scale, 0.005);
    EXPECT_LT(std::fabs(b.radius * r.omega - rw_after) / scale, 0.005);
    EXPECT_LT(relative(r.vy, -c.vy), 0.005);
    EXPECT_FALSE(r.contact.sliding);
    EXPECT_EQ(r.contact.slip_work, 0.0);
    EXPECT_LT(
        relative(energy_after(b, r), energy_before(b, c.vx, c.vy, c.omega)),
        1e-6);
  }
}

// Sliding throughout (|vx + R w| > 7 mu v_n for a solid ball, 1/mu more
// than 4.5 for a hollow one): the impulse is mu times the normal one,
// dvx = -2 mu v_n sgn(vx + R w) and R dw = dvx m R^2 / I. The energy lost
// is the work of sliding: measured within 1.4e-5 of the energy (the
// slip of each step taken at the step's end stiffness).
TEST(RealContact, SlidingThroughoutTakesCoulombsImpulse) {
  struct Case {
    const char* material;
    double mu;
    bool hollow;
    double vx, vy, omega;
  };
  const Case cases[] = {
      {"reference", 0.0124, false, 1, -40, 1000.0 / 3.0},
      {"reference", 0.01, false, 1, -40, 1000.0 / 3.0},
      {"steel", 0.05, false, -3, -4, 100},
      {"glass", 0.02, true, 0.5, -2, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.material) + " mu " + std::to_string(c.mu));
    RealBall b = ball_of(c.material);
    b.friction = c.mu;
    if (c.hollow) b.inertia_share = hollow_sphere_inertia;
    const RealBounce r = real_bounce(b, c.vx, c.vy, c.omega);
    ASSERT_FALSE(r.contact.stuck_once);
    const double slip = c.vx + b.radius * c.omega;
    const double dvx = -2 * c.mu * -c.vy * (slip > 0 ? 1 : -1);
    EXPECT_LT(relative(r.vx - c.vx, dvx), 0.005);
    EXPECT_LT(relative(b.radius * (r.omega - c.omega),
                       dvx / (c.hollow ? 2.0 / 3.0 : 0.4)),
              0.005);
    const double before = energy_before(b, c.vx, c.vy, c.omega);
    EXPECT_GT(r.contact.slip_work, 0.0);
    EXPECT_LT(
        std::fabs(energy_after(b, r) + r.contact.slip_work - before) / before,
        3e-5);
  }
}

// Chung & Ooi's test 6 and 7 kind: an alumina sphere (E 380 GPa, nu 0.23,
// 4000 kg/m^3, R 5 mm) on a rigid plane at 3.9 m/s, incidence theta from
// the normal, no spin. Where the ball slides throughout (tan theta above
// (4 chi - 1) mu / kappa, 28.3 degrees at mu 0.092), the closed forms
// e_t = vx'/vx = 1 - 2 mu cot theta, w' = -5 mu v_n / R and
// tan theta' = tan theta - 2 mu; with mu = 0 the plane only reflects.
TEST(RealContact, ObliqueImpactsOfTheBenchmarks) {
  const double v = 3.9;
  for (double mu : {0.0, 0.092}) {
    for (double degrees : {30.0, 45.0, 60.0, 75.0, 89.0}) {
      SCOPED_TRACE("mu " + std::to_string(mu) + " at " +
                   std::to_string(degrees));
      RealBall b = ball_of("alumina", 0.005);
      b.friction = mu;
      const double theta = degrees * pi / 180;
      const double vn = v * std::cos(theta);
      const double vt = v * std::sin(theta);
      const RealBounce r = real_bounce(b, vt, -vn, 0);
      const double tangential_restitution = r.vx / vt;
      EXPECT_NEAR(tangential_restitution, 1 - 2 * mu / std::tan(theta),
                  0.02 * (1 - 2 * mu / std::tan(theta)));
      const double omega = -5 * mu * vn / b.radius;
      EXPECT_NEAR(r.omega, omega, 0.02 * std::fabs(omega) + 1e-9);
      const double rebound = std::atan2(r.vx, r.vy);
      EXPECT_NEAR(rebound, std::atan(std::tan(theta) - 2 * mu), 0.02 * rebound);
    }
  }
}

// Maw, Barber & Fawcett's reflection: psi1 = kappa tan(theta)/mu and
// psi2 = kappa (vx' + R w')/(mu vy'), kappa = k_t/k_n = 2(1-nu)/(2-nu),
// chi = (1-nu)/(2-nu) (1 + 1/K^2) = 7 kappa / 4 with K^2 = 2/5.
// The ball slides throughout for psi1 >= max(1, 4 chi - 1) (the grip at
// its limit while k_t |slide rate| >= mu k_n |overlap rate|, at the first
// and at the last moment of the contact), and there psi2 = psi1 - 4 chi,
// which crosses 0 at psi1 = 4 chi. The minimum of psi2 lies where the
// grip sticks and slips by turns and has no closed form: it is set against
// the theory's equations integrated apart, by fourth-order Runge-Kutta in
// 20,000 steps with the force held at Coulomb's limit after each.
struct MawCase {
  const char* material;
  double mu;
};

double maw_psi2(const RealBall& b, double psi1) {
  const double kappa = stiffness_ratio(b);
  const double theta = std::atan(psi1 * b.friction / kappa);
  const RealBounce r =
      real_bounce(b, 3.9 * std::sin(theta), -3.9 * std::cos(theta), 0);
  return kappa * (r.vx + b.radius * r.omega) / (b.friction * r.vy);
}

double reference_psi2(const RealBall& b, double psi1) {
  const double kappa = stiffness_ratio(b);
  const double vn = 1.0;
  const double m = b.mass;
  const double to_slide = 1.0 + 1.0 / b.inertia_share;  // (1/m + R^2/I) m
  struct State {
    double d, w, s, f;  // overlap, its rate, slide rate, tangential force
  };
  const auto rate = [&](const State& y) {
    const double d = std::max(y.d, 0.0);
    return State{y.w, -hertz_force(b, d) / m, y.f * to_slide / m,
                 -kappa * normal_stiffness(b, d) * y.s};
  };
  const auto plus = [](const State& y, const State& k, double h) {
    return State{y.d + h * k.d, y.w + h * k.w, y.s + h * k.s, y.f + h * k.f};
  };
  State y{0, vn, psi1 * b.friction * vn / kappa, 0};
  const double h = hertz_duration(b, vn) / 20000;
  while (true) {
    const State k1 = rate(y);
    const State k2 = rate(plus(y, k1, h / 2));
    const State k3 = rate(plus(y, k2, h / 2));
    const State k4 = rate(plus(y, k3, h));
    State next = y;
    next.d += h / 6 * (k1.d + 2 * k2.d + 2 * k3.d + k4.d);
    next.w += h / 6 * (k1.w + 2 * k2.w + 2 * k3.w + k4.w);
    next.s += h / 6 * (k1.s + 2 * k2.s + 2 * k3.s + k4.s);
    next.f += h / 6 * (k1.f + 2 * k2.f + 2 * k3.f + k4.f);
    if (next.d <= 0) return kappa * next.s / (b.friction * -next.w);
    const double limit = b.friction * hertz_force(b, next.d);
    next.f = std::max(-limit, std::min(limit, next.f));
    y = next;
  }
}

// The smallest of psi2 over psi1 from 1 to 4 chi - 1 by a grid of 0.05 and
// a parabola through the least point and its neighbours.
template <class Psi2>
std::pair<double, double> minimum_of(double last, Psi2 psi2) {
  const double step = 0.05;
  std::vector<double> values;
  for (double psi1 = 1; psi1 <= last; psi1 += step)
    values.push_back(psi2(psi1));
  std::size_t least = 1;
  for (std::size_t i = 1; i + 1 < values.size(); ++i) {
    if (values[i] < values[least]) least = i;
  }
  const double a = values[least - 1], c = values[least], e = values[least + 1];
  const double shift = 0.5 * (a - e) / (a - 2 * c + e);
  return {1 + step * (least + shift), c - 0.25 * (a - e) * shift};
}

TEST(RealContact, ReflectionFollowsMawBarberAndFawcett) {
  const MawCase cases[] = {
      {"alumina", 0.092}, {"steel", 0.4}, {"superball", 0.8}};
  for (const MawCase& c : cases) {
    SCOPED_TRACE(c.material);
    RealBall b = ball_of(c.material, 0.005);
    b.friction = c.mu;
    const double chi = 7 * stiffness_ratio(b) / 4;
    // Gross sliding: the line psi2 = psi1 - 4 chi.
    for (double psi1 : {4 * chi - 0.9, 4 * chi + 0.5, 4 * chi + 3}) {
      EXPECT_NEAR(maw_psi2(b, psi1), psi1 - 4 * chi, 0.02);
    }
    // Where it begins: the least psi1 at which no step sticks.
    double stick = 1, slide = 4 * chi + 1;
    while (slide - stick > 1e-4) {
      const double psi1 = 0.5 * (stick + slide);
      const double theta = std::atan(psi1 * c.mu / stiffness_ratio(b));
      const RealBounce r =
          real_bounce(b, 3.9 * std::sin(theta), -3.9 * std::cos(theta), 0);
      (r.contact.stuck_once ? stick : slide) = psi1;
    }
    EXPECT_LT(relative(slide, 4 * chi - 1), 0.02) << slide;
    // Where psi2 crosses 0.
    double below = 4 * chi - 1, above = 4 * chi + 1;
    while (above - below > 1e-4) {
      const double psi1 = 0.5 * (below + above);
      (maw_psi2(b, psi1) < 0 ? below : above) = psi1;
    }
    EXPECT_LT(relative(above, 4 * chi), 0.02) << above;
    // The minimum, against the equations integrated apart.
    const auto model =
        minimum_of(4 * chi - 1, [&](double p) { return maw_psi2(b, p); });
    const auto reference =
        minimum_of(4 * chi - 1, [&](double p) { return reference_psi2(b, p); });
    EXPECT_LT(relative(model.first, reference.first), 0.02)
        << model.first << " against " << reference.first;
    EXPECT_LT(relative(model.second, reference.second), 0.02)
        << model.second << " against " << reference.second;
    EXPECT_LT(model.second, -1.0);
  }
}

// Whole bounces of the benchmarks: the energy after is the energy before
// less the work of sliding, the grip holding none at the release. The
// incremental law neither stores nor returns exactly what its changing
// stiffness holds; the rescaled law takes away energy that no sliding
// accounts for. Measured: within 7.6e-4 (incremental, at 15 degrees, where
// the grip sticks and slips by turns; 5.5e-5 where it slides throughout)
// and 2.4e-3 (rescaled) of the energy before.
TEST(RealContact, EnergyOfWholeBouncesIsLessTheWorkOfSliding) {
  for (TangentialLaw law :
       {TangentialLaw::incremental, TangentialLaw::rescaled}) {
    double worst = 0;
    for (double degrees = 0; degrees <= 90; degrees += 5) {
      RealBall b = ball_of("alumina", 0.005);
      b.law = law;
      const double theta = degrees * pi / 180;
      const double vx = 3.9 * std::sin(theta), vy = -3.9 * std::cos(theta);
      if (vy > -1e-3) continue;
      const RealBounce r = real_bounce(b, vx, vy, 0);
      EXPECT_EQ(grip_energy(b, r.contact), 0.0);
      const double before = energy_before(b, vx, vy, 0);
      const double lost = before - energy_after(b, r) - r.contact.slip_work;
      worst = std::max(worst, std::fabs(lost) / before);
    }
    RecordProperty(
        law == TangentialLaw::incremental ? "incremental" : "rescaled",
        std::to_string(worst));
    EXPECT_LT(worst, law == TangentialLaw::incremental ? 1e-3 : 5e-3) << worst;
  }
}

// A contact step by step, the grip's displacement in step with the
// overlap: the squeeze and the grip hold what the motion lost (measured
// within 6.3e-7 at every step).
TEST(RealContact, EnergyThroughAContactWithTheGripInStep) {
  for (const char* material : {"steel", "superball"}) {
    SCOPED_TRACE(material);
    RealBall b = ball_of(material);
    b.friction = 1e6;
    b.shear_factor = ideal_shear_factor(b.poisson);
    RealContact c = begin_real_contact(b, 1, -4, 100);
    const double before = motion_energy(b, 1, -4, 100);
    double worst = 0;
    while (!c.released) {
      real_contact_substep(b, c);
      const double total = motion_energy(b, c.vx, -c.overlap_rate, c.omega) +
                           squeeze_energy(b, c.overlap) + grip_energy(b, c);
      worst = std::max(worst, std::fabs(total - before) / before);
    }
    EXPECT_LT(worst, 1e-6);
  }
}

using trace_testing::lines;
using trace_testing::trace;

// The trace tool's real ball: its columns after the ideal ones, which stay
// those of the run without it; its contact shown in fifteen steps; the
// relaunch at a choice; and its options refused without it or out of range.
TEST(RealContact, TraceToolPrintsTheRealBallBeside) {
  const auto plain = trace({"--steps", "2400", "--derived", "@2360:vyo=5"});
  const auto run = trace({"--steps", "2400", "--derived", "--real", "steel",
                          "--mu", "0.2", "@2360:vyo=5"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> a = lines(plain.out);
  const std::vector<std::string> b = lines(run.out);
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(b[0], a[0] + real_csv_header);
  // The real ball's columns of row i: phase, clock, x, y, ...
  const auto real_fields = [&](std::size_t i) {
    std::vector<std::string> fields;
    std::string rest = b[i].substr(a[i].size() + 1) + ",";
    for (std::size_t end; (end = rest.find(',')) != std::string::npos;
         rest.erase(0, end + 1)) {
      fields.push_back(rest.substr(0, end));
    }
    return fields;
  };
  int shown = 0;
  for (std::size_t i = 1; i < a.size(); ++i) {
    ASSERT_EQ(b[i].rfind(a[i] + ",", 0), 0u) << i;
    ASSERT_EQ(real_fields(i).size(), 11u) << i;
    if (real_fields(i)[0] == "2") ++shown;
  }
  // The landing, then fifteen contact steps; the release takes the step
  // after, as the ideal ball's take-off does.
  EXPECT_EQ(shown, 1 + contact_rows);
  EXPECT_EQ(real_fields(2346)[0], "1");
  EXPECT_NE(real_fields(2346)[6], "-40");  // vy at the release, upward
  // The choice relaunches the real ball from the floor at x 0: a flight
  // step on, vx 1 m/s.
  EXPECT_EQ(real_fields(2360)[2], "0.00350000011");
  EXPECT_EQ(real_fields(2359)[0], "1");

  const std::vector<std::vector<std::string>> refused = {
      {"--mu", "0.2"},
      {"--hollow"},
      {"--shear", "1"},
      {"--real", "wood"},
      {"--real", "steel", "--mu", "-1"},
      {"--real"},
      {"--real", "steel", "--shear", "0"},
      {"--real", "glass", "--shear", "1e9"}};
  for (const auto& args : refused) {
    const auto bad = trace(args);
    EXPECT_EQ(bad.status, 2) << args[0];
    EXPECT_EQ(bad.out, "");
    EXPECT_NE(bad.err.find("accepted: --real MATERIAL"), std::string::npos);
  }
}

// Hertz's law for overlaps small beside the radius: a launch that presses
// the ball in deeper is run all the same and named in a warning after the
// rows, which are those of a run without the warning. The superball at the
// reference launch (40 m/s) would go in 7.79 mm, past its radius of 7.5 mm;
// steel 0.256 mm, and 0.774 mm at four times the speed.
TEST(RealContact, LaunchBeyondHertzIsNamed) {
  struct Case {
    std::vector<std::string> args;
    const char* warning;  // nullptr: none
  };
  const std::vector<Case> cases = {
      {{"--real", "steel"}, nullptr},
      {{"--real", "steel", "@2:vyo*3.50"}, nullptr},
      {{"--real", "superball"}, "before step 1 is pressed 7.79 mm"},
      {{"--real", "steel", "@2:vyo*4.00"}, "before step 2 is pressed 0.774 mm"},
      {{"--real", "superball", "--mu", "0", "@2:vyo*0.10"},
       "before step 1 is pressed 7.79 mm"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--steps", "40"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto run = trace(args);
    EXPECT_EQ(run.status, 0) << c.args[1];
    if (c.warning == nullptr) {
      EXPECT_EQ(run.err, "") << c.args[1];
      continue;
    }
    EXPECT_NE(run.err.find(c.warning), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("a tenth of its radius (0.75 mm)"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
    EXPECT_EQ(lines(run.out).size(), 41u);
  }
  EXPECT_TRUE(beyond_hertz(ball_of("superball"), 40));
  EXPECT_FALSE(beyond_hertz(ball_of("steel"), 40));
}

// The real ball chosen by an event: set off at the next launch of the
// ideal ball, which the event itself leaves alone, its columns empty until
// then; from there as the run's own real ball from the same launch, but
// for its clock, which starts from the ideal ball's. real=off stops it at
// the next launch. An event is read back as it was written.
TEST(RealContact, RealEventSetsOffTheRealBallAtTheNextLaunch) {
  const auto plain = trace(
      {"--steps", "2700", "--derived", "@2360:vyo=5", "@2650:keep-modified"});
  const auto whole =
      trace({"--steps", "2700", "--derived", "--real", "steel", "--mu", "0.2",
             "@2360:vyo=5", "@2650:keep-modified"});
  const auto chosen =
      trace({"--steps", "2700", "--derived", "@100:real=steel/0.20",
             "@2360:vyo=5", "@2600:real=off", "@2650:keep-modified"});
  ASSERT_EQ(chosen.status, 0) << chosen.err;
  const std::vector<std::string> a = lines(plain.out);
  const std::vector<std::string> b = lines(whole.out);
  const std::vector<std::string> c = lines(chosen.out);
  ASSERT_EQ(c.size(), a.size());
  EXPECT_EQ(c[0], b[0]);
  const auto real_part = [&](const std::vector<std::string>& rows,
                             std::size_t i) {
    return rows[i].substr(a[i].size());
  };
  const auto without_clock = [](std::string fields) {
    const std::size_t first = fields.find(',', 1);
    return fields.erase(first, fields.find(',', first + 1) - first);
  };
  for (std::size_t i = 1; i < a.size(); ++i) {
    // The ideal ball's columns are those of the run without a real ball.
    ASSERT_EQ(c[i].rfind(a[i], 0), 0u) << i;
    if (i < 2360 || i >= 2650) {
      EXPECT_EQ(real_part(c, i), ",,,,,,,,,,,") << i;
    } else {
      EXPECT_EQ(without_clock(real_part(c, i)), without_clock(real_part(b, i)))
          << i;
    }
  }

  for (const char* text : {"real=steel", "real=glass/0.25", "real=off",
                           "real=aluminium/10.00", "real=superball/0.00"}) {
    TraceEvent event;
    ASSERT_TRUE(parse_trace_event(text, event)) << text;
    EXPECT_FALSE(relaunches(event));
    EXPECT_EQ(format_trace_event(event), std::string("@1:") + text);
  }
  for (const char* text :
       {"real=wood", "real=steel/10.01", "real=steel/0.125", "real=off/0.5",
        "real=steel/", "real=steel/-1", "real=", "real=steel/.5"}) {
    TraceEvent event;
    EXPECT_FALSE(parse_trace_event(text, event)) << text;
  }
}

}  // namespace
