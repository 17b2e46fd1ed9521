// Flat text over the scene in OpenGL 1.1 and GLUT's bitmap fonts, in window
// pixels from the lower-left corner.
#pragma once

#include <vector>

#include "draw/frame.h"

// Draws `text` with its first glyph's base line starting at (x, y); a
// newline continues 18 pixels lower at the same x.
void draw_text(int x, int y, int font_kind, const char* text);

// Each run in turn.
void draw_text_runs(const std::vector<TextRun>& runs);
