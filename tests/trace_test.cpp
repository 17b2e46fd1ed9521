// quindarvex-trace: its rows for the reference ball, menu events at later
// steps, and its answer to bad input.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/read_stream.h"
#include "tools/trace.h"

namespace {

struct TraceRun {
  int status;
  std::string out;
  std::string err;
};

std::string read_all(std::FILE* file) {
  std::string text = read_from_start(file);
  std::fclose(file);
  return text;
}

TraceRun trace(std::vector<std::string> args) {
  args.insert(args.begin(), "quindarvex-trace");
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  const int status =
      trace_main(static_cast<int>(args.size()), argv.data(), out, err);
  return {status, read_all(out), read_all(err)};
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) result.push_back(line);
  return result;
}

const char* const header =
    "step,phase,sim_clock,ball_x,ball_y,ball_angle,vxo,vyo,vthetao,"
    "flight_time,contact_time";

TEST(Trace, ReferenceBounce) {
  const TraceRun run = trace({});
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  const std::vector<std::string> rows = lines(run.out);
  ASSERT_EQ(rows.size(), 2348u);  // the header and one bounce
  EXPECT_EQ(rows[0], header);
  // Its rows, digit for digit, are among the golden rows (golden_test.cpp).
  EXPECT_EQ(rows[2347].substr(0, 7), "2347,1,");
}

TEST(Trace, EveryKthStep) {
  const TraceRun run = trace({"--steps", "4694", "--every", "2347"});
  ASSERT_EQ(run.status, 0);
  const std::vector<std::string> rows = lines(run.out);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].substr(0, 7), "2347,1,");
  EXPECT_EQ(rows[2].rfind(
                "4694,1,16.3098831,-9.72943894e-07,-2.75258765e-13,", 0),
            0u);
  EXPECT_NE(rows[2].find(",0.999999821,40,333.333313,0,"), std::string::npos);

  const TraceRun none = trace({"--steps", "5", "--every", "6"});
  EXPECT_EQ(none.out, std::string(header) + "\n");
}

// Runs share no state: a second run prints what the first printed.
TEST(Trace, RunsAreIndependent) {
  const TraceRun first = trace({"--steps", "100", "@50:vyo=7", "keep-modified"});
  const TraceRun second = trace({"--steps", "100", "@50:vyo=7", "keep-modified"});
  const TraceRun plain = trace({"--steps", "100"});
  EXPECT_EQ(first.out, second.out);
  EXPECT_NE(first.out, plain.out);
}

TEST(Trace, EventJustBeforeItsStep) {
  const TraceRun plain = trace({"--steps", "200"});
  const TraceRun run = trace({"--steps", "200", "@101:vyo=5"});
  ASSERT_EQ(run.status, 0);
  const std::vector<std::string> a = lines(plain.out);
  const std::vector<std::string> b = lines(run.out);
  ASSERT_EQ(a.size(), b.size());
  for (int step = 1; step <= 100; ++step) EXPECT_EQ(a[step], b[step]);
  // Step 101 relaunches from the floor with vyo 50, the clock going on.
  const std::string clock = a[101].substr(6, a[101].find(',', 6) - 6);
  EXPECT_EQ(b[101], "101,1," + clock +
                        ",0,0,0,1,50,333.333344,0.00350000011,0");
  EXPECT_NE(b[102].find(",0.00350000011,0.174939916,"), std::string::npos)
      << b[102];
}

// Events of one step apply in the order given.
TEST(Trace, EventsOfOneStepInOrder) {
  const TraceRun reset_last = trace({"--steps", "3", "@2:vyo=5", "@2:keep-original"});
  const TraceRun reset_first =
      trace({"--steps", "3", "@2:keep-original", "@2:vyo=5"});
  const TraceRun sorted = trace({"--steps", "3", "@3:speed=1", "@2:vyo=5"});
  ASSERT_EQ(reset_last.status, 0);
  EXPECT_NE(lines(reset_last.out)[2].find(",1,40,"), std::string::npos);
  EXPECT_NE(lines(reset_first.out)[2].find(",1,50,"), std::string::npos);
  // The speed choice at step 3 undoes the vyo choice of step 2 (keep mode 0).
  EXPECT_NE(lines(sorted.out)[2].find(",1,50,"), std::string::npos);
  EXPECT_NE(lines(sorted.out)[3].find(",1,40,"), std::string::npos);
}

