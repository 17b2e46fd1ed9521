// What the teaching page draws over the scene: the contact magnified, the
// arrows on the ball, the trail, the scale, and the camera that keeps the
// ball in view both ways.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "draw/follow.h"
#include "draw/overlay.h"
#include "lesson/engine.h"
#include "lesson/view.h"
#include "menus/menu_logic.h"
#include "menus/menu_table.h"

namespace {

constexpr int impact_step = 2331;
constexpr int take_off_step = 2347;
constexpr double pi = 3.14159265358979323846;

constexpr OverlayView window_view{750, 750, 0, 0};
constexpr OverlayOptions every_option{true, true, true, true};

// The lesson's engine, its parameter choices made before its first step
// as a lesson's link makes them.
struct Lesson {
  LessonEngine engine;

  explicit Lesson(std::vector<std::pair<int, int>> choices = {}, int speed = 0) {
    if (speed != 0) engine.choose(speed_menu, speed);
    for (const auto& [k, value] : choices) {
      engine.choose(first_param_menu + k, value);
    }
  }
  const Animation& animation() const { return engine.animation(); }
  const Trail& trail() const { return engine.trail(); }
  void step() { engine.steps(1); }
  void step_to(int n) {
    while (engine.run().steps() < static_cast<std::uint64_t>(n)) step();
  }
  Overlay overlay(const OverlayOptions& options = every_option,
                  OverlayView view = window_view) {
    engine.set_overlay(options);
    return engine.overlay(view.width, view.height, view.shift, view.rise);
  }
};

bool has_text(const Overlay& o, const std::string& text) {
  return std::any_of(o.texts.begin(), o.texts.end(),
                     [&](const OverlayText& t) { return t.run.text == text; });
}

// The figure that a text printed after `prefix` starts with (its unit
// after it); NaN without such a text.
double printed(const Overlay& o, const std::string& prefix) {
  for (const OverlayText& t : o.texts) {
    if (t.run.text.compare(0, prefix.size(), prefix) == 0) {
      return std::strtod(t.run.text.c_str() + prefix.size(), nullptr);
    }
  }
  return std::nan("");
}

// The text whose run starts at window pixel (x, y), rounded; "" if none.
std::string text_at(const Overlay& o, double x, double y) {
  for (const OverlayText& t : o.texts) {
    if (t.run.x == std::lround(x) && t.run.y == std::lround(y)) return t.run.text;
  }
  return "";
}

// The length of the line `width` pixels wide drawn from `from` to a point
// on the ray along (ux, uy) from it; 0 if none is drawn.
double drawn_along(const Overlay& o, const double (&from)[2], double ux, double uy,
                   float width) {
  for (const OverlayLine& l : o.lines) {
    if (l.width != width) continue;
    if (std::fabs(l.from[0] - from[0]) > 1e-3 || std::fabs(l.from[1] - from[1]) > 1e-3) {
      continue;
    }
    const double dx = l.to[0] - l.from[0];
    const double dy = l.to[1] - l.from[1];
    if (std::fabs(dx * uy - dy * ux) < 1e-3 && dx * ux + dy * uy > 0) {
      return std::hypot(dx, dy);
    }
  }
  return 0;
}

// Steps until the ball is in the phase `phase`.
void step_until(Lesson& lesson, int phase) {
  for (int n = 0; n < 100000 && lesson.animation().model.ball_phase != phase; ++n) {
    lesson.step();
  }
  ASSERT_EQ(lesson.animation().model.ball_phase, phase);
}

TEST(Overlay, EveryOptionOffDrawsNothing) {
  Lesson lesson;
  for (int n : {0, 1, impact_step, impact_step + 7, take_off_step}) {
    lesson.step_to(n);
    EXPECT_TRUE(lesson.overlay(OverlayOptions{}).empty()) << n;
  }
}

// The scene's caption with the scale, the trail or the vectors; the
// inset's own, with the inset, whatever else is ticked.
TEST(Overlay, TheCaptionsOfTheSceneAndOfTheInset) {
  Lesson lesson;
  lesson.step_to(impact_step + 3);
  struct Case {
    OverlayOptions options;
    bool caption;
    bool inset_caption;
  };
  const Case cases[] = {{{true, false, false, false}, false, true},
                        {{false, true, false, false}, true, false},
                        {{false, false, true, false}, true, false},
                        {{false, false, false, true}, true, false},
                        {every_option, true, true}};
  for (const Case& c : cases) {
    const Overlay o = lesson.overlay(c.options);
    EXPECT_EQ(o.caption, c.caption);
    EXPECT_EQ(has_text(o, overlay_caption), c.caption);
    EXPECT_EQ(has_text(o, inset_caption), c.inset_caption);
    // What is not to scale in the inset: its ball's radius at the printed
    // magnification against the ball's.
    EXPECT_EQ(has_text(o, "(r drawn 450 nm; it is 7.5 mm)"), c.inset_caption);
  }
  EXPECT_STREQ(overlay_caption,
               "ball and heights not to scale; the drawn spin is slowed");
  EXPECT_STREQ(inset_caption, "not to scale: the ball's curve");
  EXPECT_STREQ(velocity_arrow_label, "v, along the drawn path");
}

TEST(Overlay, OneTwoFiveStepsAreTheSmallestAtLeastTheValue) {
  struct Case {
    double least;
    double step;
  };
  const Case cases[] = {{1.1667, 2},     {1.375e9, 2e9}, {2, 2},   {2.01, 5},
                        {5.5e-3, 1e-2},  {0.999, 1},     {0, 0},   {-1, 0},
                        {HUGE_VAL, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.least);
    EXPECT_NEAR(one_two_five_at_least(c.least), c.step, 1e-12 * c.step);
  }
}

TEST(Overlay, MagnificationIsTheSmallestOneTwoFiveThatKeepsTheDisplacementShort) {
  struct Case {
    double greatest;  // m
    double metres_per_10_px;
  };
  const Case cases[] = {{2.9e-7, 5e-8}, {1e-9, 2e-10}, {7e-6, 2e-6},
                        {6e-7, 1e-7},   {6.1e-7, 2e-7}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.greatest);
    const double m = contact_metres_per_10_px(c.greatest);
    EXPECT_NEAR(m, c.metres_per_10_px, 1e-6 * c.metres_per_10_px);
    if (c.greatest > 0) {
      EXPECT_LE(c.greatest * 10 / m, inset_longest + 1e-9);
    }
  }
}

