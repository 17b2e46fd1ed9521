/*
 * Starts the program on a private X server, drives it with keys, pointer and menu choices, and
 * judges it by the pixels of its window. Waiting goes through polling: wait_for_picture captures
 * the window until a predicate such as shows_hud accepts a frame, and wait_for_hud builds on it by
 * cutting out number fields for a HudReader. That reader must first learn its glyphs from the
 * start-up HUD, and it gathers further digits as expected texts are matched. Menu choices are
 * turned from labels into pointer positions, so the label lists must follow the order on screen.
 * run_to_exit is a separate path for runs judged only by status and output.
 */
#include "tests/e2e/program_under_test.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "menus/menu_logic.h"

#ifndef QUINDARVEX_PROGRAM
#error "QUINDARVEX_PROGRAM must name the program under test"
#endif

namespace {

// The HUD: 8 by 13 fixed font, lines starting at x = 210 with base lines
// 100, 90, ... 30 pixels above the bottom edge. Each line's number field is
// its characters 10 to 12; digits rise 9 pixels above the base line, so the
// fields of two lines never share a pixel.
constexpr int hud_x = 210;
constexpr int hud_first_base = 100;
constexpr int hud_line_step = 10;
constexpr int glyph_width = 8;
constexpr int number_column = 10;
constexpr int number_chars = 3;
constexpr int number_height = 10;
constexpr int hud_width = 38 * glyph_width;

// The intro's lines start at x = 175 and reach down to the base line 20; the
// HUD draws nothing left of x = 210.
constexpr int intro_x = 175;
constexpr int overlay_bottom = 15;
constexpr int overlay_top = 120;

// Exposing a stopped window now and then while waiting for it to draw.
constexpr milliseconds nudge_every{300};
constexpr milliseconds poll_every{15};

// Entry values start at 1, so labels[0] is skipped and the array must reach index
// menu_entry_count.
std::vector<std::string> entries_of(const char* const* labels) {
  std::vector<std::string> result;
  for (int value = 1; value <= menu_entry_count; ++value) {
    result.emplace_back(labels[value]);
  }
  return result;
}

// Counts exact matches of one colour. The x range is in picture columns and the y range is
// measured upwards from the bottom edge; both leave out their upper end.
long count_in(const Image& picture, int x0, int x1, int y_bottom0,
              int y_bottom1, std::uint32_t colour) {
  long n = 0;
  for (int yb = std::max(0, y_bottom0); yb < y_bottom1; ++yb) {
    const int y = picture.height - 1 - yb;
    // Going up the picture only makes y smaller, so once it passes the top row nothing is left to
    // count.
    if (y < 0) break;
    for (int x = std::max(0, x0); x < std::min(x1, picture.width); ++x) {
      n += picture.at(x, y) == colour ? 1 : 0;
    }
  }
  return n;
}

// The result has the requested size even where it reaches past the picture; pixels outside stay 0.
// Cells cut this way can therefore be compared directly.
Image crop(const Image& picture, int x0, int y0, int width, int height) {
  Image out;
  out.width = width;
  out.height = height;
  out.pixels.assign(static_cast<std::size_t>(width) * height, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int px = x0 + x, py = y0 + y;
      if (px >= 0 && py >= 0 && px < picture.width && py < picture.height) {
        out.pixels[static_cast<std::size_t>(y) * width + x] =
            picture.at(px, py);
      }
    }
  }
  return out;
}

bool blank(const Image& cell) {
  return std::all_of(cell.pixels.begin(), cell.pixels.end(),
                     [](std::uint32_t p) { return p == 0; });
}

}  // namespace

// The order matters: choose_in takes a label's index here as its position in the menu, counted
// from the top.
std::vector<std::string> top_menu_labels() {
  std::vector<std::string> labels = {quit_label, keep_original_label,
                                     keep_modified_label, speed_menu_label};
  for (const char* label : param_menu_labels) labels.emplace_back(label);
  return labels;
}

// An empty result means that the label is a command, which is how choose_in tells a click from a
// submenu to enter.
std::vector<std::string> submenu_labels(const std::string& label) {
  if (label == speed_menu_label) return entries_of(speed_labels);
  for (const char* param_label : param_menu_labels) {
    if (label == param_label) return entries_of(scale_labels);
  }
  return {};
}

HudText hud_at_start_up() {
  HudText text;
  text.fill("100");
  return text;
}

// Numbers are padded to three characters because HudReader::reads walks three cells for each line.
// An unknown label makes at() throw.
std::string hud_number_for(const std::string& scale_label) {
  // What the user reads for each scale entry: the factor as a percentage.
  static const std::map<std::string, std::string> numbers = {
      {scale_labels[1], " 50"}, {scale_labels[2], " 75"},
      {scale_labels[3], " 95"}, {scale_labels[4], "105"},
      {scale_labels[5], "125"}, {scale_labels[6], "200"},
      {scale_labels[7], "300"}};
  return numbers.at(scale_label);
}