TEST(Trace, EveryChoiceIsAccepted) {
  for (const char* choice :
       {"vxo=1", "vyo=2", "vthetao=3", "Y=4", "radius=5", "mass=6", "nu=7",
        "gravity=1", "speed=7", "keep-original", "keep-modified",
        "@4:speed=2"}) {
    const TraceRun run = trace({"--steps", "4", choice});
    EXPECT_EQ(run.status, 0) << choice;
    EXPECT_EQ(lines(run.out).size(), 5u) << choice;
  }
}

TEST(Trace, Help) {
  const TraceRun run = trace({"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("usage: quindarvex-trace [--steps N] [--every K]", 0),
            0u);
  EXPECT_EQ(run.err, "");
}

// Output that cannot be written fails the run, however short it is.
TEST(Trace, UnwritableOutputFails) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"--steps", "200000"}, {"--help"}}) {
    std::vector<const char*> argv = {"quindarvex-trace"};
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    std::FILE* err = std::tmpfile();
    const int status =
        trace_main(static_cast<int>(argv.size()), argv.data(), full, err);
    std::fclose(full);
    EXPECT_EQ(status, 1);
    const std::vector<std::string> err_lines = lines(read_all(err));
    ASSERT_EQ(err_lines.size(), 1u);
    EXPECT_EQ(err_lines[0].rfind("quindarvex-trace: cannot write the output", 0),
              0u);
  }
}

// Bad input: one line on standard error naming the argument, nothing on
// standard output, status 2.
TEST(Trace, BadInput) {
  struct Case {
    std::vector<std::string> args;
    const char* named;
  };
  const Case cases[] = {
      {{"--stepz", "5"}, "'--stepz'"},
      {{"--steps"}, "'--steps'"},
      {{"--every"}, "'--every'"},
      {{"--steps", "0"}, "'0'"},
      {{"--steps", "-3"}, "'-3'"},
      {{"--steps", "2.5"}, "'2.5'"},
      {{"--steps", "1e3"}, "'1e3'"},
      {{"--every", "0"}, "'0'"},
      {{"--every", "x"}, "'x'"},
      {{"--steps", "99999999999999999999"}, "'99999999999999999999'"},
      {{"vxo=0"}, "'vxo=0'"},
      {{"vxo=8"}, "'vxo=8'"},
      {{"vxo=10"}, "'vxo=10'"},
      {{"vxo="}, "'vxo='"},
      {{"speed"}, "'speed'"},
      {{"theta=3"}, "'theta=3'"},
      {{"keep-original=1"}, "'keep-original=1'"},
      {{"quit"}, "'quit'"},
      {{"@0:vxo=1"}, "'@0:vxo=1'"},
      {{"@-1:vxo=1"}, "'@-1:vxo=1'"},
      {{"@:vxo=1"}, "'@:vxo=1'"},
      {{"@5vxo=1"}, "'@5vxo=1'"},
      {{"--steps", "10", "@11:vxo=1"}, "'@11:vxo=1'"},
      {{"@2348:speed=3"}, "'@2348:speed=3'"},
      {{""}, "''"},
      {{"vxo=1\nforged line"}, "'vxo=1\\x0aforged line'"},
  };
  for (const Case& c : cases) {
    const TraceRun run = trace(c.args);
    SCOPED_TRACE(c.args[0]);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    const std::vector<std::string> err = lines(run.err);
    ASSERT_EQ(err.size(), 1u) << run.err;
    EXPECT_EQ(err[0].rfind("quindarvex-trace: ", 0), 0u);
    EXPECT_NE(err[0].find(c.named), std::string::npos) << err[0];
    EXPECT_NE(err[0].find("[@S:]CHOICE"), std::string::npos);
  }
}