// The inset through a whole contact, step by step, of the reference ball
// and of the ball with half the spin.
struct ContactCase {
  const char* name;
  std::vector<std::pair<int, int>> choices;
  double slide_at_impact;  // m/s, vx + R omega
  const char* slide_at_take_off;  // as the inset prints it
};

void PrintTo(const ContactCase& c, std::ostream* os) { *os << c.name; }

class InsetThroughAContact : public ::testing::TestWithParam<ContactCase> {};

TEST_P(InsetThroughAContact, ShowsTheGripBuildAndUnwindAtOneMagnification) {
  const ContactCase& c = GetParam();
  Lesson lesson(c.choices);
  lesson.step_to(impact_step);
  // The impact step: the springs still relaxed, no inset.
  EXPECT_EQ(lesson.animation().model.ball_phase, contact_phase);
  EXPECT_FALSE(lesson.overlay().inset.shown);

  std::vector<InsetFigures> steps;
  for (int n = impact_step + 1; n < take_off_step; ++n) {
    lesson.step_to(n);
    const Overlay o = lesson.overlay();
    SCOPED_TRACE(n);
    ASSERT_TRUE(o.inset.shown);
    steps.push_back(o.inset);
  }
  ASSERT_EQ(steps.size(), 15u);
  // The take-off step shows the release: the sliding reversed, the
  // springs let go, at the contact's scales.
  lesson.step_to(take_off_step);
  const Overlay off = lesson.overlay();
  EXPECT_EQ(lesson.animation().model.ball_phase, flight_phase);
  ASSERT_TRUE(off.inset.shown);
  EXPECT_TRUE(off.inset.take_off);
  EXPECT_FALSE(steps[14].take_off);
  EXPECT_TRUE(has_text(off, c.slide_at_take_off)) << c.slide_at_take_off;
  EXPECT_NEAR(off.inset.slide, -c.slide_at_impact, 1e-5 * c.slide_at_impact);
  EXPECT_NEAR(off.inset.stretch, 0, 1e-6 * std::fabs(steps[7].stretch));
  EXPECT_NEAR(off.inset.compression, 0, 1e-6 * steps[7].compression);
  EXPECT_EQ(off.inset.pixels_per_metre, steps[0].pixels_per_metre);
  EXPECT_EQ(off.inset.slide_scale.value, steps[0].slide_scale.value);
  EXPECT_EQ(off.inset.force_scale.value, steps[0].force_scale.value);
  // One step later the ball is in flight: no inset.
  lesson.step_to(take_off_step + 1);
  EXPECT_FALSE(lesson.overlay().inset.shown);

  const double magnification = steps[0].pixels_per_metre;
  const double slide_scale = steps[0].slide_arrow / steps[0].slide;
  const double along_scale = steps[7].along_arrow / steps[7].along_force;
  EXPECT_NEAR(steps[0].slide, c.slide_at_impact, 0.01 * c.slide_at_impact);
  std::size_t most = 0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const InsetFigures& f = steps[i];
    SCOPED_TRACE(i);
    // One magnification through the contact, as printed: 10 px stand for
    // metres_per_10_px, and the drawn stretch is the stretch at it.
    EXPECT_EQ(f.pixels_per_metre, magnification);
    EXPECT_DOUBLE_EQ(f.pixels_per_metre * f.metres_per_10_px, 10.0);
    EXPECT_NEAR(f.contact_point[0] - f.anchor[0], f.stretch * magnification, 0.01);
    EXPECT_NEAR(f.anchor[1] - f.contact_point[1], f.compression * magnification, 0.01);
    // The sliding arrow: along vx + R omega, its length in proportion.
    EXPECT_NEAR(f.slide_arrow, f.slide * slide_scale, 1e-6 * std::fabs(slide_scale));
    // The force along the floor: -k stretch, in proportion.
    EXPECT_NEAR(f.along_force, -lesson.animation().model.stiffness_per_mass * f.stretch,
                1e-9 * std::fabs(f.along_force) + 1e-3);
    EXPECT_NEAR(f.along_arrow, f.along_force * along_scale, 1e-6 * std::fabs(along_scale));
    EXPECT_LE(f.along_arrow * f.stretch, 0.0);
    EXPECT_GE(f.across_arrow, 0);
    EXPECT_LE(std::fabs(f.along_arrow), inset_longest + 1e-9);
    EXPECT_LE(std::fabs(f.slide_arrow), inset_longest + 1e-9);
    if (std::fabs(f.along_arrow) > std::fabs(steps[most].along_arrow)) most = i;
  }
  // The grip is largest at mid-contact, when the contact point stops, and
  // all but gone at the ends.
  EXPECT_EQ(most, 7u);
  EXPECT_LT(std::fabs(steps[7].slide_arrow), 0.1 * inset_longest);
  EXPECT_LT(std::fabs(steps[0].along_arrow), 0.25 * std::fabs(steps[7].along_arrow));
  EXPECT_LT(std::fabs(steps[14].along_arrow), 0.25 * std::fabs(steps[7].along_arrow));
  // The sliding reverses after mid-contact.
  EXPECT_GT(steps[0].slide * steps[14].slide * -1, 0);
  // The printed magnification.
  char printed[64];
  std::snprintf(printed, sizeof printed, "squeeze, grip: 10 px = %.4g nm",
                steps[0].metres_per_10_px / 1e-9);
  Lesson again(c.choices);
  again.step_to(impact_step + 8);
  EXPECT_TRUE(has_text(again.overlay(), printed)) << printed;
}

