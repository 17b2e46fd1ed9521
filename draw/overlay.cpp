#include "draw/overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

const char overlay_caption[] =
    "ball and heights not to scale; the drawn spin is slowed";
const char inset_caption[] = "not to scale: the ball's curve";
const char velocity_arrow_label[] = "v, along the drawn path";

namespace {

constexpr double pi = 3.14159265358979323846;

// Colours, RGB from 0 to 1.
struct Rgb {
  float r, g, b;
};
constexpr Rgb caption_colour{1.0f, 1.0f, 0.8f};
constexpr Rgb ruler_colour{0.85f, 0.85f, 0.85f};
constexpr Rgb trail_colour{1.0f, 0.75f, 0.3f};
constexpr float trail_width = 1.5f;  // pixels
constexpr Rgb velocity_colour{0.2f, 0.9f, 1.0f};
constexpr Rgb spin_colour{1.0f, 0.9f, 0.2f};
constexpr Rgb inset_border{0.6f, 0.6f, 0.7f};
constexpr Rgb floor_colour{0.85f, 0.85f, 0.85f};
constexpr Rgb ball_colour{1.0f, 0.5f, 0.0f};
constexpr Rgb spring_colour{0.3f, 0.8f, 1.0f};
constexpr Rgb slide_colour{1.0f, 0.9f, 0.2f};
constexpr Rgb along_colour{0.3f, 1.0f, 0.4f};
constexpr Rgb across_colour{1.0f, 0.45f, 0.9f};
constexpr Rgb label_colour{0.95f, 0.95f, 0.95f};

constexpr int glyph_width = 8;  // fixed_8_by_13

class Builder {
 public:
  explicit Builder(Overlay& out) : out_(out) {}

  void line(double x0, double y0, double x1, double y1, double width, Rgb c) {
    out_.lines.push_back({{static_cast<float>(x0), static_cast<float>(y0)},
                          {static_cast<float>(x1), static_cast<float>(y1)},
                          static_cast<float>(width),
                          {c.r, c.g, c.b}});
  }

  // An arrow from (x0, y0) to its tip (x1, y1), with a head of two strokes;
  // nothing for an arrow shorter than half a pixel.
  void arrow(double x0, double y0, double x1, double y1, double width, Rgb c) {
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    const double length = std::hypot(dx, dy);
    if (length < 0.5) return;
    line(x0, y0, x1, y1, width, c);
    head(x1, y1, dx / length, dy / length, std::min(9.0, 0.5 * length + 3), width, c);
  }

  // An arrow head at (x, y) pointing along the unit (ux, uy).
  void head(double x, double y, double ux, double uy, double size,
            double width, Rgb c) {
    const double back = std::cos(pi / 7);
    const double side = std::sin(pi / 7);
    for (int s : {-1, 1}) {
      const double hx = -ux * back - s * (-uy) * side;
      const double hy = -uy * back - s * ux * side;
      line(x, y, x + size * hx, y + size * hy, width, c);
    }
  }

  void rect(double x, double y, double w, double h, Rgb c, float alpha) {
    out_.rects.push_back({{static_cast<float>(x), static_cast<float>(y)},
                          {static_cast<float>(w), static_cast<float>(h)},
                          {c.r, c.g, c.b, alpha}});
  }

  void text(double x, double y, const std::string& s, Rgb c) {
    out_.texts.push_back({{static_cast<int>(std::lround(x)),
                           static_cast<int>(std::lround(y)), fixed_8_by_13, s},
                          {c.r, c.g, c.b}});
  }

