// The flat text over the scene: the intro screen, the HUD that replaces it
// once the clock passes 0.01, and text that keeps its pixels when the window
// is stretched. Drawn by the real frame, read back from the X server.
#include <GL/glut.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "app/glut/frame.h"
#include "draw/gl/text.h"
#include "menus/glut/menu_tree.h"
#include "menus/menu_logic.h"
#include "model/ball_model.h"
#include "tests/window/picture.h"
#include "tests/window/window_harness.h"

namespace window_test {
namespace {

// How far the glyphs of the system's texts reach around their base line.
struct Font {
  int kind;  // the font_kind that selects it
  void* glut_font;
  int descent;  // pixels below the base line ('g', 'y', 'Q')
  int ascent;   // pixels above it, the base line's row included
};
const Font helvetica{1, GLUT_BITMAP_HELVETICA_18, 4, 14};
const Font fixed{2, GLUT_BITMAP_8_BY_13, 2, 9};
// A glyph's ink may start and end a few pixels inside its advance.
constexpr int side_bearing = 3;

struct TextLine {
  int x, baseline;
  const Font* font;
  std::string text;  // empty: only its start is fixed
};

int advance(const Font& font, const std::string& text) {
  return glutBitmapLength(font.glut_font,
                          reinterpret_cast<const unsigned char*>(text.c_str()));
}

int leading_blanks_width(const TextLine& line) {
  return advance(*line.font,
                 line.text.substr(0, line.text.find_first_not_of(' ')));
}

// The pixels that a line's glyphs may cover.
Box text_box(const TextLine& line, int window_width) {
  Box box;
  const int right = !line.text.empty()
                        ? line.x + advance(*line.font, line.text) - 1
                        : window_width - 1;
  box.add(line.x, line.baseline - line.font->descent);
  box.add(right, line.baseline + line.font->ascent - 1);
  return box;
}

// Rows above the base line that only this line's glyph bodies reach, not
// the ascenders and descenders of lines ten pixels above or below.
Box own_band(const TextLine& line, int window_width) {
  Box box = text_box(line, window_width);
  box.bottom = line.baseline + 1;
  box.top = line.baseline + 5;
  return box;
}

const std::vector<TextLine> intro_lines = {
    {175, 100, &helvetica, "   QUINDARVEX ANIMATION TUITORIAL"},
    {175, 70, &helvetica, "HIT Return key TWO times to Activate"},
    {175, 50, &helvetica, "Use Right click during Animation to change data"},
    {175, 20, &fixed, ""},  // the rights notice
};
constexpr int notice_line = 3;

constexpr int number_column = 10;  // where a HUD line's "%3g" begins

// The HUD with every parameter at 100%, or with `percent` (three
// characters) in the line of parameter `changed`.
std::vector<TextLine> hud_lines(int changed = -1, const char* percent = "") {
  static const char* const texts[param_count] = {
      "    vxo = 100% of quindarvex condition",
      "    vyo = 100% of quindarvex condition",
      "vthetao = 100% of quindarvex condition",
      "   Y(E) = 100% of quindarvex condition",
      " radius = 100% of quindarvex condition",
      "   mass = 100% of quindarvex condition",
      "     nu = 100% of quindarvex condition",
      "gtavity = 100% of quindarvex condition"};
  std::vector<TextLine> lines;
  for (int i = 0; i < param_count; ++i) {
    lines.push_back({210, 100 - 10 * i, &fixed, texts[i]});
  }
  if (changed >= 0) {
    lines[static_cast<std::size_t>(changed)].text.replace(number_column, 3,
                                                          percent);
  }
  return lines;
}

// Text pixels outside every one of the boxes, as a short report.
std::string text_outside(const Image& image, const std::vector<Box>& boxes) {
  int count = 0;
  std::string first;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (!is_text(image.at(x, y))) continue;
      if (std::any_of(boxes.begin(), boxes.end(),
                      [x, y](const Box& b) { return b.contains(x, y); })) {
        continue;
      }
      if (++count <= 5) {
        first += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
      }
    }
  }
  return count == 0 ? "" : std::to_string(count) + " pixels, first" + first;
}

Box text_within(const Image& image, const Box& region) {
  Box found;
  for (int y = region.bottom; y <= region.top; ++y) {
    for (int x = region.left; x <= region.right; ++x) {
      if (is_text(image.at(x, y))) found.add(x, y);
    }
  }
  return found;
}

