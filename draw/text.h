// Flat text over the scene, in window pixels from the lower-left corner.
#pragma once

constexpr int helvetica_18 = 1;  // font_kind values
constexpr int fixed_8_by_13 = 2;

// Draws `text` with its first glyph's base line starting at (x, y); a
// newline continues 18 pixels lower at the same x.
void draw_text(int x, int y, int font_kind, const char* text);

// Four lines of instructions, shown until the clock passes 0.01.
void draw_intro_screen();

// Each parameter's last factor as a percentage, one line per parameter.
void draw_hud();
