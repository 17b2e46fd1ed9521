/*
 * Talks to an X server through one Xlib connection, opened in the constructor and closed in the
 * destructor. Windows are found among the root's children by map state and title, and their pixels
 * come back as 24-bit values to compare, mask or count. Requests that send input or change a
 * window end in XSync, so the server has handled them on return. The program that owns the window
 * reacts in its own time, so its response has to be waited for, as with poll_until.
 */
#include "support/x_driver.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <stdexcept>
#include <thread>

namespace {

// A window may vanish between two requests (a menu closes, the program
// ends): such errors are expected and must not end the test.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

}  // namespace

// Width and height stay, so two masks compare equal when the same places have the colour, whatever
// the other pixels hold.
Image Image::mask_of(std::uint32_t colour) const {
  Image mask = *this;
  for (std::uint32_t& p : mask.pixels) p = p == colour ? 1 : 0;
  return mask;
}

long Image::count(std::uint32_t colour) const {
  long n = 0;
  for (std::uint32_t p : pixels) n += p == colour ? 1 : 0;
  return n;
}

// The condition is tested before the clock, so it runs at least once even with a limit of zero.
// With a limit of 25 ms and an interval of 10, a quick condition that never holds is tested at
// about 0, 10, 20 and 30 ms.
bool poll_until(const std::function<bool()>& done, milliseconds limit,
                milliseconds interval) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    if (done()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(interval);
  }
}

XDriver::XDriver(const std::string& display_name) {
  display_ = XOpenDisplay(display_name.c_str());
  if (display_ == nullptr) {
    throw std::runtime_error("cannot open display " + display_name);
  }
  // Xlib's default handler ends the process on a protocol error. The replacement holds for the
  // whole process, not just for this connection.
  XSetErrorHandler(ignore_x_error);
  root_ = DefaultRootWindow(display_);
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display_, &event_base, &error_base, &major,
                           &minor)) {
    // The destructor does not run when the constructor throws, so the connection must be closed
    // here.
    XCloseDisplay(display_);
    throw std::runtime_error("the X server has no XTEST extension");
  }
}

XDriver::~XDriver() { XCloseDisplay(display_); }

std::vector<Window> XDriver::top_level_windows() {
  Window root_return = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<Window> result;
  if (XQueryTree(display_, root_, &root_return, &parent, &children, &count)) {
    result.assign(children, children + count);
    if (children != nullptr) XFree(children);
  }
  return result;
}

std::string XDriver::title(Window window) {
  char* name = nullptr;
  std::string result;
  if (XFetchName(display_, window, &name) && name != nullptr) {
    result = name;
    XFree(name);
  }
  return result;
}

bool XDriver::viewable(Window window) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(display_, window, &attributes) &&
         attributes.map_state == IsViewable;
}

bool XDriver::exists(Window window) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(display_, window, &attributes) != 0;
}

Rect XDriver::geometry(Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display_, window, &attributes)) return {};
  int x = 0, y = 0;
  Window child = 0;
  // The attributes give a position relative to the parent, so the window's own origin is
  // translated to root coordinates instead.
  XTranslateCoordinates(display_, window, root_, 0, 0, &x, &y, &child);
  return {x, y, attributes.width, attributes.height};
}

std::vector<Window> XDriver::viewable_with_title(const std::string& wanted) {
  std::vector<Window> result;
  for (Window window : top_level_windows()) {
    if (viewable(window) && title(window) == wanted) result.push_back(window);
  }
  return result;
}

// XQueryTree lists children from bottom to top, so of several matches this returns the lowest in
// the stacking order; 0 means there is none.
Window XDriver::find_viewable(const std::string& wanted) {
  const std::vector<Window> found = viewable_with_title(wanted);
  return found.empty() ? 0 : found.front();
}

Image XDriver::capture(Window window, Rect area) {
  Image image;
  if (area.width <= 0 || area.height <= 0) return image;
  XImage* x_image = XGetImage(
      display_, window, area.x, area.y, static_cast<unsigned>(area.width),
      static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
  if (x_image == nullptr) return image;
  image.width = area.width;
  image.height = area.height;
  image.pixels.resize(static_cast<std::size_t>(area.width) * area.height);
  for (int y = 0; y < area.height; ++y) {
    for (int x = 0; x < area.width; ++x) {
      // In an area 4 pixels wide, pixel (1, 2) goes to index 2 * 4 + 1 = 9. The mask keeps the low
      // 24 bits, so equal colours compare equal.
      image.pixels[static_cast<std::size_t>(y) * area.width + x] =
          static_cast<std::uint32_t>(XGetPixel(x_image, x, y) & 0xFFFFFF);
    }
  }
  XDestroyImage(x_image);
  return image;
}

void XDriver::move_pointer(int x, int y) {
  XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
  XSync(display_, False);
}

void XDriver::button(unsigned int number, bool pressed) {
  XTestFakeButtonEvent(display_, number, pressed ? True : False, CurrentTime);
  XSync(display_, False);
}

void XDriver::click(unsigned int number) {
  button(number, true);
  button(number, false);
}

void XDriver::key(unsigned long keysym) {
  const KeyCode code = XKeysymToKeycode(display_, keysym);
  if (code == 0) throw std::runtime_error("no key code for a key symbol");
  XTestFakeKeyEvent(display_, code, True, CurrentTime);
  XTestFakeKeyEvent(display_, code, False, CurrentTime);
  XSync(display_, False);
}

void XDriver::focus(Window window) {
  XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
  XSync(display_, False);
}

void XDriver::expose(Window window) {
  // A zero width and height clear the whole window; with `exposures` set the
  // server sends Expose events to the window's owner, as when it is uncovered.
  XClearArea(display_, window, 0, 0, 0, 0, True);
  XSync(display_, False);
}

void XDriver::resize(Window window, int width, int height) {
  XResizeWindow(display_, window, static_cast<unsigned>(width),
                static_cast<unsigned>(height));
  XSync(display_, False);
}

// With an empty event mask the server delivers the message to the client that created the window,
// which decides itself whether to close. Format 32 means the data is read as the longs in data.l.
void XDriver::request_close(Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] =
      static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, window, False, NoEventMask, &event);
  XSync(display_, False);
}

void XDriver::destroy(Window window) {
  XDestroyWindow(display_, window);
  XSync(display_, False);
}

void XDriver::sync() { XSync(display_, False); }
