// Reads the desktop's two GLUT bitmap fonts back from the screen and prints
// them as the web page's glyph data (web/fonts/glyphs.js): every character
// is drawn with glutBitmapCharacter at a known raster position in a black
// window, and its lit pixels and its advance are read back. Needs an X
// display; see make-glyphs.sh.
#include <GL/glut.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int window_size = 128;
constexpr int origin = 48;  // the raster position, in window pixels

struct Glyph {
  int advance = 0;
  int left = 0, bottom = 0;  // of the bitmap, from the raster position
  int width = 0, height = 0;
  std::vector<std::string> rows;  // hexadecimal, bottom row first
};

Glyph read_glyph(void* font, int c) {
  glClear(GL_COLOR_BUFFER_BIT);
  glRasterPos2i(origin, origin);
  glutBitmapCharacter(font, c);
  GLfloat raster[4];
  glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
  std::vector<unsigned char> pixels(window_size * window_size);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, window_size, window_size, GL_RED, GL_UNSIGNED_BYTE,
               pixels.data());
  Glyph g;
  g.advance = static_cast<int>(raster[0]) - origin;
  int min_x = window_size, max_x = -1, min_y = window_size, max_y = -1;
  for (int y = 0; y < window_size; ++y) {
    for (int x = 0; x < window_size; ++x) {
      if (pixels[y * window_size + x] != 0) {
        min_x = std::min(min_x, x);
        max_x = std::max(max_x, x);
        min_y = std::min(min_y, y);
        max_y = std::max(max_y, y);
      }
    }
  }
  if (max_x < 0) return g;
  g.left = min_x - origin;
  g.bottom = min_y - origin;
  g.width = max_x - min_x + 1;
  g.height = max_y - min_y + 1;
  for (int y = min_y; y <= max_y; ++y) {
    std::string row;
    for (int x0 = min_x; x0 <= max_x; x0 += 4) {
      int nibble = 0;
      for (int b = 0; b < 4; ++b) {
        const int x = x0 + b;
        nibble = nibble * 2 +
                 (x <= max_x && pixels[y * window_size + x] != 0 ? 1 : 0);
      }
      row += "0123456789abcdef"[nibble];
    }
    g.rows.push_back(row);
  }
  return g;
}

void print_font(const char* name, void* font) {
  std::printf("  %s: [\n", name);
  for (int c = 0; c < 256; ++c) {
    const Glyph g = c == 0 ? Glyph{} : read_glyph(font, c);
    std::printf("    [%d, %d, %d, %d, %d, \"", g.advance, g.left, g.bottom,
                g.width, g.height);
    for (std::size_t r = 0; r < g.rows.size(); ++r) {
      std::printf("%s%s", r == 0 ? "" : " ", g.rows[r].c_str());
    }
    std::printf("\"]%s  // %d\n", c == 255 ? "" : ",", c);
  }
  std::printf("  ]");
}

}  // namespace

int main(int argc, char** argv) {
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
  glutInitWindowSize(window_size, window_size);
  glutCreateWindow("glyphs");
  glViewport(0, 0, window_size, window_size);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, window_size, 0, window_size, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClearColor(0, 0, 0, 1);
  glColor3ub(255, 255, 255);
  glDrawBuffer(GL_BACK);

  std::printf(
      "// The glyphs of the desktop's two GLUT bitmap fonts, read back from "
      "the\n"
      "// screen by tools/glut/glyph_export.cpp. Made by "
      "tools/glut/make-glyphs.sh;\n"
      "// do not edit.\n"
      "//\n"
      "// Per character code 0 to 255: [advance, left, bottom, width, height,\n"
      "// rows]: the bitmap's lower-left pixel lies (left, bottom) from the\n"
      "// raster position; rows are hexadecimal, bottom row first, the\n"
      "// leftmost pixel in the highest bit, each row padded to whole digits.\n"
      "export const quindarvexGlyphs = {\n");
  print_font("helvetica18", GLUT_BITMAP_HELVETICA_18);
  std::printf(",\n");
  print_font("fixed8x13", GLUT_BITMAP_8_BY_13);
  std::printf("\n};\n");
  return 0;
}
