// Golden rows: quindarvex-trace's CSV, digit for digit, for the reference
// bounce and for a bounce after each of several menu choices (its impact
// step, its fifth contact step and its take-off step), and the rows that
// show what the keep commands leave for later choices. The rows of the
// single-choice runs are checked a second time against the physics of a
// bounce, so that the table holds the model's figures and not merely what
// the code printed once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/read_stream.h"
#include "tools/trace_tool.h"

namespace {

// What a row shows; the physics check knows what to expect of each.
enum Kind { flight, impact, contact, take_off, later };

struct Row {
  Kind kind;
  const char* csv;  // begins with its step number
};

// The launch of a single-choice run: the reference values with some of
// them scaled, and the flight time step.
struct Launch {
  std::vector<std::pair<int, double>> scaled;  // parameter index, factor
  double flight_dt = 0.0035;
};

struct GoldenCase {
  const char* name;
  std::vector<std::string> events;
  std::vector<Row> rows;
  // The rows are of the first bounce after choices made before step 1, so
  // that the closed form of one bounce from `launch` predicts them.
  bool first_bounce = false;
  Launch launch{};
};

// Parameter indices, in the order of the menus and the HUD.
constexpr int vxo_k = 0, vyo_k = 1, vthetao_k = 2, y_k = 3, radius_k = 4,
              mass_k = 5, nu_k = 6, gravity_k = 7;

const std::vector<GoldenCase> golden_cases = {
    {"reference bounce",
     {},
     {{flight, "1,1,0.00350000011,0,0,0,1,40,333.333344,0.00350000011,0"},
      {flight,
       "2,1,0.00700000022,0.00350000011,0.139939919,1.16666675,1,40,"
       "333.333344,0.00700000022,0"},
      {impact,
       "2331,2,8.15494347,8.15146828,-0.000987034175,2717.15625,1,-40,"
       "333.333344,8.15494347,3.0471399684454027e-10"},
      {contact,
       "2336,2,8.15494347,8.15146828,-2.24204285e-07,1.86836905e-06,1,-40,"
       "333.333344,8.15494347,7.9225639179580472e-09"},
      {take_off,
       "2347,1,8.15494347,8.15146828,-2.75258765e-13,4.04386981e-07,"
       "-1.00000012,40,-333.333313,0,1.142677419352367e-07"},
      // The second take-off, back near the launch point.
      {later,
       "4694,1,16.3098831,-9.72943894e-07,-2.75258765e-13,-4.04386782e-07,"
       "0.999999821,40,333.333313,0,1.142677419352367e-07"}},
     true},
    {"radius decreased 25%",
     {"radius=2"},
     {{impact,
       "2331,2,8.15494347,8.15146828,-0.000987034175,2717.15625,1,-40,"
       "333.333344,8.15494347,3.0471399684454027e-10"},
      {contact,
       "2336,2,8.15494347,8.15146828,-2.24204285e-07,1.84316627e-06,1,-40,"
       "333.333344,8.15494347,7.9225639179580472e-09"},
      {take_off,
       "2347,1,8.15494347,8.15146828,-2.75258765e-13,-2.43915878e-07,"
       "-0.642857194,40,-396.825409,0,1.142677419352367e-07"}},
     true,
     {{{radius_k, 0.75}}}},
    {"radius increased 200%",
     {"radius=7"},
     {{impact,
       "2331,2,8.15494347,8.15146828,-0.000987034175,2717.15625,1,-40,"
       "333.333344,8.15494347,3.0471399684454027e-10"},
      {contact,
       "2336,2,8.15494347,8.15146828,-2.24204285e-07,1.91877461e-06,1,-40,"
       "333.333344,8.15494347,7.9225639179580472e-09"},
      {take_off,
       "2347,1,8.15494347,8.15146828,-2.75258765e-13,1.70099213e-06,"
       "-3.85714316,40,-206.349213,0,1.142677419352367e-07"}},
     true,
     {{{radius_k, 3}}}},
    {"vyo decreased 50%",
     {"vyo=1"},
     {{impact,
       "1166,2,4.07747173,4.07398558,-0.000275368977,1357.99524,1,-20,"
       "333.333344,4.07747173,3.0471399684454027e-10"},
      {contact,
       "1171,2,4.07747173,4.07398558,-1.12102143e-07,1.86836905e-06,1,-20,"
       "333.333344,4.07747173,7.9225639179580472e-09"},
      {take_off,
       "1182,1,4.07747173,4.07398558,-1.37629383e-13,4.04386981e-07,"
       "-1.00000012,20,-333.333313,0,1.142677419352367e-07"}},
     true,
     {{{vyo_k, 0.5}}}},
    {"vyo increased 25%",
     {"vyo=5"},
     {{impact,
       "2914,2,10.1936798,10.1919594,-0.0890097097,3397.31982,1,-50.0000038,"
       "333.333344,10.1936798,3.0471399684454027e-10"},
      {contact,
       "2919,2,10.1936798,10.1919594,-2.80255364e-07,1.86836905e-06,1,"
       "-50.0000038,333.333344,10.1936798,7.9225639179580472e-09"},
      {take_off,
       "2930,1,10.1936798,10.1919594,-3.44073511e-13,4.04386981e-07,"
       "-1.00000012,50.0000038,-333.333313,0,1.142677419352367e-07"}},
     true,
     {{{vyo_k, 1.25}}}},
    {"mass decreased 5%",
     {"mass=3"},
     {{impact,
       "2331,2,8.15494347,8.15146828,-0.000987034175,2717.15625,1,-40,"
       "333.333344,8.15494347,2.9699845691940148e-10"},
      {contact,
       "2336,2,8.15494347,8.15146828,-2.18527276e-07,1.82106078e-06,1,-40,"
       "333.333344,8.15494347,7.7219598799044379e-09"},
      {take_off,
       "2347,1,8.15494347,8.15146828,-3.77182281e-13,3.94147719e-07,-1,"
       "39.9999962,-333.333313,0,1.1137441191522157e-07"}},
     true,
     {{{mass_k, 0.95}}}},
    {"gravity decreased 5%",
     {"gravity=3"},
     {{impact,
       "2454,2,8.58415127,8.5819664,-0.0526019149,2860.65552,1,-39.9999962,"
       "333.333344,8.58415127,3.0471399684454027e-10"},
      {contact,
       "2459,2,8.58415127,8.5819664,-2.24204257e-07,1.86836905e-06,1,"
       "-39.9999962,333.333344,8.58415127,7.9225639179580472e-09"},
      {take_off,
       "2470,1,8.58415127,8.5819664,-2.75258738e-13,4.04386981e-07,"
       "-1.00000012,39.9999962,-333.333313,0,1.142677419352367e-07"}},
     true,
     {{{gravity_k, 0.95}}}},
    {"vthetao decreased 50%",
     {"vthetao=1"},
     {{impact,
       "2331,2,8.15494347,8.15146828,-0.000987034175,1358.57812,1,-40,"
       "166.666672,8.15494347,3.0471399684454027e-10"},
      {contact,
       "2336,2,8.15494347,8.15146828,-2.24204285e-07,8.96380357e-07,1,-40,"
       "166.666672,8.15494347,7.9225639179580472e-09"},
      {take_off,
       "2347,1,8.15494347,8.15146828,-2.75258765e-13,-7.70260385e-07,"
       "-0.285714328,40,-261.904755,0,1.142677419352367e-07"}},
     true,
     {{{vthetao_k, 0.5}}}},
    {"vxo increased 200%",
     {"vxo=7"},
     {{impact,
       "2331,2,8.15494347,24.4544048,-0.000987034175,2717.15625,3,-40,"
       "333.333344,8.15494347,3.0471399684454027e-10"},
      {contact,
       "2336,2,8.15494347,24.4544048,-2.24204285e-07,1.71715237e-06,3,-40,"
       "333.333344,8.15494347,7.9225639179580472e-09"},
      {take_off,
       "2347,1,8.15494347,24.4544048,-2.75258765e-13,-3.48542903e-06,"
       "-0.142857313,40,-714.285706,0,1.142677419352367e-07"}},
     true,
     {{{vxo_k, 3}}}},
    {"Y decreased 50%",
     {"Y=1"},
     {{impact,
       "2331,2,8.15494347,8.15146828,-0.000987034175,2717.15625,1,-40,"
       "333.333344,8.15494347,4.3093063341954164e-10"},
      {contact,
       "2336,2,8.15494347,8.15146828,-3.17072704e-07,2.64227265e-06,1,-40,"
       "333.333344,8.15494347,1.1204196468908084e-08"},
      {take_off,
       "2347,1,8.15494347,8.15146828,-1.77938231e-13,5.71890212e-07,"
       "-1.00000012,40,-333.333313,0,1.615989830838771e-07"}},
     true,
     {{{y_k, 0.5}}}},
    {"nu increased 200%",
     {"nu=7"},
     {{impact,
       "2331,2,8.15494347,8.15146828,-0.000987034175,2717.15625,1,-40,"
       "333.333344,8.15494347,1.7222254823337383e-10"},
      {contact,
       "2336,2,8.15494347,8.15146828,-1.2671893e-07,1.05599111e-06,1,-40,"
       "333.333344,8.15494347,4.4777862540677195e-09"},
      {take_off,
       "2347,1,8.15494347,8.15146828,-5.7893611e-14,2.28557241e-07,"
       "-1.00000012,40,-333.333344,0,6.4583454140176855e-08"}},
     true,
     {{{nu_k, 3}}}},
    {"faster",
     {"speed=5"},
     {{impact,
       "778,2,8.15494347,8.1479702,-0.141123712,2715.99023,1,-40,333.333344,"
       "8.15494347,3.0471399684454027e-10"},
      {contact,
       "783,2,8.15494347,8.1479702,-2.24204285e-07,1.86836905e-06,1,-40,"
       "333.333344,8.15494347,7.9225639179580472e-09"},
      {take_off,
       "794,1,8.15494347,8.1479702,-2.75258765e-13,4.04386981e-07,"
       "-1.00000012,40,-333.333313,0,1.142677419352367e-07"}},
     true,
     {{}, 0.0105}},
    // In keep mode 1 the three choices add up.
    {"radius, mass and spin changed together",
     {"keep-modified", "radius=7", "mass=1", "vthetao=7"},
     {{impact,
       "2331,2,8.15494347,8.15146828,-0.000987034175,8151.46826,1,-40,1000,"
       "8.15494347,2.1546531670977082e-10"},
      {contact,
       "2336,2,8.15494347,8.15146828,-1.58536352e-07,4.10597704e-06,1,-40,"
       "1000,8.15494347,5.6020982344540422e-09"},
      {take_off,
       "2347,1,8.15494347,8.15146828,-8.89691153e-14,4.52518861e-06,"
       "-12.4285707,40,-492.063385,0,8.0799491541938551e-08"}},
     true,
     {{{radius_k, 3}, {mass_k, 0.5}, {vthetao_k, 3}}}},

    // After the first take-off vxo and vthetao are negative. In keep mode 1
    // the next choice keeps their magnitudes; in mode 0 it starts again
    // from the reference values.
    {"keep modified: a choice after a bounce",
     {"keep-modified", "@2350:vyo=5"},
     {{flight,
       "2350,1,8.16544342,0,0,0,1.00000012,50,333.333313,0.00350000011,"
       "1.142677419352367e-07"},
      {flight,
       "2351,1,8.16894341,0.00350000057,0.174939916,1.16666663,1.00000012,50,"
       "333.333313,0.00700000022,1.142677419352367e-07"}}},
    {"keep original: a choice after a bounce",
     {"keep-original", "@2350:vyo=5"},
     {{flight,
       "2350,1,8.16544342,0,0,0,1,50,333.333344,0.00350000011,"
       "1.142677419352367e-07"},
      {flight,
       "2351,1,8.16894341,0.00350000011,0.174939916,1.16666675,1,50,"
       "333.333344,0.00700000022,1.142677419352367e-07"}}},
    // A speed choice in the middle of a contact: mode 1 keeps vyo 50 and
    // turns the downward impact velocity up; mode 0 goes back to 40.
    {"keep modified: a speed choice during a contact",
     {"keep-modified", "vyo=5", "@2920:speed=3"},
     {{flight,
       "2920,1,10.1971798,0,0,0,1,50.0000038,333.333344,0.00350000011,"
       "7.9225639179580472e-09"},
      {flight,
       "2921,1,10.2006798,0.00350000011,0.17493993,1.16666675,1,50.0000038,"
       "333.333344,0.00700000022,7.9225639179580472e-09"}}},
    {"keep original: a speed choice during a contact",
     {"keep-original", "vyo=5", "@2920:speed=3"},
     {{flight,
       "2920,1,10.1971798,0,0,0,1,40,333.333344,0.00350000011,"
       "7.9225639179580472e-09"}}},
    // "keep original" after "keep modified" brings mode 0 back: a choice
    // after the next bounce starts from the reference values again.
    {"keep original after keep modified",
     {"keep-modified", "@2350:keep-original", "@4700:vyo=5"},
     {{take_off,
       "4696,1,16.3168831,8.15146828,-2.75258765e-13,4.04386981e-07,"
       "-1.00000012,40,-333.333313,0,1.142677419352367e-07"},
      {flight,
       "4700,1,16.330883,0,0,0,1,50,333.333344,0.00350000011,"
       "1.142677419352367e-07"}}},
};

std::string read_all(std::FILE* file) {
  std::string text = read_from_start(file);
  std::fclose(file);
  return text;
}

// The tool's rows, indexed by step (entry 0 is the header).
std::vector<std::string> trace_rows(const std::vector<std::string>& args) {
  std::vector<const char*> argv = {"quindarvex-trace"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  const int status =
      trace_main(static_cast<int>(argv.size()), argv.data(), out, err);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_all(err), "");
  std::vector<std::string> rows;
  std::istringstream stream(read_all(out));
  for (std::string line; std::getline(stream, line);) rows.push_back(line);
  return rows;
}

unsigned long step_of(const char* csv) {
  return std::strtoul(csv, nullptr, 10);
}

void PrintTo(const GoldenCase& c, std::ostream* out) { *out << c.name; }

class GoldenRows : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenRows, TraceShowsThemDigitForDigit) {
  const GoldenCase& c = GetParam();
  unsigned long steps = 0;
  for (const Row& row : c.rows) steps = std::max(steps, step_of(row.csv));
  std::vector<std::string> args = {"--steps", std::to_string(steps)};
  args.insert(args.end(), c.events.begin(), c.events.end());
  const std::vector<std::string> rows = trace_rows(args);
  ASSERT_EQ(rows.size(), steps + 1);
  for (const Row& row : c.rows) {
    EXPECT_EQ(rows[step_of(row.csv)], row.csv);
  }
}

