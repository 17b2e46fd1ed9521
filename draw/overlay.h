// What the teaching page draws over the scene when a class asks for it: the
// contact magnified in an inset, the velocity and the spin as arrows on the
// ball, the ball's trail, a ruler along the floor and a scale of heights,
// and the caption that says what is not to scale. Worked out here as lines,
// filled rectangles and text at window pixels (origin lower left, as the
// frame's text), without any drawing; the web page draws this description
// after the frame. With every option off it is empty and the canvas is the
// window's twin.
#pragma once

#include <vector>

#include "draw/field_list.h"
#include "draw/frame.h"
#include "model/ball_model.h"

struct OverlayOptions {
  bool inset = false;    // the contact magnified
  bool vectors = false;  // velocity and spin arrows on the ball
  bool trail = false;    // the ball's path since the last relaunch
  bool scale = false;    // a ruler along the floor and a scale of heights
  bool any() const { return inset || vectors || trail || scale; }
};

// The window and the camera: its size in pixels, and the camera's shift
// along the floor and upward, scene units.
struct OverlayView {
  int width;
  int height;
  double shift;
  double rise;
};

// The plane of the ball's motion (z = 0) as the camera shows it: a point of
// scene coordinates at window pixels. The camera looks straight down the z
// axis, so the plane maps to the window by a scale and an offset alone.
struct PlaneToWindow {
  explicit PlaneToWindow(const OverlayView& view);
  double x(double scene_x) const;
  double y(double scene_y) const;
  double pixels_per_unit_x;  // window pixels per scene unit
  double pixels_per_unit_y;
  OverlayView view;
};

// Lines and rectangles are handed to the web page as they are: their field
// lists (draw/field_list.h) give the page's table their layout.
#define OVERLAY_LINE_FIELDS(F)   \
  F(float, from, [2])            \
  F(float, to, [2])              \
  F(float, width, ) /* pixels */ \
  F(float, colour, [3])
struct OverlayLine {
  OVERLAY_LINE_FIELDS(FIELD_MEMBER)
};

#define OVERLAY_RECT_FIELDS(F)           \
  F(float, corner, [2]) /* lower left */ \
  F(float, size, [2])                    \
  F(float, colour, [4]) /* with its opacity */
struct OverlayRect {
  OVERLAY_RECT_FIELDS(FIELD_MEMBER)
};

struct OverlayText {
  TextRun run;
  float colour[3];
};

// The model's units to the scene's, as ball_pose() draws them.
constexpr double metres_to_scene_x = 0.1;
constexpr double metres_to_scene_y = 0.01;
constexpr double launch_scene_x = -0.4;
constexpr double floor_scene_y = -1.0;

// A scale bar: `bar` pixels stand for `value` (m/s, N/kg), a 1, 2 or 5
// times a power of ten; drawn from `from` to `to`, its value printed beside
// it.
struct ScaleBar {
  double value = 0;
  double bar = 0;
  float from[2] = {0, 0};
  float to[2] = {0, 0};
  double pixels_per_unit() const { return value > 0 ? bar / value : 0; }
};

// The inset's figures, beside the lines that draw them, so that a test can
// read what was drawn.
struct InsetFigures {
  bool shown = false;
  // At the take-off step, the release: the contact's last moment.
  bool take_off = false;
  // One magnification for both directions: displacements drawn at
  // pixels_per_metre; printed as "10 px = <metres_per_10_px>".
  double pixels_per_metre = 0;
  double metres_per_10_px = 0;
  // The ball's drawn radius at that magnification (it is not to scale).
  double drawn_radius_metres = 0;
  double stretch = 0;      // m, the grip spring's, to the right
  double compression = 0;  // m, the squeeze spring's
  double slide = 0;        // m/s, vx + R omega
  double along_force = 0;  // N/kg, -k stretch
  double across_force = 0; // N/kg, omega_n^2 compression
  // The floor's point where the contact point touched down, at the floor's
  // surface before the squeeze, and the contact point now, pixels.
  float anchor[2] = {0, 0};
  float contact_point[2] = {0, 0};
  // The arrows, each kind at its own scale bar, kept through the contacts
  // of a launch: the sliding at slide_scale, both forces at force_scale.
  ScaleBar slide_scale;
  ScaleBar force_scale;
  double slide_arrow = 0;   // signed length in pixels, along the floor
  double along_arrow = 0;   // signed length in pixels, along the floor
  double across_arrow = 0;  // signed length in pixels, upward
  float corner[2] = {0, 0};  // the inset's lower left and size, pixels
  float size[2] = {0, 0};
};