INSTANTIATE_TEST_SUITE_P(
    Lessons, InsetThroughAContact,
    ::testing::Values(
        ContactCase{"reference", {}, 3.5, "contact point slides -3.50 m/s"},
        ContactCase{"half_the_spin", {{2, 1}}, 2.25, "contact point slides -2.25 m/s"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Overlay, TheReferenceSqueezeIsAtMostItsHalfSineAmplitude) {
  Lesson lesson;
  double most = 0;
  for (int n = impact_step + 1; n < take_off_step; ++n) {
    lesson.step_to(n);
    most = std::max(most, lesson.overlay().inset.compression);
  }
  EXPECT_NEAR(most, 2.9e-7, 0.1e-7);
}

// A length as the inset prints it, "290.4 nm", in metres.
double metres_of(const std::string& text) {
  std::size_t end = 0;
  const double figure = std::stod(text, &end);
  const std::string unit = text.substr(end + 1, text.find(' ', end + 1) - (end + 1));
  const struct {
    const char* name;
    double metres;
  } units[] = {{"pm", 1e-12}, {"nm", 1e-9}, {"\xb5m", 1e-6}, {"mm", 1e-3}, {"m", 1}};
  for (const auto& u : units) {
    if (unit == u.name) return figure * u.metres;
  }
  ADD_FAILURE() << "no unit in " << text;
  return 0;
}

// The figure after `prefix` inside a text of the overlay that starts with
// `start`; NaN without one.
std::string text_starting(const Overlay& o, const std::string& start) {
  for (const OverlayText& t : o.texts) {
    if (t.run.text.compare(0, start.size(), start) == 0) return t.run.text;
  }
  return "";
}

// Through the first two contacts of a launch, step by step to each
// take-off: each arrow of the inset read off its kind's scale bar gives
// the figure printed for it, within a pixel, for contacts of different
// strengths; the scales stay from one contact to the next; the force
// across is the squeeze's spring, (1 + 1 / 0.4) k/m, times the squeeze
// printed.
TEST(Overlay, TheInsetArrowsReadTheirFiguresOffTheirScaleBars) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> choices;
    double slide_bar;  // m/s, the 1-2-5 step at least 20 / 60 of 3.5 m/s
    double force_bar;  // N/kg, at least 20 / 80 of omega_n vy
  };
  const Case cases[] = {{"reference", {}, 2, 2e9},
                        {"half vyo", {{1, 1}}, 2, 1e9},
                        {"triple mass", {{5, 7}}, 2, 1e9}};
  const OverlayOptions inset_only{true, false, false, false};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lesson lesson(c.choices);
    const ModelState& m = lesson.animation().model;
    const double spring = (1 + 1 / solid_sphere_inertia) *
                          static_cast<double>(m.contact_stiffness) /
                          static_cast<double>(m.current_params.mass);
    std::vector<double> scales;
    for (int contact = 0; contact < 2; ++contact) {
      step_until(lesson, contact_phase);
      double most_along = 0;
      double ratio_at_most = 0;
      double printed_ratio_at_most = 0;
      do {
        lesson.step();
        const Overlay o = lesson.overlay(inset_only);
        const InsetFigures& f = o.inset;
        SCOPED_TRACE(lesson.engine.run().steps());
        ASSERT_TRUE(f.shown);
        // The scale bars: drawn scale_bar_pixels long, their values printed
        // after them.
        double bar_value[2];
        const ScaleBar* bars[2] = {&f.slide_scale, &f.force_scale};
        for (int k = 0; k < 2; ++k) {
          const double from[2] = {bars[k]->from[0], bars[k]->from[1]};
          EXPECT_NEAR(drawn_along(o, from, 1, 0, 2), scale_bar_pixels, 1e-3);
          bar_value[k] = std::strtod(
              text_at(o, bars[k]->to[0] + 6, bars[k]->from[1] - 4).c_str(), nullptr);
          scales.push_back(bar_value[k]);
        }
        EXPECT_EQ(bar_value[0], c.slide_bar);
        EXPECT_EQ(bar_value[1], c.force_bar);
        // Each arrow against its bar.
        const double slide = printed(o, "contact point slides ");
        const double along = printed(o, "floor force along  ");
        const double across = printed(o, "floor force across ");
        const double px = f.contact_point[0];
        const double py = f.contact_point[1];
        const double slide_tail[2] = {px, py - 20};
        const double contact_point[2] = {px, py};
        struct Arrow {
          const char* what;
          const double (&tail)[2];
          double ux, uy;
          float width;
          double value, bar;
        };
        const Arrow arrows[] = {
            {"sliding", slide_tail, slide < 0 ? -1.0 : 1.0, 0, 2, slide, bar_value[0]},
            {"force along", contact_point, along < 0 ? -1.0 : 1.0, 0, 3, along, bar_value[1]},
            {"force across", contact_point, 0, 1, 3, across, bar_value[1]}};
        double drawn[3];
        for (int k = 0; k < 3; ++k) {
          const Arrow& a = arrows[k];
          drawn[k] = drawn_along(o, a.tail, a.ux, a.uy, a.width);
          EXPECT_NEAR(drawn[k], std::fabs(a.value) * scale_bar_pixels / a.bar, 1.0)
              << a.what << " printed " << a.value;
        }
        if (drawn[1] > most_along) {
          most_along = drawn[1];
          ratio_at_most = drawn[2] / drawn[1];
          printed_ratio_at_most = printed(o, "at most, across is ");
        }
        // The force across, 3.5 k/m times the squeeze printed, within the
        // two figures printed of it.
        const std::string springs = text_starting(o, "grip ");
        const double squeeze = metres_of(springs.substr(springs.find("squeeze ") + 8));
        const double last_digit =
            across == 0 ? 0 : 0.05 * std::pow(10, std::floor(std::log10(across)));
        EXPECT_NEAR(across, spring * squeeze, last_digit + 1e-3 * spring * squeeze)
            << springs;
      } while (m.ball_phase == contact_phase);
      EXPECT_TRUE(lesson.overlay(inset_only).inset.take_off);
      // The forces at one scale: where the grip is longest, the drawn force
      // across is as many times the drawn force along as the inset says (40
      // for the reference ball).
      EXPECT_NEAR(ratio_at_most, printed_ratio_at_most, 0.005 * printed_ratio_at_most);
    }
    // One scale for each kind through both contacts.
    for (std::size_t i = 2; i < scales.size(); ++i) EXPECT_EQ(scales[i], scales[i % 2]);
  }
}

