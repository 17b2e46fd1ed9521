// The real program, started as a new user starts it, on a private X server
// with no window manager. The tests see it only through its window's pixels,
// its standard output and its exit status, and drive it only with key
// presses, mouse clicks and what a window manager would send.
#pragma once

#include <sys/types.h>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/x_driver.h"
#include "support/xvfb_server.h"

inline constexpr const char* window_title = "QUINDARVEX TUTORIAL V1.01";
inline constexpr const char* menu_window_title = "freeglut menu";
inline constexpr std::uint32_t text_colour = 0x8000FF;  // all overlay text

// Deadlines: generous, since the machine may have two cores shared by many
// tests. A test waits this long only when something is wrong.
inline constexpr milliseconds window_limit{30000};
inline constexpr milliseconds change_limit{20000};
inline constexpr milliseconds exit_limit{20000};
// How long a picture must stay the same before the animation counts as
// stopped, and how long a stopped picture is then watched.
inline constexpr milliseconds still_quiet{600};
inline constexpr milliseconds still_watch{1500};

// The labels the user sees in the pop-up menus, from the menu logic itself.
std::vector<std::string> top_menu_labels();
// The entries of the submenu that `label` opens, or {} for a command.
std::vector<std::string> submenu_labels(const std::string& label);

// The HUD's number fields: "100", " 50", ... one per parameter line.
inline constexpr int hud_line_count = 8;
using HudText = std::array<std::string, hud_line_count>;
HudText hud_at_start_up();  // every line at 100%
// The number a scale entry leaves on its parameter's line ("125", " 50").
std::string hud_number_for(const std::string& scale_label);

// Reads the HUD's number fields digit by digit. It knows "1", "0" and the
// blank from a HUD at start-up and learns every other digit the first time
// it is expected, checking that it differs from every digit seen so far;
// from then on the same digit must look the same everywhere.
class HudReader {
 public:
  using Fields = std::array<Image, hud_line_count>;
  // Learns from a HUD at start-up; false unless every line reads alike and
  // its number is a digit followed by two equal ones (100).
  bool learn_start_up(const Fields& fields);
  bool reads(const Fields& fields, const HudText& expected, std::string* why);

 private:
  std::map<char, Image> glyphs_;
};

// Where the ball is drawn: the centre of its orange pixels, in window
// coordinates, or nothing if no ball pixel is visible.
struct BallSpot {
  double x = 0;
  double y = 0;
};
std::optional<BallSpot> find_ball(const Image& window_picture);
double distance(const BallSpot& a, const BallSpot& b);

// The picture of the whole window shows the intro screen / the HUD, the
// overlay at the window's lower-left corner.
bool shows_intro(const Image& window_picture);
bool shows_hud(const Image& window_picture);

// A run of the program that ends on its own, with no window: its exit
// status (-signal if a signal ended it, nothing if it still ran at the
// deadline, when it is ended) and all that it wrote.
struct FinishedRun {
  std::optional<int> status;
  std::string output;  // standard output
  std::string errors;  // standard error
};
// Starts an X server and the program on it with `arguments` after its name,
// and waits up to `limit` for the program to end.
FinishedRun run_to_exit(const std::vector<std::string>& arguments,
                        milliseconds limit = exit_limit);

class ProgramUnderTest {
 public:
  // Starts an X server of this size and the program on it, and waits for
  // its window to be shown. The pointer rests inside the window, which has
  // the keyboard focus, as after a user's click on it.
  // `extra_env` adds "NAME=value" entries to the program's environment;
  // `arguments` is the program's command line after its name.
  explicit ProgramUnderTest(int screen_width = 2100, int screen_height = 1600,
                            const std::vector<std::string>& extra_env = {},
                            const std::vector<std::string>& arguments = {});
  ~ProgramUnderTest();
  ProgramUnderTest(const ProgramUnderTest&) = delete;
  ProgramUnderTest& operator=(const ProgramUnderTest&) = delete;

  XDriver& x() { return *x_; }
  Window window() const { return window_; }
  pid_t pid() const { return program_->pid(); }
  bool running() { return program_->running(); }
  Rect geometry() { return x_->geometry(window_); }

  // The whole window as the X server holds it.
  Image picture();

  // Waits for a picture that `wanted` accepts; meanwhile, if `nudge`, it
  // exposes the window now and then, so that a stopped animation draws.
  std::optional<Image> wait_for_picture(
      const std::function<bool(const Image&)>& wanted,
      milliseconds limit = change_limit, bool nudge = false);
  // Waits until the picture differs from `before`.
  bool wait_for_change(const Image& before, milliseconds limit = change_limit);
  // Waits until the picture has stayed the same for `still_quiet`, then
  // checks that it stays so for `watch`: the animation is not running.
  bool stays_still(milliseconds watch = still_watch);
  // The animation runs: the picture changes twice with no exposure.
  bool keeps_moving();

  void press(unsigned long keysym);
  void expose();
  // Clicks the right button at (x, y) of the window and waits for the
  // top-level menu; returns its window.
  Window open_menu(int x, int y);
  // Opens the menu at (x, y) and follows `path` by the labels shown: the
  // submenus open as the pointer rests on their entries, and a click on the
  // last entry chooses it. Returns once every menu is closed again.
  void choose(const std::vector<std::string>& path, int x, int y);
  void choose(
      const std::vector<std::string>& path);  // at a spot clear of the ball
  // Follows `path` from the top-level menu `menu`, already open.
  void choose_in(Window menu, const std::vector<std::string>& path);
  std::vector<Window> open_menus() {
    return x_->viewable_with_title(menu_window_title);
  }

  // The HUD's eight number fields in a picture of the whole window.
  HudReader::Fields hud_fields(const Image& window_picture);
  // Waits for the HUD to read `expected`, exposing the window as needed.
  // On failure `why` tells what was read last.
  bool wait_for_hud(HudReader& reader, const HudText& expected,
                    std::string* why);

  std::optional<int> wait_for_exit(milliseconds limit = exit_limit) {
    return program_->wait_for_exit(limit);
  }
  const std::string& output() { return program_->output(); }
  // Resident memory of the program in kB, from /proc; 0 if it is gone.
  long resident_kb();

 private:
  std::unique_ptr<XvfbServer> xvfb_;
  std::unique_ptr<XDriver> x_;
  std::unique_ptr<ChildProcess> program_;
  Window window_ = 0;
};