 private:
  Overlay& out_;
};

std::string format(const char* pattern, double value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

// A length in metres with the prefix that fits it: "50 nm", "2 \xb5m".
std::string metres_text(double metres) {
  const struct {
    double unit;
    const char* name;
  } prefixes[] = {{1e-12, "pm"}, {1e-9, "nm"}, {1e-6, "\xb5m"}, {1e-3, "mm"},
                  {1.0, "m"}};
  const double a = std::fabs(metres);
  const char* name = "m";
  double unit = 1.0;
  for (const auto& p : prefixes) {
    if (a >= p.unit * 0.9999) {
      unit = p.unit;
      name = p.name;
    }
  }
  return format("%.4g", metres / unit) + " " + name;
}

// "+3.50", "-1.2e+08": figures as the overlay prints them.
std::string signed_text(double value, int digits) {
  if (value == 0) return "0";
  if (std::fabs(value) >= 1e4 || std::fabs(value) < 1e-2) {
    return format(("%+." + std::to_string(digits) + "e").c_str(), value);
  }
  return format(("%+." + std::to_string(digits) + "f").c_str(), value);
}

void draw_caption(Builder& b, const OverlayView& view) {
  b.text(10, view.height - 20, overlay_caption, caption_colour);
}

// A ruler along the floor in metres, its marks fixed in the world from the
// launch point, and a scale of heights at the window's left edge.
void draw_scale(Builder& b, const PlaneToWindow& w) {
  const OverlayView& v = w.view;
  // Along the floor: a mark every metre, a longer one with its figure every
  // second metre.
  const double floor_y = w.y(floor_scene_y);
  if (floor_y >= 0 && floor_y < v.height) {
    b.line(0, floor_y, v.width, floor_y, 1, ruler_colour);
    const double left = (v.shift - 1.0 / w.pixels_per_unit_x * v.width / 2 -
                         launch_scene_x) / metres_to_scene_x;
    const double right = left + v.width / w.pixels_per_unit_x / metres_to_scene_x;
    for (long m = static_cast<long>(std::floor(left));
         m <= static_cast<long>(std::ceil(right)); ++m) {
      const double x = w.x(launch_scene_x + metres_to_scene_x * static_cast<double>(m));
      if (x < 0 || x > v.width) continue;
      const bool major = m % 2 == 0;
      b.line(x, floor_y, x, floor_y + (major ? 10 : 5), 1, ruler_colour);
      if (major) {
        const std::string figure = std::to_string(m) + (m == 0 ? " m" : "");
        b.text(x - 4, floor_y + 14, figure, ruler_colour);
      }
    }
  }
  // Heights of the ball's lowest point: a mark every 10 m, a figure every
  // 20 m.
  const double axis_x = 30;
  b.line(axis_x, 0, axis_x, v.height, 1, ruler_colour);
  const double bottom =
      ((v.rise - v.height / 2.0 / w.pixels_per_unit_y) - floor_scene_y) /
      metres_to_scene_y;
  const double top = bottom + v.height / w.pixels_per_unit_y / metres_to_scene_y;
  for (long h = static_cast<long>(std::floor(std::max(0.0, bottom) / 10)) * 10;
       h <= static_cast<long>(std::ceil(top)); h += 10) {
    const double y = w.y(floor_scene_y + metres_to_scene_y * static_cast<double>(h));
    if (y < 0 || y > v.height) continue;
    const bool major = h % 20 == 0;
    b.line(axis_x, y, axis_x + (major ? 10 : 5), y, 1, ruler_colour);
    // No figure under the caption, nor on the ruler along the floor.
    if (major && y < v.height - 34 && (h > 0 || floor_y < 0 || floor_y >= v.height)) {
      b.text(axis_x + 13, y - 4, std::to_string(h) + " m", ruler_colour);
    }
  }
}

// The path of the ball's lowest point, the point whose height the scale
// marks: the trail's centres one drawn radius lower (a choice of the radius
// relaunches, and the trail starts again).
void draw_trail(Overlay& out, const PlaneToWindow& w,
                const std::vector<double>& p, double radius) {
  out.trail.reserve(p.size());
  for (std::size_t i = 0; i + 1 < p.size(); i += 2) {
    out.trail.push_back(static_cast<float>(w.x(p[i])));
    out.trail.push_back(static_cast<float>(w.y(p[i + 1] - radius)));
  }
  out.trail_colour[0] = trail_colour.r;
  out.trail_colour[1] = trail_colour.g;
  out.trail_colour[2] = trail_colour.b;
  out.trail_width = trail_width;
}

// The velocity itself, beside the arrow along the drawn path (whose
// heights are squashed tenfold): vx and vy to one scale in a box at the
// window's upper left, between the scale of heights and the inset, under
// the caption, with the speed and its angle to the horizontal.
void draw_velocity_diagram(Builder& b, VectorFigures& f, const OverlayView& view,
                           const BallMotion& motion) {
  const double x0 = 96;
  // Where the window is too narrow for it beside the inset (a phone's), it
  // goes under the inset's band, so that neither covers the other.
  const bool beside = x0 + diagram_width + 10 <= view.width - inset_width - 10;
  const double y0 = view.height - 34 - diagram_height -
                    (beside ? 0 : inset_height + 10);
  const double x1 = x0 + diagram_width;
  const double y1 = y0 + diagram_height;
  f.diagram_corner[0] = static_cast<float>(x0);
  f.diagram_corner[1] = static_cast<float>(y0);
  f.diagram_size[0] = diagram_width;
  f.diagram_size[1] = diagram_height;
  b.rect(x0, y0, diagram_width, diagram_height, {0.06f, 0.06f, 0.1f}, 0.92f);
  b.line(x0, y0, x1, y0, 1, inset_border);
  b.line(x1, y0, x1, y1, 1, inset_border);
  b.line(x1, y1, x0, y1, 1, inset_border);
  b.line(x0, y1, x0, y0, 1, inset_border);

  const double speed = std::hypot(motion.vx, motion.vy);
  f.speed_per_10_px = one_two_five_at_least(speed * 10 / diagram_longest);
  const double scale = f.speed_per_10_px > 0 ? 10 / f.speed_per_10_px : 0;
  f.angle = speed > 0 ? std::atan2(motion.vy, std::fabs(motion.vx)) * 180 / pi : 0;
  b.text(x0 + 8, y1 - 17, "velocity to one scale", velocity_colour);
  b.text(x0 + 8, y1 - 32, "10 px = " + format("%g", f.speed_per_10_px) + " m/s",
         label_colour);

  const double ox = x0 + diagram_width / 2.0;
  const double oy = y0 + 100;
  const double tx = ox + motion.vx * scale;
  const double ty = oy + motion.vy * scale;
  f.diagram_origin[0] = static_cast<float>(ox);
  f.diagram_origin[1] = static_cast<float>(oy);
  f.diagram_tip[0] = static_cast<float>(tx);
  f.diagram_tip[1] = static_cast<float>(ty);
  // The horizontal and the vertical, the components along them, the
  // velocity from the origin.
  b.line(x0 + 10, oy, x1 - 10, oy, 1, inset_border);
  b.line(ox, oy - diagram_longest - 3, ox, oy + diagram_longest + 3, 1, inset_border);
  b.line(ox, oy, tx, oy, 1, velocity_colour);
  b.line(tx, oy, tx, ty, 1, velocity_colour);
  b.arrow(ox, oy, tx, ty, 2, velocity_colour);

  b.text(x0 + 8, y0 + 22, "vx " + format("%+.2f", motion.vx) + "  vy " +
                              format("%+.2f", motion.vy) + " m/s",
         velocity_colour);
  b.text(x0 + 8, y0 + 8,
         "speed " + format("%.2f", speed) + " m/s, " + format("%.1f", std::fabs(f.angle)) +
             "\xb0 " + (f.angle < 0 ? "down" : "up"),
         velocity_colour);
}

// The velocity as an arrow from the ball's centre, in the scene's own axes
// (so that it lies along the drawn path) and in a diagram to one scale,
// and the spin as a curved arrow around the ball that turns the way omega
// does.
void draw_vectors(Builder& b, VectorFigures& f, const PlaneToWindow& w,
                  const ModelState& now, const BallMotion& motion) {
  const BallPose pose = ball_pose(now);
  const double cx = w.x(pose.centre[0]);
  const double cy = w.y(pose.centre[1]);
  const double radius_px = pose.radius * w.pixels_per_unit_y;
  f.shown = true;
  f.centre[0] = static_cast<float>(cx);
  f.centre[1] = static_cast<float>(cy);
  f.pixel_velocity[0] = motion.vx * metres_to_scene_x * w.pixels_per_unit_x;
  f.pixel_velocity[1] = motion.vy * metres_to_scene_y * w.pixels_per_unit_y;
  double ax = f.pixel_velocity[0] * velocity_arrow_seconds;
  double ay = f.pixel_velocity[1] * velocity_arrow_seconds;
  const double length = std::hypot(ax, ay);
  if (length > velocity_arrow_longest) {
    ax *= velocity_arrow_longest / length;
    ay *= velocity_arrow_longest / length;
  }
  f.velocity_tip[0] = static_cast<float>(cx + ax);
  f.velocity_tip[1] = static_cast<float>(cy + ay);
  b.arrow(cx, cy, cx + ax, cy + ay, 2, velocity_colour);
  const std::string v = velocity_arrow_label;
  b.text(cx + ax + (ax >= 0 ? 6 : -6 - glyph_width * static_cast<double>(v.size())),
         cy + ay - 4, v, velocity_colour);

  // The spin: a quarter turn and more, from the top of the ball.
  f.spin_turn = motion.omega > 0 ? 1 : motion.omega < 0 ? -1 : 0;
  const double ring = radius_px + 8;
  if (f.spin_turn != 0) {
    const double start = pi / 2;
    const double sweep = f.spin_turn * (100.0 * pi / 180.0);
    const int pieces = 16;
    double px = cx + ring * std::cos(start);
    double py = cy + ring * std::sin(start);
    f.spin_tail[0] = static_cast<float>(px);
    f.spin_tail[1] = static_cast<float>(py);
    for (int i = 1; i <= pieces; ++i) {
      const double a = start + sweep * i / pieces;
      const double qx = cx + ring * std::cos(a);
      const double qy = cy + ring * std::sin(a);
      b.line(px, py, qx, qy, 2, spin_colour);
      px = qx;
      py = qy;
    }
    const double end = start + sweep;
    f.spin_tip[0] = static_cast<float>(px);
    f.spin_tip[1] = static_cast<float>(py);
    // The tangent at the end, in the direction of the turn.
    const double ux = -std::sin(end) * f.spin_turn;
    const double uy = std::cos(end) * f.spin_turn;
    b.head(px, py, ux, uy, 9, 2, spin_colour);
  }
  b.text(cx - 40, cy + ring + 8, "spin " + format("%+.1f", motion.omega) + " rad/s",
         spin_colour);
  draw_velocity_diagram(b, f, w.view, motion);
}

// Whether `m` is the state that a take-off step leaves: back in flight,
// its flight not yet begun, with the release at its contact clock.
bool just_taken_off(const ModelState& m) {
  return m.ball_phase == flight_phase && m.relaunch_pending == 0 &&
         m.flight_time == 0 && m.contact_time > 0;
}

// A scale bar whose `scale_bar_pixels` stand for a 1-2-5 value, so that
// `most` is drawn at most `longest` pixels.
ScaleBar scale_for(double most, double longest) {
  ScaleBar bar;
  bar.value = one_two_five_at_least(most * scale_bar_pixels / longest);
  bar.bar = bar.value > 0 ? scale_bar_pixels : 0;
  return bar;
}

// "name |--| value unit" at (x, y): the bar drawn after the name; "name
// none" for a contact without that kind of arrow (no sliding at all).
void draw_scale_bar(Builder& b, ScaleBar& bar, double x, double y,
                    const std::string& name, const std::string& unit, Rgb c) {
  if (!(bar.value > 0)) {
    b.text(x, y, name + " none", c);
    return;
  }
  b.text(x, y, name, c);
  const double bx = x + glyph_width * (static_cast<double>(name.size()) + 1);
  const double by = y + 4;
  bar.from[0] = static_cast<float>(bx);
  bar.from[1] = static_cast<float>(by);
  bar.to[0] = static_cast<float>(bx + bar.bar);
  bar.to[1] = static_cast<float>(by);
  b.line(bx, by, bx + bar.bar, by, 2, c);
  b.line(bx, by - 3, bx, by + 3, 1, c);
  b.line(bx + bar.bar, by - 3, bx + bar.bar, by + 3, 1, c);
  b.text(bx + bar.bar + 6, y, format("%g", bar.value) + " " + unit, c);
}

// The contact magnified: the floor and the ball's lowest point, the squeeze
// and the grip at one magnification, the sliding of the contact point and
// the floor's force as arrows, each kind at its own scale bar.
void draw_inset(Builder& b, InsetFigures& f, const OverlayView& view,
                const ModelState& now, const BallMotion& motion, bool take_off) {
  // The contact's largest values in closed form from the impact's
  // constants, which its take-off keeps: the sliding vx + R omega is
  // fastest at the impact, where the grip's swing A = (vx + R omega) /
  // omega_t begins, so the force along is at most k/m A; the squeeze's
  // swing is a = vy / omega_n with vy the impact's, so the force across is
  // at most omega_n^2 a = omega_n vy. An elastic bounce gives the next
  // contact the same, so the scales stay from one launch to the next.
  const double omega_n = now.normal_omega;
  const double omega_t = std::sqrt(static_cast<double>(now.tangential_omega_sq));
  const double squeeze_most =
      std::fabs(static_cast<double>(now.current_params.vyo) / omega_n);
  const double grip_most = std::fabs(static_cast<double>(now.shear_amplitude));
  const double slide_most = grip_most * omega_t;
  const double along_most =
      static_cast<double>(now.stiffness_per_mass) * grip_most;
  const double across_most =
      omega_n * std::fabs(static_cast<double>(now.current_params.vyo));

  f.shown = true;
  f.take_off = take_off;
  f.stretch = motion.shear_stretch;
  f.compression = motion.normal_compression;
  f.slide = motion.vx + static_cast<double>(now.current_params.radius) * motion.omega;
  f.along_force = -motion.shear_stiffness * motion.shear_stretch;
  f.across_force = motion.normal_stiffness * motion.normal_compression;
  f.metres_per_10_px = contact_metres_per_10_px(std::max(squeeze_most, grip_most));
  f.pixels_per_metre = f.metres_per_10_px > 0 ? 10.0 / f.metres_per_10_px : 0;
  // Both forces at one scale, so that they compare: the larger drawn at
  // most inset_force_longest, the other at its share of that.
  f.slide_scale = scale_for(slide_most, inset_longest);
  f.force_scale = scale_for(std::max(along_most, across_most), inset_force_longest);
  f.slide_arrow = f.slide * f.slide_scale.pixels_per_unit();
  f.along_arrow = f.along_force * f.force_scale.pixels_per_unit();
  f.across_arrow = f.across_force * f.force_scale.pixels_per_unit();

  const double x0 = view.width - inset_width - 10;
  // Under the caption, at the window's upper right.
  const double y0 = view.height - inset_height - 34;
  f.corner[0] = static_cast<float>(x0);
  f.corner[1] = static_cast<float>(y0);
  f.size[0] = inset_width;
  f.size[1] = inset_height;
  b.rect(x0, y0, inset_width, inset_height, {0.06f, 0.06f, 0.1f}, 0.92f);
  const double x1 = x0 + inset_width;
  const double y1 = y0 + inset_height;
  b.line(x0, y0, x1, y0, 1, inset_border);
  b.line(x1, y0, x1, y1, 1, inset_border);
  b.line(x1, y1, x0, y1, 1, inset_border);
  b.line(x0, y1, x0, y0, 1, inset_border);
  b.text(x0 + 8, y1 - 17,
         take_off ? "the contact magnified: take-off" : "the contact magnified",
         label_colour);
  b.text(x0 + 8, y1 - 32,
         "squeeze, grip: 10 px = " + metres_text(f.metres_per_10_px),
         label_colour);

  // The ball's lowest part, its radius drawn 90 px: at the magnification a
  // ball far smaller than the ball.
  const double drawn_radius = 90;
  f.drawn_radius_metres =
      f.pixels_per_metre > 0 ? drawn_radius / f.pixels_per_metre : 0;
  b.text(x0 + 8, y1 - 47, inset_caption, caption_colour);
  b.text(x0 + 8, y1 - 62,
         "(r drawn " + metres_text(f.drawn_radius_metres) + "; it is " +
             metres_text(now.current_params.radius) + ")",
         caption_colour);

  // The floor's surface and, on it, the grip's end, where the contact
  // point touched down.
  const double floor_y = y0 + 200;
  const double anchor_x = x0 + inset_width / 2.0 - 20;
  f.anchor[0] = static_cast<float>(anchor_x);
  f.anchor[1] = static_cast<float>(floor_y);
  const double px = anchor_x + f.stretch * f.pixels_per_metre;
  const double py = floor_y - f.compression * f.pixels_per_metre;
  f.contact_point[0] = static_cast<float>(px);
  f.contact_point[1] = static_cast<float>(py);

  // The ball pressed in by the squeeze, and the floor's surface, dented
  // where the ball presses into it.
  const double bx = px;
  const double by = py + drawn_radius;
  const double depth = floor_y - py;
  const double dent = depth > 0 ? std::sqrt(depth * (2 * drawn_radius - depth)) : 0;
  b.line(x0 + 6, floor_y, bx - dent, floor_y, 2, floor_colour);
  b.line(bx + dent, floor_y, x1 - 6, floor_y, 2, floor_colour);
  for (double hx = x0 + 12; hx < x1 - 6; hx += 12) {
    if (hx - 7 > bx + dent || hx < bx - dent) {
      b.line(hx, floor_y, hx - 7, floor_y - 7, 1, floor_colour);
    }
  }
  const double half_arc = 1.35;
  double qx = bx + drawn_radius * std::cos(-pi / 2 - half_arc);
  double qy = by + drawn_radius * std::sin(-pi / 2 - half_arc);
  for (int i = 1; i <= 24; ++i) {
    const double a = -pi / 2 - half_arc + 2 * half_arc * i / 24;
    const double rx = bx + drawn_radius * std::cos(a);
    const double ry = by + drawn_radius * std::sin(a);
    b.line(qx, qy, rx, ry, 2, ball_colour);
    qx = rx;
    qy = ry;
  }
  // The grip: a spring along the floor, pressed down with it, from the
  // floor's point where the contact point touched down (a mark, and a thin
  // line up to where that point lay before the squeeze) to the contact
  // point, drawn just under it.
  const double spring_y = py - 7;
  b.line(anchor_x, floor_y, anchor_x, spring_y - 4, 1, inset_border);
  b.line(anchor_x, spring_y - 4, anchor_x, spring_y + 4, 2, spring_colour);
  b.line(px, spring_y, px, py, 1, spring_colour);
  const int coils = 4;
  double sx = anchor_x;
  double sy = spring_y;
  for (int i = 1; i <= 2 * coils; ++i) {
    const double t = static_cast<double>(i) / (2 * coils);
    const double zig = i == 2 * coils ? 0 : (i % 2 == 0 ? -3 : 3);
    const double tx = anchor_x + (px - anchor_x) * t;
    const double ty = spring_y + zig;
    b.line(sx, sy, tx, ty, 1, spring_colour);
    sx = tx;
    sy = ty;
  }
  b.rect(px - 2, py - 2, 5, 5, spring_colour, 1.0f);

  // The arrows at the contact point: its sliding just below the floor, the
  // floor's force along and across it.
  const double slide_y = py - 20;
  b.arrow(px, slide_y, px + f.slide_arrow, slide_y, 2, slide_colour);
  b.arrow(px, py, px + f.along_arrow, py, 3, along_colour);
  b.arrow(px, py, px, py + f.across_arrow, 3, across_colour);

  double line_y = y0 + 99;
  b.text(x0 + 8, line_y, "grip " + metres_text(f.stretch) + "  squeeze " +
                             metres_text(f.compression), spring_colour);
  line_y -= 15;
  b.text(x0 + 8, line_y, "contact point slides " + signed_text(f.slide, 2) + " m/s",
         slide_colour);
  line_y -= 15;
  b.text(x0 + 8, line_y, "floor force along  " + signed_text(f.along_force, 1) +
                             " N/kg", along_colour);
  line_y -= 15;
  b.text(x0 + 8, line_y, "floor force across " + signed_text(f.across_force, 1) +
                             " N/kg", across_colour);
  line_y -= 15;
  if (along_most > 0 && across_most > 0) {
    b.text(x0 + 8, line_y,
           across_most >= along_most
               ? "at most, across is " + format("%.3g", across_most / along_most) +
                     "x along"
               : "at most, along is " + format("%.3g", along_most / across_most) +
                     "x across",
           label_colour);
  }
  line_y -= 15;
  draw_scale_bar(b, f.slide_scale, x0 + 8, line_y, "sliding", "m/s", slide_colour);
  line_y -= 15;
  draw_scale_bar(b, f.force_scale, x0 + 8, line_y, "forces ", "N/kg", label_colour);
}

}  // namespace

PlaneToWindow::PlaneToWindow(const OverlayView& v) : view(v) {
  // The camera's perspective at the plane z = 0: cot(fov / 2) over the
  // distance from the eye, then to pixels (the aspect ratio stays 1).
  const double half_angle = camera.field_of_view / 2.0 * pi / 180.0;
  const double cotangent = std::cos(half_angle) / std::sin(half_angle);
  const double distance = camera.eye[2];
  pixels_per_unit_x = cotangent / camera.aspect_ratio / distance * v.width / 2.0;
  pixels_per_unit_y = cotangent / distance * v.height / 2.0;
}

double PlaneToWindow::x(double scene_x) const {
  return view.width / 2.0 + (scene_x - view.shift) * pixels_per_unit_x;
}

double PlaneToWindow::y(double scene_y) const {
  return view.height / 2.0 + (scene_y - view.rise) * pixels_per_unit_y;
}

double contact_metres_per_10_px(double greatest) {
  // The displacement drawn at most inset_longest pixels: 10 px stand for
  // at least greatest * 10 / inset_longest metres.
  return one_two_five_at_least(greatest * 10.0 / inset_longest);
}

double one_two_five_at_least(double least) {
  if (!(least > 0) || !std::isfinite(least)) return 0;
  double decade = std::pow(10.0, std::floor(std::log10(least)));
  for (int guard = 0; guard < 4; ++guard) {
    for (double m : {1.0, 2.0, 5.0}) {
      if (m * decade >= least * (1 - 1e-12)) return m * decade;
    }
    decade *= 10;
  }
  return 10 * decade;
}

Overlay overlay_of(const OverlayOptions& options, const OverlayView& view,
                   const ModelState& now, const BallMotion& motion,
                   const std::vector<double>& trail) {
  Overlay out;
  if (!options.any() || view.width <= 0 || view.height <= 0) return out;
  Builder b(out);
  const PlaneToWindow w(view);
  if (options.scale) draw_scale(b, w);
  if (options.trail) draw_trail(out, w, trail, ball_pose(now).radius);
  if (options.vectors) draw_vectors(b, out.vectors, w, now, motion);
  if (options.inset && motion.in_contact) {
    draw_inset(b, out.inset, view, now, motion, false);
  } else if (options.inset && just_taken_off(now)) {
    // The release: the launch that the take-off stores, the springs let go.
    draw_inset(b, out.inset, view, now, motion, true);
  }
  if (options.scale || options.trail || options.vectors) {
    out.caption = true;
    draw_caption(b, view);
  }
  return out;
}