// Each line's glyphs begin after its leading blanks and end at the end of
// its advance, both to within the glyphs' side bearings.
void expect_lines_in_place(const Image& image,
                           const std::vector<TextLine>& lines) {
  for (const TextLine& line : lines) {
    const Box ink = text_within(image, own_band(line, image.width));
    ASSERT_FALSE(ink.empty()) << "no text at base line " << line.baseline;
    const int start =
        line.x + (line.text.empty() ? 0 : leading_blanks_width(line));
    EXPECT_GE(ink.left, start) << "line at base line " << line.baseline;
    EXPECT_LE(ink.left, start + side_bearing)
        << "line at base line " << line.baseline;
    if (!line.text.empty()) {
      const int end = line.x + advance(*line.font, line.text) - 1;
      EXPECT_LE(ink.right, end) << "line at base line " << line.baseline;
      EXPECT_GE(ink.right, end - side_bearing)
          << "line at base line " << line.baseline;
    }
  }
}

std::vector<Box> boxes_of(const std::vector<TextLine>& lines, int width) {
  std::vector<Box> boxes;
  for (const TextLine& line : lines) boxes.push_back(text_box(line, width));
  return boxes;
}

std::vector<bool> text_mask(const Image& image) {
  std::vector<bool> mask;
  for (const Rgb& c : image.pixels) mask.push_back(is_text(c));
  return mask;
}

// The text pixels of the given lines drawn alone, each through draw_text at
// its own place and in its own font, over a cleared window.
std::vector<bool> reference_text(const std::vector<TextLine>& lines) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  for (const TextLine& line : lines) {
    draw_text(line.x, line.baseline, line.font->kind, line.text.c_str());
  }
  glutSwapBuffers();
  return text_mask(capture_window());
}

// Clears the mask below and at row `top` (inclusive).
std::vector<bool> without_rows_to(std::vector<bool> mask, int width, int top) {
  for (std::size_t i = 0;
       i < static_cast<std::size_t>(width) * static_cast<std::size_t>(top + 1);
       ++i) {
    mask[i] = false;
  }
  return mask;
}

using TextOverlay = WindowTest;

TEST_F(TextOverlay, IntroShowsItsFourLinesInExactlyTheTextColour) {
  const Image image = frame_and_capture();  // the clock at 0.007
  const std::vector<TextLine>& lines = intro_lines;
  expect_lines_in_place(image, lines);
  EXPECT_EQ(text_outside(image, boxes_of(lines, image.width)), "");

  // Above the rights notice, glyph for glyph the three lines of the intro.
  const int notice_top = text_box(lines[notice_line], image.width).top;
  const std::vector<TextLine> first_three(lines.begin(),
                                          lines.begin() + notice_line);
  EXPECT_TRUE(
      without_rows_to(text_mask(image), image.width, notice_top) ==
      without_rows_to(reference_text(first_three), image.width, notice_top));

  // Lighting does not tint the glyphs, over the floor or the background: no
  // pixel in the boxes comes near the text colour without being it.
  int nearly = 0;
  for (const Box& box : boxes_of(lines, image.width)) {
    for (int y = box.bottom; y <= box.top; ++y) {
      for (int x = box.left; x <= box.right; ++x) {
        const Rgb c = image.at(x, y);
        if (!is_text(c) && c.b > 200 && c.g < 40) ++nearly;
      }
    }
  }
  EXPECT_EQ(nearly, 0);
}

TEST_F(TextOverlay, HudReplacesTheIntroAtTheSecondFrame) {
  run_frame();
  ASSERT_LE(static_cast<double>(animation.model.sim_clock), 0.01);
  const Image image = frame_and_capture();
  ASSERT_GT(static_cast<double>(animation.model.sim_clock), 0.01);
  const std::vector<TextLine> lines = hud_lines();
  expect_lines_in_place(image, lines);
  // Nothing left of the intro screen, which reaches further left and right.
  EXPECT_EQ(text_outside(image, boxes_of(lines, image.width)), "");
  EXPECT_TRUE(text_mask(image) == reference_text(lines));
}

// With the clock frozen (a flight step of 0 leaves it where it is), the
// frame shows the HUD only for a clock strictly past the double 0.01.
struct ClockCase {
  const char* name;
  float sim_clock;
  bool shows_hud;
};

void PrintTo(const ClockCase& c, std::ostream* out) { *out << c.name; }

