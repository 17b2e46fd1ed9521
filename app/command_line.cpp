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

// One side of a written size: an optional sign and digits, its value held
// at largest_window_side + 1 once it passes the limit, however long.
struct Side {
  bool has_sign = false;
  bool has_digits = false;
  int value = 0;
  bool within_limits() const {
    return !has_sign && value >= 1 && value <= largest_window_side;
  }
};

// Reads a side, false if there is neither a sign nor a digit.
bool read_side(const char*& text, Side* side) {
  const char* start = text;
  if (*text == '+' || *text == '-') {
    side->has_sign = true;
    ++text;
  }
  for (; *text >= '0' && *text <= '9'; ++text) {
    side->has_digits = true;
    if (side->value <= largest_window_side) {
      side->value = side->value * 10 + (*text - '0');
      if (side->value > largest_window_side) {
        side->value = largest_window_side + 1;
      }
    }
  }
  return text != start;
}

// The geometry GLUT uses: the argument after the last -geometry, or null.
const char* last_geometry(int argc, const char* const* argv) {
  const char* geometry = nullptr;
  for (int i = 1; i < argc; ++i) {
    const bool takes_value = std::strcmp(argv[i], "-display") == 0 ||
                             std::strcmp(argv[i], "-geometry") == 0;
    if (!takes_value || i + 1 >= argc) continue;
    if (std::strcmp(argv[i], "-geometry") == 0) geometry = argv[i + 1];
    ++i;
  }
  return geometry;
}

}  // namespace

GeometrySize read_geometry_size(const char* geometry) {
  // A size written at the start: [=][sign]DIGITS{xX}[sign][DIGITS], the
  // height at least a sign or a digit, as the X library reads a height.
  const char* text = geometry;
  if (*text == '=') ++text;
  Side width;
  Side height;
  bool written = read_side(text, &width) && width.has_digits &&
                 (*text == 'x' || *text == 'X');
  if (written) {
    ++text;
    written = read_side(text, &height);
  }
  if (written && !(width.within_limits() && height.within_limits())) {
    return {GeometrySize::refused};
  }
  // Within the limits, the size counts only if the whole is a geometry, and
  // then it is the one just read: the X library reads a width as digits
  // alone, so a geometry that gives a size starts with a written one.
  if (!geometry_gives_size(geometry)) return {GeometrySize::none};
  return {GeometrySize::size, width.value, height.value};
}

bool command_line_gives_window_size(int argc, const char* const* argv) {
  const char* geometry = last_geometry(argc, argv);
  return geometry != nullptr &&
         read_geometry_size(geometry).outcome == GeometrySize::size;
}

std::string command_line_refusal(int argc, const char* const* argv) {
  const char* geometry = last_geometry(argc, argv);
  if (geometry == nullptr ||
      read_geometry_size(geometry).outcome != GeometrySize::refused) {
    return "";
  }
  std::string shown = geometry;
  for (char& c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) c = '?';
  }
  return "quindarvex: -geometry " + shown +
         ": the window's width and height must be whole numbers from 1 to " +
         std::to_string(largest_window_side) + ", with no sign\n";
}
