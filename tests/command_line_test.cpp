// Whether a command line gives the window a size, read as GLUT reads it:
// -display and -geometry each take the argument after them, the last
// -geometry counts, and only a width and a height together make a size.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct Case {
  std::vector<std::string> arguments;  // after the program's name
  bool gives_size;
};

std::string describe(const Case& c) {
  std::string text;
  for (const std::string& argument : c.arguments) text += "'" + argument + "' ";
  return text + (c.gives_size ? "should give a size" : "should give none");
}

void PrintTo(const Case& c, std::ostream* os) { *os << describe(c); }

class CommandLineTest : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLineTest, GivesWindowSize) {
  std::vector<const char*> argv = {"quindarvex"};
  for (const std::string& argument : GetParam().arguments) {
    argv.push_back(argument.c_str());
  }
  EXPECT_EQ(command_line_gives_window_size(static_cast<int>(argv.size()),
                                           argv.data()),
            GetParam().gives_size)
      << describe(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Geometries, CommandLineTest,
    ::testing::Values(
        // Sizes, with and without a position.
        Case{{"-geometry", "300x200"}, true},
        Case{{"-geometry", "300x200+5+5"}, true},
        Case{{"-geometry", "300x200-0-0"}, true},
        Case{{"-geometry", "300x200+5"}, true},
        Case{{"-geometry", "=300x200"}, true},
        Case{{"-geometry", "300X200"}, true},
        // Sizes that the X server is left to judge.
        Case{{"-geometry", "0x0"}, true}, Case{{"-geometry", "300x-5"}, true},
        // A position only, or half a size.
        Case{{"-geometry", "+100+100"}, false},
        Case{{"-geometry", "-0-0"}, false},
        Case{{"-geometry", "=+100+100"}, false},
        Case{{"-geometry", "300"}, false},
        Case{{"-geometry", "300+5+5"}, false},
        Case{{"-geometry", "x200"}, false},
        // Not a geometry at all: the X library reads it as nothing.
        Case{{"-geometry", "garbage"}, false}, Case{{"-geometry", ""}, false},
        Case{{"-geometry", " 300x200"}, false},
        Case{{"-geometry", "300x200 "}, false},
        Case{{"-geometry", "300x200+"}, false},
        Case{{"-geometry", "300x200+5+5+5"}, false},
        Case{{"-geometry", "X200"}, false}, Case{{"-geometry", "300x"}, false},
        // Which argument is the geometry.
        Case{{}, false}, Case{{"300x200"}, false}, Case{{"-geometry"}, false},
        Case{{"-geometry", "300x300", "-geometry", "+100+100"}, false},
        Case{{"-geometry", "+100+100", "-geometry", "300x300"}, true},
        Case{{"-display", ":1", "-geometry", "300x200"}, true},
        Case{{"-display", "-geometry", "300x200"}, false},
        Case{{"-geometry", "-display", "300x200"}, false},
        Case{{"-geometry", "-geometry", "300x200"}, false},
        Case{{"-iconic", "-geometry", "300x200", "extra"}, true},
        Case{{"-Geometry", "300x200"}, false},
        Case{{"--geometry", "300x200"}, false}),
    [](const ::testing::TestParamInfo<Case>& info) {
      return "case" + std::to_string(info.index);
    });

}  // namespace
