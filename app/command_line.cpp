#include "app/command_line.h"

#include <cstring>

namespace {

// Skips an optional sign and the digits after it; false if there are none.
// A sign alone counts as a number, as the X library's reader has it.
bool skip_integer(const char*& text) {
  const char* start = text;
  if (*text == '+' || *text == '-') ++text;
  while (*text >= '0' && *text <= '9') ++text;
  return text != start;
}

bool skip_digits(const char*& text) {
  const char* start = text;
  while (*text >= '0' && *text <= '9') ++text;
  return text != start;
}

// [=][WIDTH][{xX}HEIGHT][{+-}X[{+-}Y]], whole or not at all: whether the
// geometry gives both a width and a height.
bool geometry_gives_size(const char* text) {
  if (*text == '=') ++text;
  bool width = false;
  bool height = false;
  if (*text != '+' && *text != '-' && *text != 'x') {
    if (!skip_digits(text)) return false;
    width = true;
  }
  if (*text == 'x' || *text == 'X') {
    ++text;
    if (!skip_integer(text)) return false;
    height = true;
  }
  // Each offset is a sign followed by a number.
  for (int offset = 0; offset < 2 && (*text == '+' || *text == '-'); ++offset) {
    ++text;
    if (!skip_integer(text)) return false;
  }
  return *text == '\0' && width && height;
}

}  // namespace

bool command_line_gives_window_size(int argc, const char* const* argv) {
  const char* geometry = nullptr;
  for (int i = 1; i < argc; ++i) {
    const bool takes_value = std::strcmp(argv[i], "-display") == 0 ||
                             std::strcmp(argv[i], "-geometry") == 0;
    if (!takes_value || i + 1 >= argc) continue;
    if (std::strcmp(argv[i], "-geometry") == 0) geometry = argv[i + 1];
    ++i;
  }
  return geometry != nullptr && geometry_gives_size(geometry);
}