// Takes the glyphs for 1 and 0 from the known text "100" instead of from a stored font. The
// picture is refused unless all fields are equal, the first two cells are drawn and differ, and
// the third repeats the second. A refusal leaves the glyphs learned so far untouched.
bool HudReader::learn_start_up(const Fields& fields) {
  const Image& field = fields[0];
  const Image one = crop(field, 0, 0, glyph_width, number_height);
  const Image zero = crop(field, glyph_width, 0, glyph_width, number_height);
  const Image last =
      crop(field, 2 * glyph_width, 0, glyph_width, number_height);
  const bool alike = std::all_of(fields.begin(), fields.end(),
                                 [&](const Image& f) { return f == field; });
  if (!alike || blank(one) || blank(zero) || one == zero || last != zero) {
    return false;
  }
  glyphs_.clear();
  glyphs_['1'] = one;
  glyphs_['0'] = zero;
  // An empty cell counts as a known glyph, so the leading space of " 50" is matched like a digit
  // and a leftover digit there fails.
  glyphs_[' '] =
      Image{glyph_width, number_height,
            std::vector<std::uint32_t>(
                static_cast<std::size_t>(glyph_width) * number_height, 0)};
  return true;
}

// Checks the fields against the expected text and learns unseen digits on the way. After start-up,
// expecting "125" compares the first cell with the stored 1, then learns 2 and 5 from the next
// cells, provided that each differs from every glyph known by then.
bool HudReader::reads(const Fields& fields, const HudText& expected,
                      std::string* why) {
  // Learning happens in a copy, stored only when every line matches. A frame still showing old
  // numbers is thus rejected without teaching a wrong shape for a digit.
  std::map<char, Image> learned = glyphs_;
  for (int line = 0; line < hud_line_count; ++line) {
    for (int c = 0; c < number_chars; ++c) {
      const char wanted = expected[line][c];
      const Image cell =
          crop(fields[line], c * glyph_width, 0, glyph_width, number_height);
      const auto known = learned.find(wanted);
      bool ok = false;
      if (known != learned.end()) {
        ok = known->second == cell;
      } else {
        // A digit seen for the first time: it must be drawn, and unlike
        // every other digit.
        ok = !blank(cell) &&
             std::none_of(learned.begin(), learned.end(),
                          [&](const auto& g) { return g.second == cell; });
        if (ok) learned[wanted] = cell;
      }
      if (!ok) {
        if (why != nullptr) {
          *why = "HUD line " + std::to_string(line) + " does not read \"" +
                 expected[line] + "\" (character " + std::to_string(c) + ")";
        }
        return false;
      }
    }
  }
  glyphs_ = learned;
  return true;
}

// Gives the mean position of the orange pixels, in picture coordinates with y growing downwards.
std::optional<BallSpot> find_ball(const Image& picture) {
  // The ball is orange, blended over the black background or the white
  // floor; the floor is grey, the text violet and the background black.
  double sum_x = 0, sum_y = 0;
  long n = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const std::uint32_t p = picture.at(x, y);
      const int red = static_cast<int>(p >> 16) & 0xFF;
      const int blue = static_cast<int>(p) & 0xFF;
      // Grey, white and black have equal red and blue, so their difference is 0; only a clear
      // surplus of red counts as ball.
      if (red - blue > 40) {
        sum_x += x;
        sum_y += y;
        ++n;
      }
    }
  }
  // A handful of stray pixels is not taken for a ball, and the division below never sees a zero
  // count.
  if (n < 20) return std::nullopt;
  return BallSpot{sum_x / n, sum_y / n};
}