const ClockCase clock_cases[] = {
    {"float nearest 0.01, just below it", 0.01f, false},
    {"next float above", std::nextafter(0.01f, 1.0f), true},
    {"not a number", std::numeric_limits<float>::quiet_NaN(), false},
};

class ScreenByClock : public WindowTest,
                      public ::testing::WithParamInterface<ClockCase> {};

TEST_P(ScreenByClock, FrameShowsTheScreenThatTheClockSelects) {
  const std::vector<bool> intro = text_mask(frame_and_capture());
  const std::vector<bool> hud = text_mask(frame_and_capture());
  ASSERT_NE(intro, hud);

  animation.model.flight_dt = 0.0f;
  animation.model.sim_clock = GetParam().sim_clock;
  const std::vector<bool> shown = text_mask(frame_and_capture());
  EXPECT_EQ(shown == hud, GetParam().shows_hud);
  EXPECT_EQ(shown == intro, !GetParam().shows_hud);
}

INSTANTIATE_TEST_SUITE_P(Threshold, ScreenByClock,
                         ::testing::ValuesIn(clock_cases),
                         case_name<ClockCase>);

// A menu choice shows in the next frame, in its own parameter's line and
// only in that line's number (the choices start from the reference values,
// so every other line stays at 100).
struct ChoiceCase {
  const char* name;
  int param;  // the parameter, and its line
  int entry;
  const char* percent;
};

void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.name; }

const ChoiceCase choice_cases[] = {
    {"vyo increased 25%", 1, 5, "125"},
    {"Y increased 200%", 3, 7, "300"},
    {"mass decreased 50%", 5, 1, " 50"},
    {"gravity decreased 5%", 7, 3, " 95"},
};

class HudAfterChoice : public WindowTest,
                       public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(HudAfterChoice, OnlyTheChosenParametersNumberChanges) {
  const ChoiceCase& c = GetParam();
  run_frame();
  const std::vector<bool> before = text_mask(frame_and_capture());
  choose_param_entry(c.param, c.entry);
  const std::vector<bool> after = text_mask(frame_and_capture());
  EXPECT_TRUE(before != after);
  EXPECT_TRUE(after == reference_text(hud_lines(c.param, c.percent)));
}

INSTANTIATE_TEST_SUITE_P(Choices, HudAfterChoice,
                         ::testing::ValuesIn(choice_cases),
                         case_name<ChoiceCase>);

// Every line changed at once (the choices accumulate in keep mode 1), all
// with two-digit or all with three-digit numbers: each line shows its own
// number, and the percent sign stands in the same column on every line.
struct AllLinesCase {
  const char* name;
  int first_entry;  // line i gets entry first_entry + i % entries
  int entries;
};

void PrintTo(const AllLinesCase& c, std::ostream* out) { *out << c.name; }

const AllLinesCase all_lines_cases[] = {
    {"two digits", 1, 3},    // 50, 75, 95
    {"three digits", 4, 4},  // 105, 125, 200, 300
};

class HudWithEveryLineChanged
    : public WindowTest,
      public ::testing::WithParamInterface<AllLinesCase> {};

TEST_P(HudWithEveryLineChanged,
       LinesShowTheirNumbersWithThePercentSignsInLine) {
  const AllLinesCase& c = GetParam();
  static const char* const shown[menu_entry_count + 1] = {
      "", " 50", " 75", " 95", "105", "125", "200", "300"};
  on_main_menu(keep_modified_command);
  std::vector<TextLine> lines = hud_lines();
  for (int i = 0; i < param_count; ++i) {
    const int entry = c.first_entry + i % c.entries;
    choose_param_entry(i, entry);
    lines[static_cast<std::size_t>(i)].text.replace(number_column, 3,
                                                    shown[entry]);
  }
  run_frame();
  const Image image = frame_and_capture();
  EXPECT_TRUE(text_mask(image) == reference_text(lines));

  // The percent sign's glyph cell, from just below each base line to the
  // rows that the line above reaches down to.
  constexpr int percent_column = 13, glyph_width = 8;
  const auto percent_cell = [&image](const TextLine& line) {
    std::vector<bool> cell;
    const int left = line.x + percent_column * glyph_width;
    for (int y = line.baseline - 1; y <= line.baseline + 7; ++y) {
      for (int x = left; x < left + glyph_width; ++x) {
        cell.push_back(is_text(image.at(x, y)));
      }
    }
    return cell;
  };
  const std::vector<bool> first = percent_cell(lines[0]);
  EXPECT_TRUE(std::find(first.begin(), first.end(), true) != first.end());
  for (const TextLine& line : lines) {
    EXPECT_TRUE(percent_cell(line) == first)
        << "percent sign out of line at base line " << line.baseline;
  }
}

