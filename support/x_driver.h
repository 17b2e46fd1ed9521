// A test's or a benchmark's own connection to an X server: it finds windows by
// their title, reads their pixels back from the server and sends the input
// events that a user's keyboard and mouse (or a window manager) would send.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A rectangle in X coordinates: origin at the top-left corner, y down.
struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// Pixels read back from the server, 0xRRGGBB, row by row from the top.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  std::uint32_t at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * width + x];
  }
  // The pixels of exactly this colour as a 0/1 mask.
  Image mask_of(std::uint32_t colour) const;
  long count(std::uint32_t colour) const;
  bool operator==(const Image& other) const {
    return width == other.width && height == other.height &&
           pixels == other.pixels;
  }
  bool operator!=(const Image& other) const { return !(*this == other); }
};

// Polls `done` every few milliseconds until it holds or `limit` has passed.
bool poll_until(const std::function<bool()>& done, milliseconds limit,
                milliseconds interval = milliseconds(10));

class XDriver {
 public:
  // Connects to `display_name` and checks that the XTEST extension is there.
  explicit XDriver(const std::string& display_name);
  ~XDriver();
  XDriver(const XDriver&) = delete;
  XDriver& operator=(const XDriver&) = delete;

  Display* display() const { return display_; }
  Window root() const { return root_; }

  // Windows.
  std::vector<Window> top_level_windows();
  std::string title(Window window);  // WM_NAME, or "" if it has none
  bool viewable(Window window);
  bool exists(Window window);
  Rect geometry(Window window);  // in root coordinates
  // The first viewable top-level window with exactly this title.
  Window find_viewable(const std::string& title);
  std::vector<Window> viewable_with_title(const std::string& title);

  // Pixels of `area` (window coordinates) of `window`, as the server holds
  // them; an empty image if the window is gone or the area lies outside.
  Image capture(Window window, Rect area);

  // Input, as from the user's devices (XTEST), in root coordinates.
  void move_pointer(int x, int y);
  void button(unsigned int number, bool pressed);
  void click(unsigned int number);
  void key(unsigned long keysym);  // press and release
  void focus(Window window);

  // What a window manager or another client would do.
  void expose(Window window);  // the whole window needs drawing again
  void resize(Window window, int width, int height);
  void request_close(Window window);  // WM_PROTOCOLS / WM_DELETE_WINDOW
  void destroy(Window window);        // as another client may, unasked

  void sync();

 private:
  Display* display_ = nullptr;
  Window root_ = 0;
};