// The largest number the tool takes is 2^63 - 1; past it the complaint says
// the number is too large and names the argument as written.
TEST(TraceLimits, LargestNumbers) {
  const TraceRun big = trace({"--steps", "1000000000000000000", "--every",
                              "1000000000000000000", "--steps", "1"});
  EXPECT_EQ(big.status, 0) << big.err;
  struct Case {
    std::vector<std::string> args;
    const char* reason;
    const char* named;
  };
  const Case cases[] = {
      {{"--steps", "9223372036854775808"},
       "number too large",
       "'9223372036854775808'"},
      {{"--every", "18446744073709551616"},
       "number too large",
       "'18446744073709551616'"},
      {{"--steps", "000000000000000000000009223372036854775808"},
       "number too large",
       "'000000000000000000000009223372036854775808'"},
      {{"@9223372036854775808:vyo=3"},
       "event step too large",
       "'@9223372036854775808:vyo=3'"},
      {{"--steps", "9223372036854775807", "--every", "9223372036854775807",
        "@9223372036854775807:vyo=3", "@0009223372036854775808:vyo=3"},
       "event step too large",
       "'@0009223372036854775808:vyo=3'"},
      {{"--steps", "5", "@0000006:vxo=1"},
       "event step beyond the last step",
       "'@0000006:vxo=1'"},
      {{"--steps", "9223372036854775808\x1b"},
       "not a positive integer",
       "'9223372036854775808\\x1b'"},
      {{"@99999999999999999999:vyo=9"},
       "unknown event",
       "'@99999999999999999999:vyo=9'"},
  };
  for (const Case& c : cases) {
    const TraceRun run = trace(c.args);
    SCOPED_TRACE(c.named);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind(std::string("quindarvex-trace: ") + c.reason, 0),
              0u)
        << run.err;
    EXPECT_NE(run.err.find(std::string(c.named) + "; accepted:"),
              std::string::npos)
        << run.err;
  }
  // The usage text states the limit.
  EXPECT_NE(trace({"--help"}).out.find("9223372036854775807"),
            std::string::npos);
}

// Every field of the state, exactly (hexadecimal floats), for comparing two
// runs with a readable difference.
std::string state_text(const Animation& a) {
  const ModelState& m = a.model;
  std::string text = "keep_mode " + std::to_string(a.keep_mode) + " phase " +
                     std::to_string(m.ball_phase) + " relaunch " +
                     std::to_string(m.relaunch_pending);
  auto add = [&text](const char* name, double value) {
    char field[64];
    std::snprintf(field, sizeof field, " %s %a", name, value);
    text += field;
  };
  for (int k = 0; k < param_count; ++k) {
    add("param", param_field(m.current_params, k));
    add("ratio", m.param_ratio[k]);
  }
  const std::pair<const char*, double> fields[] = {
      {"flight_dt", m.flight_dt},
      {"flight_time", m.flight_time},
      {"flight_duration", m.flight_duration},
      {"contact_dt", m.contact_dt},
      {"contact_time", m.contact_time},
      {"contact_duration", m.contact_duration},
      {"sim_clock", m.sim_clock},
      {"ball_x", m.ball_x},
      {"ball_y", m.ball_y},
      {"ball_angle", m.ball_angle},
      {"ball_vx", m.ball_vx},
      {"ball_vtheta", m.ball_vtheta},
      {"phase_start_x", m.phase_start_x},
      {"contact_stiffness", m.contact_stiffness},
      {"moment_of_inertia", m.moment_of_inertia},
      {"effective_stiffness", m.effective_stiffness},
      {"normal_omega", m.normal_omega},
      {"stiffness_per_mass", m.stiffness_per_mass},
      {"tangential_omega_sq", m.tangential_omega_sq},
      {"spin_coupling", m.spin_coupling},
      {"shear_amplitude", m.shear_amplitude},
      {"drift_vx", m.drift_vx},
      {"drift_vtheta", m.drift_vtheta},
  };
  for (const auto& [name, value] : fields) add(name, value);
  return text;
}