// One row's figures, by column.
struct Figures {
  int phase;
  double sim_clock, ball_x, ball_y, ball_angle, vxo, vyo, vthetao, flight_time,
      contact_time;
};

Figures parse(const char* csv) {
  std::vector<double> f;
  std::istringstream stream(csv);
  for (std::string field; std::getline(stream, field, ',');) {
    f.push_back(std::strtod(field.c_str(), nullptr));
  }
  EXPECT_EQ(f.size(), 11u) << csv;
  f.resize(11);
  return {static_cast<int>(f[1]),
          f[2],
          f[3],
          f[4],
          f[5],
          f[6],
          f[7],
          f[8],
          f[9],
          f[10]};
}

// The bounce in closed form, from the parameters alone, in double.
struct Bounce {
  double vx, vy, w, radius, gravity, dt;
  double omega;  // of the normal oscillation, and of the tangential one
  double flight_duration() const { return 2 * vy / gravity; }
  double period() const { return 2 * std::acos(-1.0) / omega; }
};

Bounce bounce_of(const Launch& launch) {
  double p[8] = {1.0,    40.0,     1000.0 / 3.0, 2.06e12,
                 0.0075, 0.000138, 0.28,         9.81};
  for (const auto& [k, factor] : launch.scaled) p[k] *= factor;
  const double stiffness = p[y_k] / (3 * (1 - p[nu_k] * p[nu_k]));
  // A solid sphere: I = 0.4 m R^2, so both springs act on m / 3.5.
  const double omega = std::sqrt(3.5 * stiffness / p[mass_k]);
  return {p[vxo_k],     p[vyo_k],         p[vthetao_k], p[radius_k],
          p[gravity_k], launch.flight_dt, omega};
}

