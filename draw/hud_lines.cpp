#include "draw/hud_lines.h"

#include <cstdio>

const char* const hud_formats[8] = {
    "    vxo = %3g%% of quindarvex condition",
    "    vyo = %3g%% of quindarvex condition",
    "vthetao = %3g%% of quindarvex condition",
    "   Y(E) = %3g%% of quindarvex condition",
    " radius = %3g%% of quindarvex condition",
    "   mass = %3g%% of quindarvex condition",
    "     nu = %3g%% of quindarvex condition",
    "gtavity = %3g%% of quindarvex condition"};

void format_hud_line(int i, float ratio, char (&out)[hud_line_size]) {
  const double percent = static_cast<double>(ratio) * 100.0;
  // A ratio the menus never set may print wider; snprintf cuts it short.
  std::snprintf(out, hud_line_size, hud_formats[i], percent);
}
