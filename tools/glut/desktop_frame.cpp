// Runs the desktop program's real start-up and frame code in a window on
// the current X display and writes what the window shows after a number of
// frames, as a binary PPM picture: the reference that the web page's frames
// are compared with.
//
// Usage: desktop_frame OUTPUT.ppm FRAMES [WIDTH HEIGHT] [F:MENU:VALUE ...]
//   FRAMES         frames drawn after start-up (each two model steps)
//   WIDTH HEIGHT   the window's size (default 750 750)
//   F:MENU:VALUE   before frame F (1 is the first), choose entry VALUE of
//                  menu MENU, numbered as in menus/menu_table.h
#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/glut/frame.h"
#include "app/glut/start_up.h"
#include "menus/menu_table.h"

namespace {

struct Choice {
  int frame, menu, value;
};

int channel(unsigned long pixel, unsigned long mask) {
  int shift = 0;
  while (mask != 0 && ((mask >> shift) & 1UL) == 0) ++shift;
  return static_cast<int>((pixel & mask) >> shift);
}

bool shown(Display* display, Window window, int width, int height) {
  XWindowAttributes a;
  XSync(display, False);
  XGetWindowAttributes(display, window, &a);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  GLdouble projection[16];
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  return a.map_state == IsViewable && a.width == width && a.height == height &&
         viewport[2] == width && viewport[3] == height &&
         projection[11] == -1.0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: desktop_frame OUTPUT.ppm FRAMES [WIDTH HEIGHT] "
                 "[F:MENU:VALUE ...]\n");
    return 2;
  }
  const char* output = argv[1];
  const int frames = std::atoi(argv[2]);
  int width = 750, height = 750;
  int next = 3;
  if (argc >= 5 && std::string(argv[3]).find(':') == std::string::npos) {
    width = std::atoi(argv[3]);
    height = std::atoi(argv[4]);
    next = 5;
  }
  std::vector<Choice> choices;
  for (; next < argc; ++next) {
    Choice c{};
    if (std::sscanf(argv[next], "%d:%d:%d", &c.frame, &c.menu, &c.value) != 3) {
      std::fprintf(stderr, "desktop_frame: bad choice %s\n", argv[next]);
      return 2;
    }
    choices.push_back(c);
  }

  static char name[] = "quindarvex";
  static char* glut_argv[] = {name, nullptr};
  int glut_argc = 1;
  start_up(&glut_argc, glut_argv);
  Display* display = glXGetCurrentDisplay();
  const Window window = glXGetCurrentDrawable();
  glutReshapeWindow(width, height);
  for (int i = 0; i < 100000 && !shown(display, window, width, height); ++i) {
    glutMainLoopEvent();
  }
  if (!shown(display, window, width, height)) {
    std::fprintf(stderr, "desktop_frame: the window was never shown\n");
    return 1;
  }
  animation = Animation{};  // frames drawn while showing it do not count
  for (int frame = 1; frame <= frames; ++frame) {
    for (const Choice& c : choices) {
      if (c.frame == frame) choose_menu_item(animation, c.menu, c.value);
    }
    on_display();
  }
  glFinish();
  XSync(display, False);
  XImage* image =
      XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
  if (image == nullptr) return 1;
  std::FILE* out = std::fopen(output, "wb");
  if (out == nullptr) return 1;
  std::fprintf(out, "P6\n%d %d\n255\n", width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      const unsigned char rgb[3] = {
          static_cast<unsigned char>(channel(p, image->red_mask)),
          static_cast<unsigned char>(channel(p, image->green_mask)),
          static_cast<unsigned char>(channel(p, image->blue_mask))};
      std::fwrite(rgb, 1, 3, out);
    }
  }
  std::fclose(out);
  XDestroyImage(image);
  return 0;
}
