/*
 * Reads a window's size and pixels back from the X server, and drives GLUT's event loop until a
 * resize has taken effect. A size query syncs with the server first, and both the pixel read and
 * the resize wait go through it. The viewport check and the pixel read need a current GL context.
 */
#include "tests/window/x_window.h"

#include <GL/gl.h>
#include <X11/Xutil.h>

#include <stdexcept>

namespace window_test {

namespace {

int channel(unsigned long pixel, unsigned long mask) {
  // An empty mask has no set bit, so the loop below would never find one to stop at.
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1UL) == 0) ++shift;
  // The value is not scaled to 8 bits: mask 0xff00 on pixel 0x123456 shifts by 8 and gives 0x34,
  // while a five-bit mask gives at most 31.
  return static_cast<int>((pixel & mask) >> shift);
}

}  // namespace

WindowSize x_window_size(Display* display, Window window) {
  XWindowAttributes attributes;
  XSync(display, False);
  XGetWindowAttributes(display, window, &attributes);
  return {attributes.width, attributes.height,
          attributes.map_state == IsViewable};
}

bool viewport_is(int width, int height) {
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  return viewport[0] == 0 && viewport[1] == 0 && viewport[2] == width &&
         viewport[3] == height;
}

Image read_window(Display* display, Window window) {
  glFinish();
  // waits for the swap to land
  const WindowSize size = x_window_size(display, window);
  // The size was just read from the server, since a rectangle reaching outside the window makes
  // XGetImage fail.
  XImage* x_image =
      XGetImage(display, window, 0, 0, static_cast<unsigned>(size.width),
                static_cast<unsigned>(size.height), AllPlanes, ZPixmap);
  if (x_image == nullptr) throw std::runtime_error("XGetImage failed");
  Image image;
  image.width = size.width;
  image.height = size.height;
  image.pixels.resize(static_cast<std::size_t>(size.width) *
                      static_cast<std::size_t>(size.height));
  for (int y = 0; y < size.height; ++y) {
    const int row = size.height - 1 - y;  // X counts rows from the top
    for (int x = 0; x < size.width; ++x) {
      const unsigned long pixel = XGetPixel(x_image, x, row);
      Rgb& out = image.pixels[static_cast<std::size_t>(y) *
                                  static_cast<std::size_t>(size.width) +
                              static_cast<std::size_t>(x)];
      out.r = static_cast<std::uint8_t>(channel(pixel, x_image->red_mask));
      out.g = static_cast<std::uint8_t>(channel(pixel, x_image->green_mask));
      out.b = static_cast<std::uint8_t>(channel(pixel, x_image->blue_mask));
    }
  }
  XDestroyImage(x_image);
  return image;
}

bool resize_and_wait(Display* display, Window window, int width, int height,
                     std::chrono::steady_clock::duration limit) {
  // This only queues the request; GLUT acts on it while the loop below handles events.
  glutReshapeWindow(width, height);
  return run_event_loop_until(
      display,
      [=] {
        const WindowSize size = x_window_size(display, window);
        return size.width == width && size.height == height &&
               glutGet(GLUT_WINDOW_WIDTH) == width &&
               glutGet(GLUT_WINDOW_HEIGHT) == height &&
               viewport_is(width, height);
      },
      limit);
}

}  // namespace window_test