// The trail's apex read off the scale of heights, from its figured marks,
// is the model's apex vyo^2 / 2g within a pixel of the scale.
TEST(Overlay, TheTrailsApexOnTheHeightScaleIsTheModelsApex) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> choices;
  };
  const Case cases[] = {{"reference", {}}, {"half vyo", {{1, 1}}}, {"half gravity", {{7, 1}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lesson lesson(c.choices);
    const BallParams launch = lesson.animation().model.current_params;
    step_until(lesson, contact_phase);
    const Overlay o = lesson.overlay({false, false, true, true});
    // Each figured mark of the scale: its height and its pixel row.
    std::vector<std::pair<double, double>> marks;
    for (const OverlayLine& l : o.lines) {
      if (l.from[0] == 30 && l.to[0] == 40 && l.from[1] == l.to[1]) {
        const std::string figure = text_at(o, 43, l.from[1] - 4);
        if (!figure.empty()) marks.push_back({std::strtod(figure.c_str(), nullptr), l.from[1]});
      }
    }
    ASSERT_GE(marks.size(), 2u);
    const double per_metre = (marks.back().second - marks.front().second) /
                             (marks.back().first - marks.front().first);
    double top = -1e9;
    for (std::size_t i = 1; i < o.trail.size(); i += 2) {
      top = std::max(top, static_cast<double>(o.trail[i]));
    }
    const double apex = marks.front().first + (top - marks.front().second) / per_metre;
    const double vyo = launch.vyo;
    const double gravity = launch.gravity;
    EXPECT_NEAR(apex, vyo * vyo / (2 * gravity), 1 / per_metre) << per_metre << " px/m";
  }
}

// The direction of a 2D vector, in degrees.
double direction(double x, double y) { return std::atan2(y, x) * 180 / pi; }
double angle_between(double a, double b) {
  double d = std::fmod(std::fabs(a - b), 360.0);
  return d > 180 ? 360 - d : d;
}

TEST(Overlay, TheVelocityArrowLiesAlongTheTrailAndTheSpinArrowTurnsWithOmega) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> choices;
    int step;
  };
  const Case cases[] = {
      {"early in the flight", {}, 40},
      {"near the top", {}, 1150},
      {"coming down", {}, 2200},
      {"after the bounce", {}, take_off_step + 30},
      {"walking, after the bounce", {{2, 1}}, take_off_step + 400},
      {"tripled vyo", {{1, 7}}, 3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lesson lesson(c.choices);
    lesson.step_to(c.step);
    const Overlay o = lesson.overlay();
    ASSERT_TRUE(o.vectors.shown);
    const std::vector<double>& p = lesson.trail().points();
    ASSERT_GE(p.size(), 4u);
    const PlaneToWindow w(window_view);
    const std::size_t n = p.size();
    const double tangent = direction(
        (p[n - 2] - p[n - 4]) * w.pixels_per_unit_x,
        (p[n - 1] - p[n - 3]) * w.pixels_per_unit_y);
    const double arrow = direction(o.vectors.velocity_tip[0] - o.vectors.centre[0],
                                   o.vectors.velocity_tip[1] - o.vectors.centre[1]);
    EXPECT_LT(angle_between(arrow, tangent), 3.0) << arrow << " " << tangent;
    // The arrow starts at the ball's drawn centre, where the trail ends
    // (within the trail's spacing).
    const double spacing = Trail::min_spacing * w.pixels_per_unit_y;
    EXPECT_LE(std::hypot(o.vectors.centre[0] - w.x(p[n - 2]),
                         o.vectors.centre[1] - w.y(p[n - 1])), spacing);
    EXPECT_TRUE(has_text(o, velocity_arrow_label));

    // The velocity diagram: vx and vy at the one scale printed, within a
    // pixel, and the angle printed the velocity's own, atan(vy / vx).
    const Readouts& r = lesson.engine.run().readouts();
    const VectorFigures& v = o.vectors;
    const double per_10_px = printed(o, "10 px = ");
    ASSERT_GT(per_10_px, 0);
    const double tip[2] = {r.vx * 10 / per_10_px, r.vy * 10 / per_10_px};
    EXPECT_LE(std::hypot(v.diagram_tip[0] - v.diagram_origin[0] - tip[0],
                         v.diagram_tip[1] - v.diagram_origin[1] - tip[1]), 1.0);
    const double origin[2] = {v.diagram_origin[0], v.diagram_origin[1]};
    EXPECT_NEAR(drawn_along(o, origin, r.vx, r.vy, 2), std::hypot(tip[0], tip[1]), 1.0);
    const std::string speed = text_starting(o, "speed ");
    const std::size_t comma = speed.find(", ");
    ASSERT_NE(comma, std::string::npos) << speed;
    const double angle = std::strtod(speed.c_str() + comma + 2, nullptr);
    const bool down = speed.compare(speed.size() - 4, 4, "down") == 0;
    EXPECT_EQ(down, r.vy < 0) << speed;
    EXPECT_NEAR(angle, std::atan(std::fabs(r.vy / r.vx)) * 180 / pi, 0.051) << speed;

    // The spin arrow turns the way omega does: from its tail to its tip
    // counter-clockwise about the centre for a positive omega.
    const double omega = lesson.engine.run().readouts().omega;
    ASSERT_NE(omega, 0);
    EXPECT_EQ(o.vectors.spin_turn, omega > 0 ? 1 : -1);
    const double tx = o.vectors.spin_tail[0] - o.vectors.centre[0];
    const double ty = o.vectors.spin_tail[1] - o.vectors.centre[1];
    const double hx = o.vectors.spin_tip[0] - o.vectors.centre[0];
    const double hy = o.vectors.spin_tip[1] - o.vectors.centre[1];
    EXPECT_GT((tx * hy - ty * hx) * omega, 0);
  }
}

