// The text of the HUD lines, formatted without any drawing.
#pragma once

#include <cstddef>

// Every HUD line is 38 characters; with its terminator it fits in 39 bytes.
constexpr std::size_t hud_line_size = 39;

// The format string of parameter i's line, i in parameter order.
extern const char* const hud_formats[8];

// Formats line i from the factor `ratio` (shown as a percentage) into `out`.
void format_hud_line(int i, float ratio, char (&out)[hud_line_size]);