struct VectorFigures {
  bool shown = false;
  float centre[2] = {0, 0};        // the ball's, pixels
  float velocity_tip[2] = {0, 0};  // the velocity arrow's tip, pixels
  double pixel_velocity[2] = {0, 0};  // the velocity in pixels per second
  int spin_turn = 0;  // +1 counter-clockwise, -1 clockwise, 0 none
  float spin_tail[2] = {0, 0};
  float spin_tip[2] = {0, 0};
  // The velocity diagram: vx and vy to one scale, printed as
  // "10 px = <speed_per_10_px> m/s"; the velocity drawn from the origin to
  // the tip, at `angle` degrees above the horizontal (below if negative).
  float diagram_origin[2] = {0, 0};
  float diagram_tip[2] = {0, 0};
  double speed_per_10_px = 0;
  double angle = 0;
  float diagram_corner[2] = {0, 0};
  float diagram_size[2] = {0, 0};
};

struct Overlay {
  std::vector<OverlayRect> rects;
  std::vector<OverlayLine> lines;
  // The path of the ball's lowest point: x, y window pixels, a line strip.
  std::vector<float> trail;
  float trail_colour[3] = {0, 0, 0};
  float trail_width = 0;  // pixels
  std::vector<OverlayText> texts;
  InsetFigures inset;
  VectorFigures vectors;
  bool caption = false;
  bool empty() const {
    return rects.empty() && lines.empty() && trail.empty() && texts.empty();
  }
};

extern const char overlay_caption[];
// The inset's own caption, shown with it whatever else is ticked: its
// ball's curve is not drawn at its magnification.
extern const char inset_caption[];
extern const char velocity_arrow_label[];

// Inset geometry (pixels): its size, the longest that a displacement or the
// sliding is drawn in it, the longest that the larger force is drawn, and
// the length of its scale bars.
constexpr int inset_width = 300;
constexpr int inset_height = 350;
constexpr double inset_longest = 60;
constexpr double inset_force_longest = 80;
constexpr double scale_bar_pixels = 20;

// The velocity diagram's size and the longest that the speed is drawn in
// it, pixels.
constexpr int diagram_width = 230;
constexpr int diagram_height = 200;
constexpr double diagram_longest = 55;

// The velocity arrow is the distance that the drawn ball goes in this much
// simulated time at its present velocity.
constexpr double velocity_arrow_seconds = 1.5;
constexpr double velocity_arrow_longest = 220;  // pixels

// The smallest 1, 2 or 5 times a power of ten that is at least `least`;
// 0 for a `least` that is not positive and finite.
double one_two_five_at_least(double least);

// The magnification of a contact: the smallest "10 px = 1, 2 or 5 times a
// power of ten metres" with which the larger of the squeeze's and the grip's
// greatest displacement is drawn at most inset_longest pixels; 0 without
// either.
double contact_metres_per_10_px(double greatest_displacement);

// The overlay of the pose drawn: `now` the model as the last step left it,
// `motion` the motion that this pose shows (its springs used only while
// in_contact), `trail` the path of the ball's drawn centre since the last
// relaunch as x, y pairs of scene coordinates. At the take-off step, `now`
// back in flight right after a contact, the inset shows the release that
// `motion` tells (the launch that the take-off stores, the springs let go)
// at the contact's scales, which `now` still holds.
Overlay overlay_of(const OverlayOptions& options, const OverlayView& view,
                   const ModelState& now, const BallMotion& motion,
                   const std::vector<double>& trail);
