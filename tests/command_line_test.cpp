// How the program reads a -geometry from its command line, as GLUT reads
// it: -display and -geometry each take the argument after them, the last
// -geometry counts, and only a width and a height together make a size,
// which must lie within the limits or the program refuses to start.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

std::vector<const char*> argv_of(const std::vector<std::string>& arguments) {
  std::vector<const char*> argv = {"quindarvex"};
  for (const std::string& argument : arguments) {
    argv.push_back(argument.c_str());
  }
  return argv;
}

std::string quoted(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) text += "'" + argument + "' ";
  return text;
}

// One geometry and what it does to the window's size.
struct SizeCase {
  std::string geometry;
  GeometrySize::Outcome outcome;
  int width;  // when the outcome is a size
  int height;
};

SizeCase size(const std::string& geometry, int width, int height) {
  return {geometry, GeometrySize::size, width, height};
}
SizeCase no_size(const std::string& geometry) {
  return {geometry, GeometrySize::none, 0, 0};
}
SizeCase refused(const std::string& geometry) {
  return {geometry, GeometrySize::refused, 0, 0};
}

std::string describe(const SizeCase& c) {
  switch (c.outcome) {
    case GeometrySize::size:
      return "'" + c.geometry + "' should give " + std::to_string(c.width) +
             "x" + std::to_string(c.height);
    case GeometrySize::none:
      return "'" + c.geometry + "' should give no size";
    case GeometrySize::refused:
      return "'" + c.geometry + "' should be refused";
  }
  return "";
}

void PrintTo(const SizeCase& c, std::ostream* os) { *os << describe(c); }

class GeometrySizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(GeometrySizeTest, ReadsTheSizeOrRefusesIt) {
  const SizeCase& c = GetParam();
  const GeometrySize read = read_geometry_size(c.geometry.c_str());
  EXPECT_EQ(read.outcome, c.outcome) << describe(c);
  if (c.outcome == GeometrySize::size) {
    EXPECT_EQ(read.width, c.width) << describe(c);
    EXPECT_EQ(read.height, c.height) << describe(c);
  }
  // The command line agrees with the geometry alone.
  const std::vector<std::string> arguments = {"-geometry", c.geometry};
  const std::vector<const char*> argv = argv_of(arguments);
  const int argc = static_cast<int>(argv.size());
  EXPECT_EQ(command_line_gives_window_size(argc, argv.data()),
            c.outcome == GeometrySize::size)
      << describe(c);
  EXPECT_EQ(command_line_refusal(argc, argv.data()).empty(),
            c.outcome != GeometrySize::refused)
      << describe(c);
}

INSTANTIATE_TEST_SUITE_P(
    Geometries, GeometrySizeTest,
    ::testing::Values(
        // Sizes, with and without a position, in every form the X library
        // reads.
        size("300x200", 300, 200), size("300x200+5+5", 300, 200),
        size("300x200-0-0", 300, 200), size("300x200+5", 300, 200),
        size("=300x200", 300, 200), size("300X200", 300, 200),
        size("=750x750+10+10", 750, 750), size("750x750-0-0", 750, 750),
        size("300x200+-5--5", 300, 200),
        // The limits themselves, and zeros in front of a number.
        size("1x1", 1, 1), size("16384x16384", 16384, 16384),
        size("16384x1", 16384, 1), size("1x16384", 1, 16384),
        size("0750x00200", 750, 200), size("00000000000000000000001x1", 1, 1),
        // A position only, or half a size: the window keeps its own.
        no_size("+100+100"), no_size("+0+0"), no_size("-0-0"),
        no_size("=+100+100"), no_size("300"), no_size("300+5+5"),
        no_size("x200"), no_size("=x5"),
        // Half a size is not used, whatever its number.
        no_size("0"), no_size("99999"), no_size("x0"), no_size("x-1"),
        // Not a geometry at all: the X library reads it as nothing.
        no_size("garbage"), no_size(""), no_size(" 300x200"),
        no_size("300x200 "), no_size("300x200+"), no_size("300x200+5+5+5"),
        no_size("X200"), no_size("300x"), no_size("==300x200"),
        no_size("300x200garbage"), no_size("+x750"), no_size("+5+5x750"),
        // No side of 0, nor beyond the limit.
        refused("0x0"), refused("750x0"), refused("0x750"),
        refused("16385x750"), refused("750x16385"), refused("65536x65536"),
        refused("32768x32768"), refused("99999x99999"),
        // Numbers too long for the X library, which would wrap them
        // (4294967297 to 1).
        refused("12345678901234567890x750"),
        refused("750x12345678901234567890"), refused("4294967297x1"),
        // A sign on the height, which the X library takes, or alone, which
        // it reads as 0.
        refused("1x-1"), refused("300x+5"), refused("300x+5+5"),
        refused("300x+"), refused("300x-"),
        // A sign on the width, which the X library would read as a position.
        refused("-1x750"), refused("+5x750"), refused("=-1x750"),
        refused("+5x750+5+5"),
        // Refused whatever follows the size.
        refused("0x0+5+5"), refused("=0x0"), refused("16385x750-0-0"),
        refused("0x0garbage"), refused("0X0")),
    [](const ::testing::TestParamInfo<SizeCase>& info) {
      return "case" + std::to_string(info.index);
    });