// The velocity diagram and the inset never cover each other: side by side
// in a wide window, the diagram under the inset's band in a phone's.
TEST(Overlay, TheVelocityDiagramAndTheInsetLieApart) {
  for (const int width : {750, 636, 390, 360}) {
    SCOPED_TRACE(width);
    Lesson lesson;
    lesson.step_to(2339);  // mid-contact: the inset is shown
    const Overlay o = lesson.overlay(every_option, {width, 750, 0, 0});
    ASSERT_TRUE(o.inset.shown && o.vectors.shown);
    const float* a = o.vectors.diagram_corner;
    const float* as = o.vectors.diagram_size;
    const float* b = o.inset.corner;
    const float* bs = o.inset.size;
    const bool apart = a[0] + as[0] <= b[0] || b[0] + bs[0] <= a[0] ||
                       a[1] + as[1] <= b[1] || b[1] + bs[1] <= a[1];
    EXPECT_TRUE(apart) << "diagram at " << a[0] << "," << a[1] << " size " << as[0]
                       << "x" << as[1] << "; inset at " << b[0] << "," << b[1]
                       << " size " << bs[0] << "x" << bs[1];
  }
}

TEST(Overlay, TheRulerMarksStayInTheWorldAsTheCameraMoves) {
  Lesson lesson;
  lesson.step_to(100);
  const OverlayOptions scale{false, false, false, true};
  const Overlay still = lesson.overlay(scale);
  OverlayView moved = window_view;
  moved.shift = 0.2;  // two metres along the floor
  const Overlay shifted = lesson.overlay(scale, moved);
  const auto x_of = [](const Overlay& o, const std::string& text) {
    for (const OverlayText& t : o.texts) {
      if (t.run.text == text) return t.run.x;
    }
    return -1000;
  };
  const PlaneToWindow w(window_view);
  // "0 m" at the launch point; every figure moves by the camera's shift.
  EXPECT_NEAR(x_of(still, "0 m") + 4, w.x(launch_scene_x), 1);
  EXPECT_NEAR(x_of(still, "4") - x_of(still, "2"), 0.2 * w.pixels_per_unit_x, 1);
  EXPECT_NEAR(x_of(still, "4") - x_of(shifted, "4"), 0.2 * w.pixels_per_unit_x, 1);
  EXPECT_TRUE(has_text(still, "20 m"));
}

