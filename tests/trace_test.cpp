// quindarvex-trace: its rows for the reference ball, menu events at later
// steps, and its answer to bad input.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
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
      {{"--steps", "10", "@11:vxo=1"}, "'11'"},
      {{"@2348:speed=3"}, "'2348'"},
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

}  // namespace