// Which argument of a command line is the geometry.
struct CommandLineCase {
  std::vector<std::string> arguments;  // after the program's name
  bool gives_size;
};

void PrintTo(const CommandLineCase& c, std::ostream* os) {
  *os << quoted(c.arguments)
      << (c.gives_size ? "should give a size" : "should give none");
}

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, GivesWindowSize) {
  const std::vector<const char*> argv = argv_of(GetParam().arguments);
  EXPECT_EQ(command_line_gives_window_size(static_cast<int>(argv.size()),
                                           argv.data()),
            GetParam().gives_size)
      << quoted(GetParam().arguments);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    ::testing::Values(
        CommandLineCase{{}, false}, CommandLineCase{{"300x200"}, false},
        CommandLineCase{{"-geometry"}, false},
        CommandLineCase{{"-geometry", "300x300", "-geometry", "+100+100"},
                        false},
        CommandLineCase{{"-geometry", "+100+100", "-geometry", "300x300"},
                        true},
        CommandLineCase{{"-display", ":1", "-geometry", "300x200"}, true},
        CommandLineCase{{"-display", "-geometry", "300x200"}, false},
        CommandLineCase{{"-geometry", "-display", "300x200"}, false},
        CommandLineCase{{"-geometry", "-geometry", "300x200"}, false},
        CommandLineCase{{"-iconic", "-geometry", "300x200", "extra"}, true},
        CommandLineCase{{"-Geometry", "300x200"}, false},
        CommandLineCase{{"--geometry", "300x200"}, false}),
    [](const ::testing::TestParamInfo<CommandLineCase>& info) {
      return "case" + std::to_string(info.index);
    });

// The line printed before the program ends with status 1, or none.
struct RefusalCase {
  std::vector<std::string> arguments;
  std::string line;  // "" for none
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << quoted(c.arguments) << "should print '" << c.line << "'";
}

std::string refusal_of(const std::string& shown) {
  return "quindarvex: -geometry " + shown +
         ": the window's width and height must be whole numbers from 1 to "
         "16384, with no sign\n";
}

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTest, NamesTheArgumentAndTheLimitsOnOneLine) {
  const std::vector<const char*> argv = argv_of(GetParam().arguments);
  EXPECT_EQ(command_line_refusal(static_cast<int>(argv.size()), argv.data()),
            GetParam().line)
      << quoted(GetParam().arguments);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, RefusalTest,
    ::testing::Values(
        RefusalCase{{"-geometry", "0x750"}, refusal_of("0x750")},
        RefusalCase{{"-geometry", "+5x750+1+1"}, refusal_of("+5x750+1+1")},
        RefusalCase{{"-display", ":1", "-geometry", "1x-1", "extra"},
                    refusal_of("1x-1")},
        // Only the last -geometry counts, as for GLUT.
        RefusalCase{{"-geometry", "300x300", "-geometry", "0x0"},
                    refusal_of("0x0")},
        RefusalCase{{"-geometry", "0x0", "-geometry", "300x300"}, ""},
        RefusalCase{{"-geometry", "0x0", "-geometry", "+5+5"}, ""},
        // An argument that is no geometry's value.
        RefusalCase{{"0x0"}, ""},
        RefusalCase{{"-display", "-geometry", "0x0"}, ""},
        RefusalCase{{"-geometry"}, ""}, RefusalCase{{}, ""},
        // Control characters would break the line.
        RefusalCase{{"-geometry", "0x0\n+5\t+5\r\x7f"},
                    refusal_of("0x0?+5?+5??")}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) {
      return "case" + std::to_string(info.index);
    });

}  // namespace
