#include "draw/hud_lines.h"

#include <cstdio>
#include <iterator>

#include "model/ball_model.h"

// One line for every parameter: a missing one, or one too many, fails to
// compile.
constexpr const char* hud_formats[8] = {
    "    vxo = %3g%% of quindarvex condition",
    "    vyo = %3g%% of quindarvex condition",
    "vthetao = %3g%% of quindarvex condition",
    "   Y(E) = %3g%% of quindarvex condition",
    " radius = %3g%% of quindarvex condition",
    "   mass = %3g%% of quindarvex condition",
    "     nu = %3g%% of quindarvex condition",
    "gtavity = %3g%% of quindarvex condition"};
static_assert(std::size(hud_formats) == param_count &&
                  hud_formats[param_count - 1] != nullptr,
              "one HUD line for every parameter");

void format_hud_line(int i, float ratio, char (&out)[hud_line_size]) {
  const double percent = static_cast<double>(ratio) * 100.0;
  // A ratio the menus never set may print wider; snprintf cuts it short.
  std::snprintf(out, hud_line_size, hud_formats[i], percent);
}
