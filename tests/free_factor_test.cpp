// Free factors of a parameter ("vyo*1.50") against the menu's entries, the
// keep modes, the closed forms of the bounce, and the refusals of bad
// factors; and the trace's derived columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "menus/menu_logic.h"
#include "tests/trace_fixture.h"
#include "trace/csv.h"
#include "trace/events.h"
#include "trace/replay.h"

namespace {

using namespace trace_testing;

const char* const names[param_count] = {"vxo",    "vyo",  "vthetao", "Y",
                                        "radius", "mass", "nu",      "gravity"};

std::string two_decimals(int hundredths) {
  char text[16];
  std::snprintf(text, sizeof text, "%d.%02d", hundredths / 100, hundredths % 100);
  return text;
}

std::vector<std::string> fields(const std::string& row) {
  std::vector<std::string> out;
  std::stringstream stream(row);
  std::string field;
  while (std::getline(stream, field, ',')) out.push_back(field);
  return out;
}

// The menu's own factors as the hundredths of a free factor.
const int menu_hundredths[menu_entry_count + 1] = {0,   50,  75,  95,
                                                   105, 125, 200, 300};

// A free factor equal to a menu factor is that entry's choice: the same
// rows, made at the start, after a keep command, and in the middle of a
// contact (where the keep mode takes the magnitudes of the velocities that
// the contact has rewritten).
TEST(FreeFactor, MenuFactorGivesTheEntrysRows) {
  for (int k = 0; k < param_count; ++k) {
    for (int v = 1; v <= menu_entry_count; ++v) {
      ASSERT_EQ(factor_of_hundredths(menu_hundredths[v]), scale_factors[v]);
      const std::string entry = std::string(names[k]) + "=" + std::to_string(v);
      const std::string free =
          std::string(names[k]) + "*" + two_decimals(menu_hundredths[v]);
      for (const std::vector<std::string>& before :
           {std::vector<std::string>{}, {"keep-modified", "vthetao*0.50"},
            {"vxo=7"}}) {
        std::vector<std::string> with_entry = {"--steps", "2400", "--derived"};
        with_entry.insert(with_entry.end(), before.begin(), before.end());
        std::vector<std::string> with_free = with_entry;
        with_entry.push_back("@2335:" + entry);
        with_free.push_back("@2335:" + free);
        const TraceRun a = trace(with_entry);
        const TraceRun b = trace(with_free);
        ASSERT_EQ(a.status, 0) << entry << " " << a.err;
        ASSERT_EQ(b.status, 0) << free << " " << b.err;
        EXPECT_EQ(a.out, b.out) << free << " after " << before.size()
                                << " choices";
      }
    }
  }
}

// Every factor of every range: written with two decimals, read back as the
// same factor, taken as the float nearest to its decimal text.
TEST(FreeFactor, EveryFactorReadsBackAsItsNearestFloat) {
  for (int k = 0; k < param_count; ++k) {
    const FactorRange range = param_factor_range(k);
    EXPECT_LE(range.least, 50) << names[k];
    EXPECT_GE(range.most, 300) << names[k];
    for (int h = range.least; h <= range.most; ++h) {
      const std::string text = std::string(names[k]) + "*" + two_decimals(h);
      TraceEvent event;
      ASSERT_TRUE(parse_trace_event(text, event)) << text;
      EXPECT_EQ(event.kind, TraceEvent::param_factor);
      EXPECT_EQ(event.param_index, k);
      EXPECT_EQ(event.hundredths, h);
      EXPECT_EQ(format_trace_event(event), "@1:" + text);
      EXPECT_EQ(factor_of_hundredths(h), std::strtof(two_decimals(h).c_str(), nullptr))
          << text;
    }
  }
  // Fewer decimals are the same factor, written back with two.
  TraceEvent event;
  ASSERT_TRUE(parse_trace_event("@9:vyo*2", event));
  EXPECT_EQ(format_trace_event(event), "@9:vyo*2.00");
  ASSERT_TRUE(parse_trace_event("gravity*0.5", event));
  EXPECT_EQ(format_trace_event(event), "@1:gravity*0.50");
}

// The keep modes: in keep-original mode only the last choice is in force;
// in keep-modified mode the choices accumulate, and the velocities and the
// spin that were not chosen take the magnitudes with which the ball last
// left the floor.
TEST(FreeFactor, KeepModesApplyAsToAMenuEntry) {
  struct Case {
    std::vector<std::string> events;
    std::uint64_t last_step;  // of the last choice
    BallParams expected;
    float ratio[param_count];
  };
  const BallParams ref = reference_params;
  const auto times = [](float value, double factor) {
    return static_cast<float>(static_cast<double>(value) *
                              static_cast<double>(static_cast<float>(factor)));
  };
  // The first take-off of a ball launched at vxo 2, vthetao 1000/3: the
  // release of the closed form, kept as floats by the model.
  TraceEvent doubled;
  ASSERT_TRUE(parse_trace_event("vxo*2.00", doubled));
  TraceReplay probe({doubled});
  probe.run_to(2347);
  const BallParams released = probe.animation().model.current_params;
  ASSERT_LT(released.vxo, 0);  // (3 * 2 - 4 * 2.5) / 7 < 0

  const std::vector<Case> cases = {
      {{"vxo*2.00", "@2348:vyo*1.50"},
       2348,
       {ref.vxo, times(ref.vyo, 1.5), ref.vthetao, ref.Y, ref.radius, ref.mass,
        ref.nu, ref.gravity},
       {1, 1.5f, 1, 1, 1, 1, 1, 1}},
      {{"keep-modified", "vxo*2.00", "@2348:vyo*1.50"},
       2348,
       {std::fabs(released.vxo), times(ref.vyo, 1.5),
        std::fabs(released.vthetao), ref.Y, ref.radius, ref.mass, ref.nu,
        ref.gravity},
       {2, 1.5f, 1, 1, 1, 1, 1, 1}},
      {{"keep-modified", "nu*3.50", "radius*0.10"},
       1,
       {ref.vxo, ref.vyo, ref.vthetao, ref.Y, times(ref.radius, 0.1), ref.mass,
        times(ref.nu, 3.5), ref.gravity},
       {1, 1, 1, 1, 0.1f, 1, 3.5f, 1}},
  };
  for (const Case& c : cases) {
    std::vector<TraceEvent> events;
    ASSERT_FALSE(read_trace_events(c.events, 5000, events));
    TraceReplay replay(events);
    // One step after the last choice: a flight step keeps the parameters.
    replay.run_to(c.last_step);
    const ModelState& m = replay.animation().model;
    for (int k = 0; k < param_count; ++k) {
      EXPECT_EQ(param_field(m.current_params, k),
                param_field(c.expected, k))
          << names[k] << " after " << c.events.back();
      EXPECT_EQ(m.param_ratio[k], c.ratio[k]) << names[k];
    }
  }
}

// One free choice per parameter, its rows against the closed forms of the
// bounce: the take-off velocities (3 vx - 4 R w) / 7 and
// -(10 vx + 3 R w) / 7, the vertical velocity kept, and the flight 2 vyo / g.
TEST(FreeFactor, RowsFollowTheClosedFormsOfTheBounce) {
  const char* const choices[param_count] = {
      "vxo*1.60",    "vyo*0.80",  "vthetao*0.30", "Y*2.40",
      "radius*1.50", "mass*3.70", "nu*3.50",      "gravity*0.64"};
  for (const char* choice : choices) {
    TraceEvent event;
    ASSERT_TRUE(parse_trace_event(choice, event)) << choice;
    TraceReplay replay({event});
    replay.run_to(1);
    const ModelState& m = replay.animation().model;
    const BallParams p = m.current_params;
    const double vx = p.vxo;
    const double rw = static_cast<double>(p.radius) * p.vthetao;
    const double vyo = p.vyo;
    const double g = p.gravity;
    EXPECT_EQ(m.flight_duration,
              static_cast<float>(2.0 * vyo / g)) << choice;

    const TraceRun run = trace({"--steps", "30000", choice});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> rows = lines(run.out);
    std::size_t take_off = 0;
    for (std::size_t i = 2; i < rows.size(); ++i) {
      if (fields(rows[i - 1])[1] == "2" && fields(rows[i])[1] == "1") {
        take_off = i;
        break;
      }
    }
    ASSERT_NE(take_off, 0u) << choice << ": no take-off";
    const std::vector<std::string> row = fields(rows[take_off]);
    const double new_vx = std::strtod(row[6].c_str(), nullptr);
    const double new_vy = std::strtod(row[7].c_str(), nullptr);
    const double new_rw = p.radius * std::strtod(row[8].c_str(), nullptr);
    const double tolerance = 2e-6 * std::fmax(std::fabs(vx), std::fabs(rw));
    EXPECT_NEAR(new_vx, (3 * vx - 4 * rw) / 7, tolerance) << choice;
    EXPECT_NEAR(new_rw, -(10 * vx + 3 * rw) / 7, tolerance) << choice;
    EXPECT_NEAR(new_vy, vyo, 1e-6 * vyo) << choice;
    // The impact comes on the first step whose flight clock passes the
    // flight's duration: the clock is summed step by step in float.
    const std::vector<std::string> impact = fields(rows[take_off - 16]);
    EXPECT_EQ(impact[1], "2") << choice;
    EXPECT_EQ(fields(rows[take_off - 17])[1], "1") << choice;
    EXPECT_EQ(std::strtof(impact[9].c_str(), nullptr), m.flight_duration)
        << choice;
  }
}

// Bad factors are refused with their reason, and a factor outside its
// parameter's range with that range, at both ends of every range.
TEST(FreeFactor, BadFactorsAreRefused) {
  struct Case {
    std::string text;
    TraceReason reason;
  };
  std::vector<Case> cases = {
      {"vxo*", TraceReason::factor_not_a_number},
      {"vxo*x", TraceReason::factor_not_a_number},
      {"vxo*-1", TraceReason::factor_not_a_number},
      {"vxo*+1", TraceReason::factor_not_a_number},
      {"vxo*1.", TraceReason::factor_not_a_number},
      {"vxo*.5", TraceReason::factor_not_a_number},
      {"vxo*1e0", TraceReason::factor_not_a_number},
      {"vxo*1,5", TraceReason::factor_not_a_number},
      {"vxo*1.5.0", TraceReason::factor_not_a_number},
      {"vxo*1.234", TraceReason::factor_too_many_digits},
      {"@5:nu*1.000", TraceReason::factor_too_many_digits},
      {"vxo*99999999999999999999", TraceReason::factor_out_of_range},
      {"vxo*0", TraceReason::factor_out_of_range},
      {"vxo**2", TraceReason::factor_not_a_number},
      {"speed*2", TraceReason::unknown_event},
      {"Vxo*2", TraceReason::unknown_event},
      {"vxo=2.00", TraceReason::unknown_event},
  };
  for (int k = 0; k < param_count; ++k) {
    const FactorRange range = param_factor_range(k);
    cases.push_back({std::string(names[k]) + "*" + two_decimals(range.least - 1),
                     TraceReason::factor_out_of_range});
    cases.push_back({std::string(names[k]) + "*" + two_decimals(range.most + 1),
                     TraceReason::factor_out_of_range});
    for (int h : {range.least, range.most}) {
      TraceEvent event;
      EXPECT_FALSE(read_trace_event(std::string(names[k]) + "*" + two_decimals(h), event))
          << names[k] << " " << h;
    }
  }
  for (const Case& c : cases) {
    TraceEvent event;
    event.value = 42;
    const auto complaint = read_trace_event(c.text, event);
    ASSERT_TRUE(complaint) << c.text;
    EXPECT_EQ(complaint->reason, c.reason) << c.text;
    EXPECT_EQ(complaint->argument, c.text);
    EXPECT_EQ(event.value, 42) << "the event is left alone";
    const TraceRun run = trace({c.text});
    EXPECT_EQ(run.status, 2) << c.text;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(lines(run.err).size(), 1u);
    EXPECT_EQ(run.err.rfind(std::string("quindarvex-trace: ") +
                                trace_complaint_words(*complaint) + " '" +
                                c.text + "'; accepted: ",
                            0),
              0u)
        << run.err;
  }
  EXPECT_EQ(trace({"nu*3.51"}).err.rfind(
                "quindarvex-trace: factor out of range (nu*F takes F from 0.10 "
                "to 3.50): 'nu*3.51'; accepted: ",
                0),
            0u);
  EXPECT_EQ(trace({"vxo*1.234"}).err.rfind(
                "quindarvex-trace: factor with more than two decimals: "
                "'vxo*1.234'; accepted: ",
                0),
            0u);
  // Menu entries keep their meaning: one digit from 1 to 7.
  TraceEvent event;
  ASSERT_TRUE(parse_trace_event("vxo=2", event));
  EXPECT_EQ(event.kind, TraceEvent::param);
  EXPECT_EQ(event.value, 2);
}

// The derived columns: the other columns unchanged, the figures those of
// the pose the row shows, and the sum of the energies the same within the
// float precision of the stored velocities over runs with contacts.
TEST(DerivedColumns, FiguresOfThePoseShown) {
  for (const std::vector<std::string>& events :
       {std::vector<std::string>{}, {"vthetao=1"}, {"radius=6"},
        {"vthetao*0.30"}, {"keep-modified", "@2335:vyo*1.30", "@5000:nu*3.50"},
        {"mass*0.10", "@3000:Y*4.00"}}) {
    std::vector<std::string> args = {"--steps", "7100"};
    args.insert(args.end(), events.begin(), events.end());
    const TraceRun plain = trace(args);
    args.push_back("--derived");
    const TraceRun derived = trace(args);
    ASSERT_EQ(derived.status, 0) << derived.err;
    const std::vector<std::string> a = lines(plain.out);
    const std::vector<std::string> b = lines(derived.out);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(b[0], std::string(header) + derived_csv_header);
    double sum_at_launch = 0;
    int bounces = 0;
    int most_bounces = 0;
    std::string last_phase = "1";
    for (std::size_t i = 1; i < a.size(); ++i) {
      ASSERT_EQ(b[i].substr(0, a[i].size() + 1), a[i] + ",") << "row " << i;
      const std::vector<std::string> f = fields(b[i]);
      ASSERT_EQ(f.size(), 22u);
      const double vx = std::strtod(f[11].c_str(), nullptr);
      const double rw = std::strtod(f[14].c_str(), nullptr);
      const double sum = std::strtod(f[20].c_str(), nullptr);
      double parts = 0;
      for (int c = 15; c < 20; ++c) parts += std::strtod(f[c].c_str(), nullptr);
      // Nine significant digits each.
      EXPECT_NEAR(parts, sum, 5e-9 * sum);
      EXPECT_NEAR(std::strtod(f[15].c_str(), nullptr), 0.5 * vx * vx, 2e-9 * sum);
      EXPECT_NEAR(std::strtod(f[16].c_str(), nullptr), 0.2 * rw * rw, 2e-9 * sum);
      // The height in the energy is that of the pose that ball_y shows
      // (every case keeps the reference gravity).
      const double vy = std::strtod(f[12].c_str(), nullptr);
      const double height =
          (std::strtod(f[17].c_str(), nullptr) - 0.5 * vy * vy) / 9.81f;
      EXPECT_NEAR(height, std::strtod(f[4].c_str(), nullptr), 1e-4) << "row " << i;
      // In flight, the pose shown: vx is the launch's, the float of the
      // vxo column, printed alike.
      if (f[1] == "1" && last_phase == "1") {
        EXPECT_EQ(f[11], f[6]) << "row " << i;
      }
      if (f[1] == "2" && last_phase == "1") ++bounces;
      const int step_bounces = std::atoi(f[21].c_str());
      if (step_bounces == 0 && f[1] == "1") bounces = 0;
      EXPECT_EQ(step_bounces, bounces) << "row " << i;
      if (i == 1 || step_bounces == 0) sum_at_launch = sum;
      EXPECT_NEAR(sum, sum_at_launch, 1e-7 * sum_at_launch) << "row " << i;
      last_phase = f[1];
      most_bounces = std::max(most_bounces, bounces);
    }
    EXPECT_GE(most_bounces, 1);
  }
}

// Every K-th row with the derived columns is the same row as without
// --every, derived figures and bounces included: each row's figures are
// of its own step's pose, however many steps lie between two rows.
TEST(DerivedColumns, EveryKthRowIsTheRowOfItsStep) {
  for (const std::vector<std::string>& events :
       {std::vector<std::string>{}, {"keep-modified", "@2335:vyo*1.30", "@5001:nu*3.50"}}) {
    std::vector<std::string> args = {"--steps", "7100", "--derived"};
    args.insert(args.end(), events.begin(), events.end());
    const std::vector<std::string> all = lines(trace(args).out);
    ASSERT_EQ(all.size(), 7101u);
    for (const int every : {2, 7, 1024}) {
      std::vector<std::string> sparse_args = args;
      sparse_args.insert(sparse_args.end(), {"--every", std::to_string(every)});
      const TraceRun sparse = trace(sparse_args);
      ASSERT_EQ(sparse.status, 0) << sparse.err;
      const std::vector<std::string> rows = lines(sparse.out);
      ASSERT_EQ(rows.size(), 1 + 7100 / every) << "every " << every;
      EXPECT_EQ(rows[0], all[0]);
      for (std::size_t r = 1; r < rows.size(); ++r) {
        ASSERT_EQ(rows[r], all[r * every]) << "every " << every << ", row " << r;
      }
    }
  }
}

}  // namespace
