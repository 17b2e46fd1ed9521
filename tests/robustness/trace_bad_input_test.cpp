// Malformed command lines given to the real quindarvex-trace program: each
// gets one line on standard error and exit status 2, prints nothing on
// standard output and never crashes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace {

// The text in what labels failures and, through case_name, names the test, so two entries must
// still differ once their punctuation has become underscores. The args leave out the program's own
// name.
struct Case {
  const char* what;
  std::vector<std::string> args;
};

// These strings stand above the table because initialisation within a file follows the order of
// definition, and the table copies them.
const std::string ctrl_a(1, '\x01');
const std::string escape(1, '\x1b');
const std::string nul_free_delete(1, '\x7f');

// The numbers sit at overflow edges: 9223372036854775808 is 2^63, one more than a signed 64-bit
// integer holds, and 18446744073709551617 is 2^64 + 1, which unsigned 64-bit arithmetic would wrap
// round to an acceptable 1.
const Case bad_cases[] = {
    {"empty argument", {""}},
    {"empty number", {"--steps", ""}},
    {"empty every", {"--every", ""}},
    {"missing steps value", {"--steps"}},
    {"missing every value", {"--every"}},
    {"missing value before option", {"--steps", "--every", "2"}},
    {"zero steps", {"--steps", "0"}},
    {"zero every", {"--every", "0"}},
    {"negative steps", {"--steps", "-5"}},
    {"negative every", {"--every", "-1"}},
    {"huge steps", {"--steps", "99999999999999999999999999"}},
    {"steps past 64 bits", {"--steps", "18446744073709551617"}},
    {"steps one past the limit", {"--steps", "9223372036854775808"}},
    {"every one past the limit", {"--every", "9223372036854775808"}},
    {"at step one past the limit", {"@9223372036854775808:vyo=3"}},
    {"too large and unprintable", {"--steps", "99999999999999999999\x01"}},
    {"plus sign", {"--steps", "+5"}},
    {"exponent", {"--steps", "1e3"}},
    {"hex", {"--steps", "0x10"}},
    {"fraction", {"--steps", "10.5"}},
    {"grouping", {"--steps", "1,000"}},
    {"blank before number", {"--steps", " 5"}},
    {"blank after number", {"--steps", "5 "}},
    {"letters after number", {"--steps", "5x"}},
    {"unknown option", {"--verbose"}},
    {"option with value glued", {"--steps=5"}},
    {"single dash", {"-h"}},
    {"lone dash", {"-"}},
    {"unknown word", {"bounce"}},
    {"wrong case", {"VXO=3"}},
    {"parameter without value", {"vxo"}},
    {"equals without value", {"vyo="}},
    {"two-digit value", {"vyo=12"}},
    {"value zero", {"mass=0"}},
    {"value eight", {"speed=8"}},
    {"negative value", {"radius=-1"}},
    {"letter value", {"nu=a"}},
    {"double equals", {"Y==3"}},
    {"stray character", {"gravity=3;"}},
    {"leading blank", {" vxo=3"}},
    {"trailing blank", {"vxo=3 "}},
    {"keep command with value", {"keep-original=1"}},
    {"keep command misspelt", {"keep-modifed"}},
    {"at without colon", {"@5vyo=3"}},
    {"at without step", {"@:vyo=3"}},
    {"at step zero", {"@0:vyo=3"}},
    {"at negative step", {"@-1:vyo=3"}},
    {"at letters", {"@x:vyo=3"}},
    {"at huge step", {"@99999999999999999999:vyo=3"}},
    {"at without choice", {"@5:"}},
    {"at alone", {"@"}},
    {"two ats", {"@5:@6:vyo=3"}},
    {"at past the last step", {"--steps", "10", "@11:vyo=3"}},
    {"newline in event", {"vyo=3\n"}},
    {"newline in number", {"--steps", "1\n0"}},
    {"newline in option", {"--steps\n", "5"}},
    {"tab in event", {"vyo\t=3"}},
    {"control character", {ctrl_a}},
    {"escape sequence", {escape + "[2J"}},
    {"delete character", {"vyo=3" + nul_free_delete}},
    {"high bytes", {"vyo=\xc3\xa9"}},
    {"bad after good", {"vyo=3", "--steps", "100", "oops"}},
};

class TraceBadInput : public ::testing::TestWithParam<Case> {};

// Bytes come back unchanged; a file that cannot be opened gives an empty string, which the test
// then reports as missing output.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_P(TraceBadInput, OneLineOnStandardErrorAndStatusTwo) {
  const Case& c = GetParam();
  std::string err_path = ::testing::TempDir() + "trace_err_XXXXXX";
  // mkstemp writes the chosen name over the six X's, so it needs the string's own writable buffer.
  const int err_fd = mkstemp(err_path.data());
  ASSERT_GE(err_fd, 0);
  // Only the name is needed from here on, since the shell opens the file again by path.
  close(err_fd);
  // The shell only sends standard error to a file and then becomes the
  // program: status and signals are the program's own.
  std::vector<std::string> argv = {
      "/bin/sh", "-c", "exec \"$0\" \"$@\" 2>\"$TRACE_ERR\"", TRACE_PROGRAM};
  // After the script, sh takes TRACE_PROGRAM as $0 and these as "$@"; the quotes keep empty
  // arguments, blanks and newlines intact, so {"--steps", ""} still arrives as two arguments.
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  ChildProcess trace(argv, {"TRACE_ERR=" + err_path});
  const std::optional<int> status =
      trace.wait_for_exit(std::chrono::seconds(20));
  ASSERT_TRUE(status.has_value()) << c.what << ": still running";
  EXPECT_EQ(*status, 2) << c.what;
  EXPECT_EQ(trace.output(), "") << c.what;
  const std::string err = read_file(err_path);
  // Removed before the checks on the text, so that a failure there leaves no file behind.
  std::remove(err_path.c_str());
  // Must stop the test here, as size() - 1 below would wrap round on an empty string.
  ASSERT_FALSE(err.empty()) << c.what;
  // The first newline must also be the last byte: "a\nb\n" gives 1 against 3, and text without a
  // newline gives npos.
  EXPECT_EQ(err.find('\n'), err.size() - 1) << c.what << ": " << err;
  EXPECT_EQ(err.rfind("quindarvex-trace: ", 0), 0u) << c.what << ": " << err;
  for (char ch : err.substr(0, err.size() - 1)) {
    // Bytes from 0x80 up fail whether char is signed (negative, below 0x20) or unsigned (above
    // 0x7e).
    EXPECT_TRUE(ch >= 0x20 && ch < 0x7f)
        << c.what << ": unprintable byte in " << err;
  }
}

// GoogleTest accepts only letters, digits and underscores here, so "two-digit value" becomes
// two_digit_value.
std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  std::string name;
  for (const char* p = info.param.what; *p != '\0'; ++p) {
    // The cast matters because isalnum is undefined for negative values other than EOF.
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Forms, TraceBadInput, ::testing::ValuesIn(bad_cases),
                         case_name);

}  // namespace