TEST(TraceApi, ParseAndFormatEvents) {
  struct Case {
    const char* text;
    TraceEvent::Kind kind;
    int param_index;
    int value;
    std::uint64_t step;
    const char* formatted;
  };
  const Case cases[] = {
      {"vxo=1", TraceEvent::param, 0, 1, 1, "@1:vxo=1"},
      {"@1:vthetao=1", TraceEvent::param, 2, 1, 1, "@1:vthetao=1"},
      {"@2348:speed=5", TraceEvent::speed, 0, 5, 2348, "@2348:speed=5"},
      {"@900:keep-modified", TraceEvent::keep, 0, keep_modified_command, 900,
       "@900:keep-modified"},
      {"keep-original", TraceEvent::keep, 0, keep_original_command, 1,
       "@1:keep-original"},
      {"@007:gravity=7", TraceEvent::param, 7, 7, 7, "@7:gravity=7"},
      {"@9223372036854775807:Y=4", TraceEvent::param, 3, 4, max_trace_number,
       "@9223372036854775807:Y=4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TraceEvent event;
    ASSERT_TRUE(parse_trace_event(c.text, event));
    EXPECT_EQ(event.kind, c.kind);
    if (c.kind == TraceEvent::param) {
      EXPECT_EQ(event.param_index, c.param_index);
    }
    EXPECT_EQ(event.value, c.value);
    EXPECT_EQ(event.step, c.step);
    EXPECT_EQ(format_trace_event(event), c.formatted);
  }
  // Every choice of every menu reads back from its text.
  for (const char* name : {"vxo", "vyo", "vthetao", "Y", "radius", "mass", "nu",
                           "gravity", "speed"}) {
    for (int value = 1; value <= menu_entry_count; ++value) {
      const std::string text =
          "@12:" + std::string(name) + "=" + std::to_string(value);
      TraceEvent event;
      ASSERT_TRUE(parse_trace_event(text, event)) << text;
      EXPECT_EQ(format_trace_event(event), text);
    }
  }
  for (const char* bad :
       {"", "vxo=0", "vxo=8", "speed", "@0:vxo=1", "@:vxo=1", "@5vxo=1",
        "@9223372036854775808:vxo=1", "--steps", "quit", "vxo=1 "}) {
    TraceEvent event;
    event.step = 77;
    EXPECT_FALSE(parse_trace_event(bad, event)) << bad;
    EXPECT_EQ(event.step, 77u) << bad << ": changed by a refused event";
  }
}

// apply_trace_event makes the same choice as the menu functions.
TEST(TraceApi, ApplyMakesTheMenuChoice) {
  Animation by_event;
  Animation by_menu;
  const char* const texts[] = {"keep-modified", "vyo=5",         "mass=1",
                               "speed=7",       "keep-original", "nu=6"};
  for (const char* text : texts) {
    TraceEvent event;
    ASSERT_TRUE(parse_trace_event(text, event));
    apply_trace_event(by_event, event);
    for (int i = 0; i < 50; ++i) advance_ball(by_event.model);
  }
  choose_keep(by_menu, keep_modified_command);
  for (int i = 0; i < 50; ++i) advance_ball(by_menu.model);
  choose_param(by_menu, 1, 5);
  for (int i = 0; i < 50; ++i) advance_ball(by_menu.model);
  choose_param(by_menu, 5, 1);
  for (int i = 0; i < 50; ++i) advance_ball(by_menu.model);
  choose_speed(by_menu, 7);
  for (int i = 0; i < 50; ++i) advance_ball(by_menu.model);
  choose_keep(by_menu, keep_original_command);
  for (int i = 0; i < 50; ++i) advance_ball(by_menu.model);
  choose_param(by_menu, 6, 6);
  for (int i = 0; i < 50; ++i) advance_ball(by_menu.model);
  EXPECT_EQ(state_text(by_event), state_text(by_menu));
}

// The complaint of check_trace_arguments is the line the tool prints, and a
// refused line leaves the options as they were.
TEST(TraceApi, CheckArgumentsAgreesWithTheTool) {
  const std::vector<std::vector<std::string>> lines_to_check = {
      {},
      {"--steps", "4694", "--every", "10", "@2348:vyo=5", "keep-modified"},
      {"--help", "bogus"},
      {"bogus", "--help"},
      {"--steps"},
      {"--steps", "0"},
      {"--steps", "9223372036854775808"},
      {"--stepz", "5"},
      {"vxo=1", "@3:vxo=8", "also-bad"},
      {"--steps", "10", "@11:vxo=1", "@12:vxo=1"},
      {"@5:vyo=3\x01"},
  };
  for (const std::vector<std::string>& args : lines_to_check) {
    SCOPED_TRACE(args.empty() ? "(none)" : args[0]);
    TraceOptions options;
    options.steps = 5;
    options.events.resize(3);
    const std::string complaint = check_trace_arguments(args, options);
    const TraceRun run = trace(args);
    if (complaint.empty()) {
      EXPECT_NE(run.status, 2);
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.err, complaint + "\n");
      EXPECT_EQ(options.steps, 5u);
      EXPECT_EQ(options.events.size(), 3u);
    }
  }
  TraceOptions options;
  ASSERT_EQ(check_trace_arguments({"--steps", "4694", "--every", "10",
                                   "@2348:vyo=5", "keep-modified"},
                                  options),
            "");
  EXPECT_EQ(options.steps, 4694u);
  EXPECT_EQ(options.every, 10u);
  EXPECT_FALSE(options.help);
  ASSERT_EQ(options.events.size(), 2u);
  EXPECT_EQ(format_trace_event(options.events[0]), "@2348:vyo=5");
  EXPECT_EQ(format_trace_event(options.events[1]), "@1:keep-modified");
  ASSERT_EQ(check_trace_arguments({"--help", "bogus"}, options), "");
  EXPECT_TRUE(options.help);
}