// Within a relative error of `rel` (the float rounding of the figures).
void expect_close(double seen, double expected, double rel, const char* what) {
  EXPECT_NEAR(seen, expected, rel * std::fabs(expected)) << what;
}

// The rows of one bounce against the closed form.
void expect_bounce_rows(const GoldenCase& c) {
  const Bounce b = bounce_of(c.launch);
  const double rel = 2e-6;
  double impact_x = 0;
  for (const Row& row : c.rows) {
    SCOPED_TRACE(row.csv);
    const Figures f = parse(row.csv);
    switch (row.kind) {
      case flight: {
        // A flight step shows the pose at the time the step began.
        EXPECT_EQ(f.phase, 1);
        const double t = f.flight_time - b.dt;
        EXPECT_NEAR(f.ball_y, b.vy * t - b.gravity / 2 * t * t, 1e-6);
        EXPECT_NEAR(f.ball_x, b.vx * t, 1e-6);
        EXPECT_NEAR(f.ball_angle, b.w * t, 1e-4);
        break;
      }
      case impact: {
        EXPECT_EQ(f.phase, 2);
        // Launched from the floor at clock 0, back on it 2 vyo / g later,
        // falling as fast as it rose.
        expect_close(f.flight_time, b.flight_duration(), rel, "flight_time");
        expect_close(f.sim_clock, b.flight_duration(), rel, "sim_clock");
        expect_close(f.vyo, -b.vy, rel, "vyo");
        // The first step below the floor, less than a step past the impact.
        EXPECT_LT(f.ball_y, 0.0);
        EXPECT_GT(f.ball_y, -b.vy * b.dt);
        // Drawn where the last flight step left it.
        EXPECT_LE(std::fabs(f.ball_x - b.vx * b.flight_duration()),
                  std::fabs(b.vx) * b.dt * (1 + rel));
        expect_close(f.ball_angle, b.w * f.ball_x / b.vx, rel, "ball_angle");
        expect_close(f.vxo, b.vx, rel, "vxo");
        expect_close(f.vthetao, b.w, rel, "vthetao");
        // The first contact step comes a 150th of a period later.
        expect_close(f.contact_time, b.period() / 150, rel, "contact_time");
        impact_x = f.ball_x;
        break;
      }
      case contact: {
        // Five contact steps on, at 1 + 5 * 5 150ths of a period; the step
        // showed the ball at 21 150ths, pressed into the floor.
        EXPECT_EQ(f.phase, 2);
        expect_close(f.contact_time, 26 * b.period() / 150, rel,
                     "contact_time");
        const double shown = 21 * b.period() / 150;
        expect_close(f.ball_y, -b.vy / b.omega * std::sin(b.omega * shown),
                     1e-5, "ball_y");
        EXPECT_NEAR(f.ball_x, impact_x, 1e-5);
        expect_close(f.vyo, -b.vy, rel, "vyo");
        break;
      }
      case take_off: {
        // Released after five half periods: vyo reversed, and
        //   vx' = (3 vx - 4 R w) / 7,   R w' = -(10 vx + 3 R w) / 7.
        EXPECT_EQ(f.phase, 1);
        expect_close(f.vyo, b.vy, rel, "vyo");
        const double rw = b.radius * b.w;
        const double scale = std::fmax(std::fabs(b.vx), std::fabs(rw));
        EXPECT_NEAR(f.vxo, (3 * b.vx - 4 * rw) / 7, rel * scale);
        EXPECT_NEAR(b.radius * f.vthetao, -(10 * b.vx + 3 * rw) / 7,
                    rel * scale);
        expect_close(f.contact_time, 5 * b.period() / 2, rel, "contact_time");
        expect_close(f.sim_clock, b.flight_duration() + b.period() / 2, rel,
                     "sim_clock");
        EXPECT_LT(std::fabs(f.ball_y), 1e-12);
        EXPECT_EQ(f.flight_time, 0.0);
        break;
      }
      case later:
        break;
    }
  }
}

TEST(GoldenRowsOfOneBounce, FollowTheClosedForm) {
  for (const GoldenCase& c : golden_cases) {
    if (!c.first_bounce) continue;
    SCOPED_TRACE(c.name);
    expect_bounce_rows(c);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, GoldenRows, ::testing::ValuesIn(golden_cases),
    [](const ::testing::TestParamInfo<GoldenCase>& info) {
      std::string name;
      bool upper = true;
      for (const char* p = info.param.name; *p != '\0'; ++p) {
        const unsigned char ch = static_cast<unsigned char>(*p);
        if (std::isalnum(ch)) {
          name += static_cast<char>(upper ? std::toupper(ch) : ch);
          upper = false;
        } else {
          upper = true;
        }
      }
      return name;
    });

}  // namespace
