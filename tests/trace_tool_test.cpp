// quindarvex-trace: its rows for the reference ball, menu events at later
// steps, its answer to bad input, and its complaints.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/trace_fixture.h"
#include "tools/trace_tool.h"

namespace {

using namespace trace_testing;

// Without arguments the tool prints each step of its default run, 2347 steps. The header is row 0,
// so a row's index is its step number, and the last row is already in phase 1 again.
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

// 4694 is twice 2347, so only two steps are multiples of K and the output is the header and two
// rows.
TEST(Trace, EveryKthStep) {
  const TraceRun run = trace({"--steps", "4694", "--every", "2347"});
  ASSERT_EQ(run.status, 0);
  const std::vector<std::string> rows = lines(run.out);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].substr(0, 7), "2347,1,");
  // rfind with position 0 can match only at the start, so this is a prefix test; the prefix runs
  // from the step to ball_y.
  EXPECT_EQ(rows[2].rfind(
                "4694,1,16.3098831,-9.72943894e-07,-2.75258765e-13,", 0),
            0u);
  // These are vxo, vyo, vthetao and a flight_time of 0. ball_angle, between the prefix and this
  // piece, is not compared, nor is contact_time at the end of the row.
  EXPECT_NE(rows[2].find(",0.999999821,40,333.333313,0,"), std::string::npos);

  // None of the steps 1 to 5 is a multiple of 6, which leaves the header alone and is no error.
  const TraceRun none = trace({"--steps", "5", "--every", "6"});
  EXPECT_EQ(none.out, std::string(header) + "\n");
}

// Runs share no state: a second run prints what the first printed.
TEST(Trace, RunsAreIndependent) {
  const TraceRun first = trace({"--steps", "100", "@50:vyo=7", "keep-modified"});
  const TraceRun second = trace({"--steps", "100", "@50:vyo=7", "keep-modified"});
  const TraceRun plain = trace({"--steps", "100"});
  EXPECT_EQ(first.out, second.out);
  // Shows that the events had an effect; if they were ignored, the equality above would hold for
  // no good reason.
  EXPECT_NE(first.out, plain.out);
}

// Compares a run with its twin without the event: the rows must agree up to step 100 and part at
// step 101.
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
  // "101,1," has six characters, so the clock is cut from the plain run starting at index 6. After
  // it come position and angle at zero, vxo 1, vyo 50, vthetao, a flight_time of one time step and
  // a contact_time of 0.
  EXPECT_EQ(b[101], "101,1," + clock +
                        ",0,0,0,1,50,333.333344,0.00350000011,0");
  // The position in a row belongs to the flight_time of the row before: after 0.0035 the ball is 1
  // * 0.0035 across and 50 * 0.0035 = 0.175 up, less a fall of about 0.00006.
  EXPECT_NE(b[102].find(",0.00350000011,0.174939916,"), std::string::npos)
      << b[102];
}

// Events of one step apply in the order given.
TEST(Trace, EventsOfOneStepInOrder) {
  const TraceRun reset_last = trace({"--steps", "3", "@2:vyo=5", "@2:keep-original"});
  const TraceRun reset_first =
      trace({"--steps", "3", "@2:keep-original", "@2:vyo=5"});
  // The later step is given first here, so the list's order must matter only among events of the
  // same step.
  const TraceRun sorted = trace({"--steps", "3", "@3:speed=1", "@2:vyo=5"});
  ASSERT_EQ(reset_last.status, 0);
  // The piece matched is vxo and vyo: 40 is the vyo of the reference ball and 50 is entry 5 of its
  // menu. Whichever event of step 2 comes last decides which of them the row shows.
  EXPECT_NE(lines(reset_last.out)[2].find(",1,40,"), std::string::npos);
  EXPECT_NE(lines(reset_first.out)[2].find(",1,50,"), std::string::npos);
  // The speed choice at step 3 undoes the vyo choice of step 2 (keep mode 0).
  EXPECT_NE(lines(sorted.out)[2].find(",1,50,"), std::string::npos);
  EXPECT_NE(lines(sorted.out)[3].find(",1,40,"), std::string::npos);
}