// A list of events, as a page takes it from an address: all of it or none.
TEST(TraceApi, CheckEventsAllOrNothing) {
  std::vector<TraceEvent> events(1);
  ASSERT_EQ(check_trace_events({"@900:keep-modified", "@2348:speed=5",
                                "@1:vthetao=1", "@9223372036854775807:nu=2"},
                               events),
            "");
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(format_trace_event(events[1]), "@2348:speed=5");
  EXPECT_EQ(events[3].step, max_trace_number);

  struct Case {
    std::vector<std::string> texts;
    std::string complaint_start;
  };
  const Case cases[] = {
      {{"@1:vyo=5", "@2:vyo=9", "@3:nope"},
       "quindarvex-trace: unknown event '@2:vyo=9'; accepted: "},
      {{"@1:vyo=5", "--steps", "10"},
       "quindarvex-trace: unknown event '--steps'; accepted: "},
      {{"@99999999999999999999:vyo=5"},
       "quindarvex-trace: event step too large (at most 9223372036854775807): "
       "'@99999999999999999999:vyo=5'; accepted: "},
      {{"vyo=5\nspeed=3"},
       "quindarvex-trace: unknown event 'vyo=5\\x0aspeed=3'; "},
  };
  for (const Case& c : cases) {
    std::vector<TraceEvent> kept(2);
    const std::string complaint = check_trace_events(c.texts, kept);
    EXPECT_EQ(complaint.rfind(c.complaint_start, 0), 0u) << complaint;
    EXPECT_EQ(complaint.find('\n'), std::string::npos);
    EXPECT_EQ(kept.size(), 2u) << "a refused list changed the events";
  }
}

// trace_csv gives the tool's bytes; replaying events by hand, in pieces or
// in one go, ends in the state of the run.
class TraceCsv : public ::testing::Test {
 protected:
  static TraceOptions options_of(const std::vector<std::string>& args) {
    TraceOptions options;
    EXPECT_EQ(check_trace_arguments(args, options), "");
    return options;
  }
};

TEST_F(TraceCsv, SameBytesAsTheTool) {
  const std::vector<std::vector<std::string>> runs = {
      {},
      {"--steps", "1"},
      {"--steps", "7000", "--every", "13", "@3000:keep-modified", "@3000:vyo=6",
       "@2:speed=5", "@4500:mass=2", "@4500:speed=1", "@6000:keep-original"},
      {"--steps", "3000", "@1:vthetao=1", "@1:vthetao=7", "@2331:Y=7"},
  };
  for (const std::vector<std::string>& args : runs) {
    const TraceRun run = trace(args);
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(trace_csv(options_of(args)), run.out);
  }
}

TEST_F(TraceCsv, ReplayInPiecesEndsInTheRunsState) {
  const TraceOptions options =
      options_of({"--steps", "5000", "@2400:keep-modified", "@2400:radius=6",
                  "@1:speed=4", "@3100:gravity=2", "@3100:vxo=7"});
  TraceReplay whole(options.events);
  whole.run_to(5000);
  TraceReplay pieces(options.events);
  for (std::uint64_t last : {1u, 2399u, 2400u, 100u, 3100u, 5000u}) {
    pieces.run_to(last);
  }
  EXPECT_EQ(pieces.steps_taken(), 5000u);
  EXPECT_EQ(state_text(whole.animation()), state_text(pieces.animation()));
  EXPECT_EQ(whole.animation().keep_mode, 1);
  // The last row of the tool's CSV is the replay's state.
  const std::vector<std::string> rows = lines(trace_csv(options));
  TraceOptions last_only = options;
  last_only.every = 5000;
  EXPECT_EQ(lines(trace_csv(last_only)).back(), rows.back());
  const ModelState& m = whole.animation().model;
  char clock[32];
  std::snprintf(clock, sizeof clock, "5000,%d,%.9g,", m.ball_phase,
                m.sim_clock);
  EXPECT_EQ(rows.back().rfind(clock, 0), 0u) << rows.back();
}