// Keeping the ball in view: one step per frame, the camera following the
// pose drawn last, as the page does; at every 50th step of 10,000 the
// ball's disc lies whole inside the window and at least 8 px wide.
TEST(FollowBoth, KeepsTheBallWholeInViewAtItsDrawnSize) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> choices;
    bool rises;
    int speed = 0;
  };
  const Case cases[] = {{"tripled vyo", {{1, 7}}, true},
                        {"radius 300%", {{4, 7}}, false},
                        {"doubled radius (lesson 3)", {{4, 6}}, false},
                        {"tripled vyo at the fastest speed", {{1, 7}}, true, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lesson lesson(c.choices, c.speed);
    if (c.speed == 7) {
      EXPECT_EQ(lesson.animation().model.flight_dt, 0.035f);
    }
    CameraShift shift{0, 0};
    double highest_rise = 0;
    for (int n = 1; n <= 10000; ++n) {
      shift = follow_ball_both(shift, ball_pose(lesson.animation().model));
      EXPECT_EQ(shift.along, follow_ball(shift.along, ball_pose(lesson.animation().model)));
      lesson.step();
      if (n % 50 != 0) continue;
      const PlaneToWindow w({750, 750, shift.along, shift.rise});
      const BallPose pose = ball_pose(lesson.animation().model);
      const double r = pose.radius * w.pixels_per_unit_y;
      const double x = w.x(pose.centre[0]);
      const double y = w.y(pose.centre[1]);
      ASSERT_TRUE(x - r >= 0 && x + r <= 750 && y - r >= 0 && y + r <= 750)
          << "step " << n << " at " << x << ", " << y << " radius " << r;
      ASSERT_GE(2 * r, 8.0);
      highest_rise = std::max(highest_rise, shift.rise);
    }
    EXPECT_EQ(highest_rise > 0, c.rises);
  }
}