// One run for each menu and keep command, applied at step 1 where no step is given. The last
// choice falls on the final step of the run, which is still in range. Five lines are the header
// and four steps.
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
    // On Linux this device opens normally but refuses every write for lack of space. Short output
    // such as the help text can sit in the stdio buffer, so the failure may show only at a flush.
    // The status is taken before fclose, so trace_main has to notice the failure itself.
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    std::FILE* err = std::tmpfile();
    const int status =
        trace_main(static_cast<int>(argv.size()), argv.data(), full, err);
    std::fclose(full);
    // 1 stands for failed output, apart from the 2 that bad arguments give.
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
    // The argument as the complaint quotes it. For an option without its value that is the option;
    // for a bad value it is the value.
    const char* named;
  };
  // "vxo=10" must not pass as entry 1 with a digit left over. "@2348:speed=3" reads well but lies
  // one step past the default run of 2347. A newline inside an argument is printed as \x0a, which
  // keeps the complaint on one line.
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
  // The second --steps replaces the first, so the huge number is read and accepted but only one
  // step is run. Without it the test would not end.
  const TraceRun big = trace({"--steps", "1000000000000000000", "--every",
                              "1000000000000000000", "--steps", "1"});
  EXPECT_EQ(big.status, 0) << big.err;
  struct Case {
    std::vector<std::string> args;
    const char* reason;
    const char* named;
  };
  // 9223372036854775808 is 2^63, one too many, and 18446744073709551616 is 2^64, which would wrap
  // to 0 in 64 bits. Leading zeros don't count towards the size but are kept in the quoted
  // argument. Text that is malformed as well as too large gets the complaint about its form, as
  // the last two cases show.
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
    // The quoted argument is followed directly by the list of accepted forms, so nothing of it is
    // cut off or added.
    EXPECT_NE(run.err.find(std::string(c.named) + "; accepted:"),
              std::string::npos)
        << run.err;
  }
  // The usage text states the limit.
  EXPECT_NE(trace({"--help"}).out.find("9223372036854775807"),
            std::string::npos);
}

// The complaint of check_trace_arguments is the line the tool prints, and a
// refused line leaves the options as they were.
TEST(TraceApi, CheckArgumentsAgreesWithTheTool) {
  // Help is tried both before and after a bad argument, and some lines hold several bad arguments,
  // so the two must also agree on which one is reported.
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
    TraceCommandLine options;
    // Values that no refused line here would produce, so that a partly filled result shows up
    // below.
    options.steps = 5;
    options.events.resize(3);
    const std::string complaint = check_trace_arguments(args, options);
    const TraceRun run = trace(args);
    if (complaint.empty()) {
      EXPECT_NE(run.status, 2);
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_EQ(run.status, 2);
      // The complaint comes without a line end; the tool adds it.
      EXPECT_EQ(run.err, complaint + "\n");
      EXPECT_EQ(options.steps, 5u);
      EXPECT_EQ(options.events.size(), 3u);
    }
  }
  TraceCommandLine options;
  ASSERT_EQ(check_trace_arguments({"--steps", "4694", "--every", "10",
                                   "@2348:vyo=5", "keep-modified"},
                                  options),
            "");
  EXPECT_EQ(options.steps, 4694u);
  EXPECT_EQ(options.every, 10u);
  EXPECT_FALSE(options.help);
  ASSERT_EQ(options.events.size(), 2u);
  // Events keep the order of the arguments and are not sorted by step: step 2348 stays ahead of
  // step 1, which is the step of an event that names none.
  EXPECT_EQ(format_trace_event(options.events[0]), "@2348:vyo=5");
  EXPECT_EQ(format_trace_event(options.events[1]), "@1:keep-modified");
  // Once --help is read, the bad argument after it is no longer complained about.
  ASSERT_EQ(check_trace_arguments({"--help", "bogus"}, options), "");
  EXPECT_TRUE(options.help);
}

// A list of events, as a page takes it from an address: all of it or none,
// and the tool's line for the first bad one.
TEST(TraceApi, CheckEventsAllOrNothing) {
  // Starts with one event and must end with exactly the four read, so a good list replaces the old
  // contents and isn't appended to them. An empty result means success, hence the ASSERT_FALSE.
  std::vector<TraceEvent> events(1);
  ASSERT_FALSE(read_trace_events({"@900:keep-modified", "@2348:speed=5",
                                  "@1:vthetao=1", "@9223372036854775807:nu=2"},
                                 max_trace_number, events));
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(format_trace_event(events[1]), "@2348:speed=5");
  EXPECT_EQ(events[3].step, max_trace_number);

  struct Case {
    std::vector<std::string> texts;
    std::string complaint_start;
  };
  // Of two bad events the first is named. Options are no events, so "--steps" is refused in a list
  // although the tool's command line takes it.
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
    // Two events to begin with, so that both clearing and partial filling would change the size.
    std::vector<TraceEvent> kept(2);
    const auto refused = read_trace_events(c.texts, max_trace_number, kept);
    ASSERT_TRUE(refused.has_value());
    const std::string complaint = trace_complaint_line(*refused);
    EXPECT_EQ(complaint.rfind(c.complaint_start, 0), 0u) << complaint;
    EXPECT_EQ(complaint.find('\n'), std::string::npos);
    EXPECT_EQ(kept.size(), 2u) << "a refused list changed the events";
  }
}

}  // namespace