// A visit to the web page: choices made live and recorded as event texts;
// their replay and their CSV are the live run's.
TEST_F(TraceCsv, RecordedChoicesReplayTheLiveRun) {
  Animation live;
  std::vector<std::string> recorded;
  const std::pair<std::uint64_t, const char*> choices[] = {
      {1, "vthetao=1"}, {900, "keep-modified"}, {2348, "speed=5"},
      {2348, "vyo=5"},  {2500, "mass=6"},       {2900, "keep-original"}};
  std::size_t next = 0;
  std::string live_last_clock;
  for (std::uint64_t step = 1; step <= 3200; ++step) {
    for (; next < std::size(choices) && choices[next].first == step; ++next) {
      TraceEvent event;
      ASSERT_TRUE(parse_trace_event(choices[next].second, event));
      event.step = step;
      apply_trace_event(live, event);
      recorded.push_back(format_trace_event(event));
    }
    advance_ball(live.model);
  }
  std::vector<TraceEvent> events;
  ASSERT_EQ(check_trace_events(recorded, events), "");
  TraceReplay replay(events);
  replay.run_to(3200);
  EXPECT_EQ(state_text(replay.animation()), state_text(live));

  std::vector<std::string> args = {"--steps", "3200"};
  args.insert(args.end(), recorded.begin(), recorded.end());
  TraceOptions options;
  options.steps = 3200;
  options.events = events;
  EXPECT_EQ(trace_csv(options), trace(args).out);
}

// What a sink is handed: whole rows, all of them, in order; a refusal or a
// stop ends the run at a row end.
class RecordingSink : public TraceSink {
 public:
  bool write(const char* data, std::size_t size) override {
    chunks.emplace_back(data, size);
    return refuse_after == 0 || chunks.size() < refuse_after;
  }
  std::chrono::steady_clock::duration max_wait() const override { return wait; }
  bool stop_requested() const override {
    return stop_after != 0 && ++polls > stop_after;
  }
  std::vector<std::string> chunks;
  std::chrono::steady_clock::duration wait{};
  std::size_t refuse_after = 0;
  std::size_t stop_after = 0;
  mutable std::size_t polls = 0;
};

TEST_F(TraceCsv, SinkGetsWholeRows) {
  const TraceOptions options = options_of({"--steps", "20000", "--every", "3"});
  const std::string expected = trace_csv(options);
  auto joined = [](const RecordingSink& sink) {
    std::string all;
    for (const std::string& chunk : sink.chunks) {
      EXPECT_FALSE(chunk.empty());
      EXPECT_EQ(chunk.back(), '\n') << "a chunk ends inside a row";
      all += chunk;
    }
    return all;
  };

  RecordingSink buffered;  // no clock: 64 KiB chunks
  EXPECT_TRUE(write_trace_csv(options, buffered));
  EXPECT_EQ(joined(buffered), expected);
  EXPECT_GT(buffered.chunks.size(), 1u);

  RecordingSink hurried;  // every poll finds a row that waited too long
  hurried.wait = std::chrono::nanoseconds(1);
  EXPECT_TRUE(write_trace_csv(options, hurried));
  EXPECT_EQ(joined(hurried), expected);
  EXPECT_GE(hurried.chunks.size(), 20000u / 1024);

  RecordingSink refusing;
  refusing.refuse_after = 2;
  EXPECT_FALSE(write_trace_csv(options, refusing));
  EXPECT_EQ(refusing.chunks.size(), 2u);

  RecordingSink stopping;  // asks to stop at the third poll
  stopping.stop_after = 2;
  stopping.wait = std::chrono::nanoseconds(1);
  EXPECT_FALSE(write_trace_csv(options, stopping));
  const std::string part = joined(stopping);
  EXPECT_EQ(expected.rfind(part, 0), 0u);
  // Every row of the 3 * 1024 steps taken is there, none after.
  EXPECT_EQ(lines(part).size(), 1u + 3 * 1024 / 3);
}

}  // namespace