double distance(const BallSpot& a, const BallSpot& b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

// Looks only at columns 175 to 209, which the HUD leaves free, so HUD text cannot pass for the
// intro.
bool shows_intro(const Image& picture) {
  return count_in(picture, intro_x, hud_x, overlay_bottom, overlay_top,
                  text_colour) > 50;
}

// Text left of the HUD's first column means that the intro is still there, so both conditions are
// needed to tell the screens apart.
bool shows_hud(const Image& picture) {
  return count_in(picture, 0, hud_x, 0, overlay_top, text_colour) == 0 &&
         count_in(picture, hud_x, hud_x + hud_width, overlay_bottom,
                  overlay_top, text_colour) > 300;
}

FinishedRun run_to_exit(const std::vector<std::string>& arguments,
                        milliseconds limit) {
  // Standard error goes to a file of the test's own: the shell sends its
  // own there and then becomes the program, with the same process id.
  std::string error_path =
      (std::filesystem::temp_directory_path() / "quindarvex-stderr-XXXXXX")
          .string();
  const int error_fd = mkstemp(error_path.data());
  if (error_fd < 0) throw std::runtime_error("cannot make a file for stderr");
  close(error_fd);
  // Removes the file on every way out, including an exception. It refers to error_path, which is
  // declared earlier and so outlives it.
  struct Removed {
    const std::string& path;
    ~Removed() { std::filesystem::remove(path); }
  } removed{error_path};
  FinishedRun run;
  {
    XvfbServer xvfb;
    // The word "sh" in the command line fills $0, so $1 is the error file. After the shift, "$@"
    // holds just the program and its arguments, with their quoting intact.
    const std::string script = "exec 2>\"$1\"; shift; exec \"$@\"";
    std::vector<std::string> command_line = {
        "/bin/sh", "-c", script, "sh", error_path, QUINDARVEX_PROGRAM};
    command_line.insert(command_line.end(), arguments.begin(), arguments.end());
    ChildProcess program(command_line, xvfb.environment());
    run.status = program.wait_for_exit(limit);
    // Comes after the wait even if the limit ran out, so the output is collected once the program
    // is no longer running.
    program.kill_and_wait();
    run.output = program.output();
  }
  std::ifstream errors(error_path, std::ios::binary);
  run.errors.assign(std::istreambuf_iterator<char>(errors),
                    std::istreambuf_iterator<char>());
  return run;
}

ProgramUnderTest::ProgramUnderTest(int screen_width, int screen_height,
                                   const std::vector<std::string>& extra_env,
                                   const std::vector<std::string>& arguments) {
  xvfb_ = std::make_unique<XvfbServer>(screen_width, screen_height);
  x_ = std::make_unique<XDriver>(xvfb_->display());
  // Nothing else: the sanitizer build of the program sets up its own leak
  // check, as on a run by hand.
  std::vector<std::string> env = xvfb_->environment();
  env.insert(env.end(), extra_env.begin(), extra_env.end());
  std::vector<std::string> command_line = {QUINDARVEX_PROGRAM};
  command_line.insert(command_line.end(), arguments.begin(), arguments.end());
  program_ = std::make_unique<ChildProcess>(command_line, env);
  const bool shown = poll_until(
      [this] {
        window_ = x_->find_viewable(window_title);
        // A program that has already ended also stops the wait, which is why window_ is tested
        // again below.
        return window_ != 0 || !program_->running();
      },
      window_limit);
  if (!shown || window_ == 0) {
    throw std::runtime_error("the program showed no window titled \"" +
                             std::string(window_title) + "\"");
  }
  const Rect g = geometry();
  // Pointer and focus are set before any test acts, so that key presses go to the program's
  // window.
  x_->move_pointer(g.x + g.width / 2, g.y + g.height / 2);
  x_->focus(window_);
}

// The program is ended first, then the driver's connection is dropped while the X server object
// still exists.
ProgramUnderTest::~ProgramUnderTest() {
  program_->kill_and_wait();
  x_.reset();
}

Image ProgramUnderTest::picture() {
  const Rect g = geometry();
  return x_->capture(window_, {0, 0, g.width, g.height});
}

// Returns the very frame that was accepted, so callers can measure it without capturing a later
// one; it is empty if the limit passes first.
std::optional<Image> ProgramUnderTest::wait_for_picture(
    const std::function<bool(const Image&)>& wanted, milliseconds limit,
    bool nudge) {
  std::optional<Image> found;
  auto last_nudge = Clock::now();
  poll_until(
      [&] {
        Image now = picture();
        if (wanted(now)) {
          found = std::move(now);
          return true;
        }
        // The first exposure comes no sooner than 300 ms after the call, and only after a frame
        // was refused, so a window that redraws by itself is left alone.
        if (nudge && Clock::now() - last_nudge >= nudge_every) {
          expose();
          last_nudge = Clock::now();
        }
        return false;
      },
      limit, poll_every);
  return found;
}

bool ProgramUnderTest::wait_for_change(const Image& before,
                                       milliseconds limit) {
  return wait_for_picture([&](const Image& now) { return now != before; },
                          limit)
      .has_value();
}

// Works in two stages: first the picture must settle, since frames may still arrive after the key
// that stopped the animation, then it must stay equal to the settled one for the whole watch time.
bool ProgramUnderTest::stays_still(milliseconds watch) {
  Image last = picture();
  auto changed_at = Clock::now();
  const bool quiet = poll_until(
      [&] {
        Image now = picture();
        if (now != last) {
          last = std::move(now);
          changed_at = Clock::now();
        }
        // Every change restarts the quiet period, so an animation that keeps running exhausts
        // change_limit and yields false.
        return Clock::now() - changed_at >= still_quiet;
      },
      change_limit, poll_every);
  if (!quiet) return false;
  bool same = true;
  // The poll's own result is not needed: it ends early on the first difference, and same records
  // whether there was one.
  poll_until(
      [&] {
        same = same && picture() == last;
        return !same;
      },
      watch, poll_every);
  return same;
}

// Two changes in a row are required, each against a fresh capture, because a single late redraw
// would also produce one.
bool ProgramUnderTest::keeps_moving() {
  for (int read = 0; read < 2; ++read) {
    if (!wait_for_change(picture())) return false;
  }
  return true;
}

void ProgramUnderTest::press(unsigned long keysym) { x_->key(keysym); }

void ProgramUnderTest::expose() { x_->expose(window_); }

// Takes x and y relative to the window and recognises the new menu as the one that was not in the
// list before the click.
Window ProgramUnderTest::open_menu(int x, int y) {
  const Rect g = geometry();
  const std::vector<Window> before = open_menus();
  x_->move_pointer(g.x + x, g.y + y);
  x_->click(3);
  Window menu = 0;
  poll_until(
      [&] {
        for (Window w : open_menus()) {
          if (std::find(before.begin(), before.end(), w) == before.end()) {
            menu = w;
          }
        }
        return menu != 0;
      },
      change_limit);
  if (menu == 0) throw std::runtime_error("the right button opened no menu");
  return menu;
}

void ProgramUnderTest::choose(const std::vector<std::string>& path, int x,
                              int y) {
  choose_in(open_menu(x, y), path);
}

// Walks down the path one label at a time, moving the pointer to each entry. The last label must
// be a command and all earlier ones must open submenus; any other path throws.
void ProgramUnderTest::choose_in(Window menu,
                                 const std::vector<std::string>& path) {
  // Menus already entered stay open beside the new one, so they are remembered to tell the new
  // submenu from its parents.
  std::vector<Window> along_path = {menu};
  std::vector<std::string> labels = top_menu_labels();
  for (std::size_t step = 0; step < path.size(); ++step) {
    const auto found = std::find(labels.begin(), labels.end(), path[step]);
    if (found == labels.end()) {
      throw std::runtime_error("no menu entry \"" + path[step] + "\"");
    }
    const int index = static_cast<int>(found - labels.begin());
    const int count = static_cast<int>(labels.size());
    // The pointer goes to the middle of the entry. With 4 entries in a menu 80 pixels high, index
    // 1 gives 80 * 3 / 8 = 30, the centre of rows 20 to 40.
    const Rect r = x_->geometry(menu);
    // The entries share the menu's height equally, first at the top.
    x_->move_pointer(r.x + r.width / 2,
                     r.y + r.height * (2 * index + 1) / (2 * count));
    const std::vector<std::string> sub = submenu_labels(path[step]);
    if (sub.empty()) {
      if (step + 1 != path.size()) {
        throw std::runtime_error("\"" + path[step] + "\" opens no submenu");
      }
      x_->click(1);
      // Waiting until no menu is open means that the caller's next step does not meet a menu still
      // closing.
      if (!poll_until([&] { return open_menus().empty(); }, change_limit)) {
        throw std::runtime_error("the menu stayed open after a choice");
      }
      return;
    }
    // Resting on a submenu's entry opens it next to its parent.
    Window opened = 0;
    poll_until(
        [&] {
          for (Window w : open_menus()) {
            if (std::find(along_path.begin(), along_path.end(), w) ==
                along_path.end()) {
              opened = w;
            }
          }
          return opened != 0;
        },
        change_limit);
    if (opened == 0) {
      throw std::runtime_error("\"" + path[step] + "\" opened no submenu");
    }
    menu = opened;
    along_path.push_back(menu);
    labels = sub;
  }
  // Reached when the path is empty or its last label opened a submenu.
  throw std::runtime_error("a menu path must end at a command");
}

void ProgramUnderTest::choose(const std::vector<std::string>& path) {
  // Above the floor, right of the ball's path and clear of the overlay.
  choose(path, 600, 60);
}

HudReader::Fields ProgramUnderTest::hud_fields(const Image& picture) {
  HudReader::Fields fields;
  for (int line = 0; line < hud_line_count; ++line) {
    const int base = hud_first_base - hud_line_step * line;
    const Image region = crop(picture, hud_x + number_column * glyph_width,
                              picture.height - base - number_height,
                              number_chars * glyph_width, number_height);
    fields[line] = region.mask_of(text_colour);
  }
  return fields;
}

// Exposes the window while waiting, so a stopped animation also draws its new numbers. The text in
// why describes the last refused frame and has meaning only when the result is false.
bool ProgramUnderTest::wait_for_hud(HudReader& reader, const HudText& expected,
                                    std::string* why) {
  return wait_for_picture(
             [&](const Image& now) {
               return reader.reads(hud_fields(now), expected, why);
             },
             change_limit, /*nudge=*/true)
      .has_value();
}

long ProgramUnderTest::resident_kb() { return program_->status_kb("VmRSS"); }