INSTANTIATE_TEST_SUITE_P(Numbers, HudWithEveryLineChanged,
                         ::testing::ValuesIn(all_lines_cases),
                         case_name<AllLinesCase>);

// No text of the system holds a newline, but draw_text continues a string
// after one 18 pixels lower at the same x, in either font.
class NewlineInText : public WindowTest,
                      public ::testing::WithParamInterface<const Font*> {};

TEST_P(NewlineInText, ContinuesEighteenPixelsLowerAtTheSameX) {
  const Font& font = *GetParam();
  constexpr int x = 300, y = 400, line_step = 18;
  const std::vector<bool> in_one =
      reference_text({{x, y, &font, "Quindarvex\ngravity"}});
  const std::vector<bool> in_two = reference_text(
      {{x, y, &font, "Quindarvex"}, {x, y - line_step, &font, "gravity"}});
  EXPECT_TRUE(std::find(in_one.begin(), in_one.end(), true) != in_one.end());
  EXPECT_TRUE(in_one == in_two);
}

INSTANTIATE_TEST_SUITE_P(Fonts, NewlineInText,
                         ::testing::Values(&helvetica, &fixed),
                         [](const ::testing::TestParamInfo<const Font*>& info) {
                           return std::string(info.param == &helvetica
                                                  ? "Helvetica18"
                                                  : "Fixed8By13");
                         });

// Stretched to twice the width, the window shows the same scene stretched
// with it, while the text keeps its pixels and its place from the lower-left
// corner.
TEST_F(TextOverlay, TextKeepsItsPixelsWhenTheWindowIsStretched) {
  const Image square = frame_and_capture();
  constexpr int wide_width = 2 * start_width;
  resize_window(wide_width, start_height);
  reset_program();  // the event loop drew frames while it resized
  const Image wide = frame_and_capture();
  ASSERT_EQ(wide.width, wide_width);
  ASSERT_EQ(wide.height, start_height);

  int text_pixels = 0, differing = 0;
  for (int y = 0; y < wide.height; ++y) {
    for (int x = 0; x < wide.width; ++x) {
      const bool in_square = x < square.width && is_text(square.at(x, y));
      if (is_text(wide.at(x, y)) != in_square) ++differing;
      if (in_square) ++text_pixels;
    }
  }
  EXPECT_GT(text_pixels, 1000);
  EXPECT_EQ(differing, 0);

  expect_floor_where_the_camera_puts_it(wide);
  // The viewport covers the whole window: the plate's bottom edge reaches
  // both lower corners, but for the pixel that its slanted sides round.
  EXPECT_TRUE(is_floor(wide.at(2, 0)));
  EXPECT_TRUE(is_floor(wide.at(wide_width - 3, 0)));

  // The ball as in the square window, its columns twice as far from the
  // left edge. Tolerance as for the ball in the square window: the
  // polyhedron short of the sphere, and edge rounding.
  Box expected =
      projected_sphere(launch_centre_x, launch_centre_y, reference_drawn_radius,
                       wide.width, wide.height);
  expected.add(projected_ball({animation.model.ball_x, animation.model.ball_y,
                               animation.model.current_params.radius},
                              wide.width, wide.height));
  const Box ball = pixels_where(wide, is_ball);
  const Box square_ball = pixels_where(square, is_ball);
  constexpr int tolerance = 2;
  EXPECT_NEAR(ball.left, expected.left, tolerance);
  EXPECT_NEAR(ball.right, expected.right, tolerance);
  EXPECT_NEAR(ball.bottom, expected.bottom, tolerance);
  EXPECT_NEAR(ball.top, expected.top, tolerance);
  EXPECT_NEAR(ball.left, 2 * square_ball.left, tolerance);
  EXPECT_NEAR(ball.right, 2 * square_ball.right + 1, tolerance);
  EXPECT_EQ(ball.bottom, square_ball.bottom);
  EXPECT_EQ(ball.top, square_ball.top);
}

}  // namespace
}  // namespace window_test
