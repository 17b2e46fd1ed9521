/*
 * Draws bitmap strings under a temporary projection of one unit per window pixel, then puts both
 * matrices back.
 */
#include "draw/gl/text.h"

#include <GL/glut.h>

namespace {

void* font_of(int font_kind) {
  return font_kind == fixed_8_by_13 ? GLUT_BITMAP_8_BY_13
                                    : GLUT_BITMAP_HELVETICA_18;
}

}  // namespace

void draw_text(int x, int y, int font_kind, const char* text) {
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, glutGet(GLUT_WINDOW_WIDTH), 0, glutGet(GLUT_WINDOW_HEIGHT), -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  // Must precede glRasterPos2i, which latches the current colour for the glyphs that follow.
  glColor3ub(text_colour[0], text_colour[1], text_colour[2]);
  glRasterPos2i(x, y);
  void* const font = font_of(font_kind);
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c == '\n') {
      y -= line_step;
      glRasterPos2i(x, y);
    } else {
      // The cast keeps a byte such as 0xb5 at 181 where char is signed, not negative.
      glutBitmapCharacter(font, static_cast<unsigned char>(*c));
    }
  }
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  // Both end up enabled, whatever their state on entry.
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_LIGHTING);
}

void draw_text_runs(const std::vector<TextRun>& runs) {
  for (const TextRun& run : runs) {
    draw_text(run.x, run.y, run.font_kind, run.text.c_str());
  }
}