TEST(FollowBoth, TheReferenceBallNeverRaisesTheCamera) {
  Lesson lesson;
  CameraShift shift{0, 0};
  for (int n = 0; n < 4694; ++n) {
    shift = follow_ball_both(shift, ball_pose(lesson.animation().model));
    lesson.step();
    ASSERT_EQ(shift.rise, 0.0) << n;
  }
}

TEST(FollowBoth, TheRisenViewMovesTheCameraAndTheLightButNotTheFloorUpward) {
  const ShiftedView flat = shifted_view(0.3);
  const ShiftedView same = shifted_view(0.3, 0.0);
  EXPECT_EQ(std::memcmp(&flat.camera, &same.camera, sizeof flat.camera), 0);
  EXPECT_EQ(std::memcmp(flat.light_position, same.light_position,
                        sizeof flat.light_position), 0);
  const ShiftedView risen = shifted_view(0.3, 2.0);
  EXPECT_EQ(risen.camera.eye[1], camera.eye[1] + 2.0);
  EXPECT_EQ(risen.camera.centre[1], camera.centre[1] + 2.0);
  EXPECT_EQ(risen.camera.eye[0], flat.camera.eye[0]);
  EXPECT_EQ(risen.floor_offset[1], 0.0f);
  EXPECT_EQ(risen.floor_offset[0], flat.floor_offset[0]);
  EXPECT_EQ(risen.light_position[1], light_position[1] + 2.0f);
}

TEST(TrailTest, KeepsThePathSinceTheLastRelaunchWithinItsBound) {
  Trail trail;
  BallPose pose{{0, 0, 0}, 0, 0.1};
  trail.add(pose);
  pose.centre[0] = 0.001f;  // closer than min_spacing: not kept
  trail.add(pose);
  EXPECT_EQ(trail.size(), 1u);
  for (std::size_t i = 1; i < 3 * Trail::max_points; ++i) {
    pose.centre[0] = static_cast<float>(0.01 * static_cast<double>(i));
    trail.add(pose);
    ASSERT_LE(trail.size(), Trail::max_points);
  }
  // The first point and the last are kept.
  EXPECT_EQ(trail.points()[0], 0.0);
  EXPECT_EQ(trail.points()[trail.points().size() - 2], static_cast<double>(pose.centre[0]));
  trail.clear();
  EXPECT_EQ(trail.size(), 0u);
}

}  // namespace
