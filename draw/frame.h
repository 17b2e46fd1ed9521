// What one frame shows, worked out from the model without any drawing: the
// fixed scene (camera, light, floor), the ball at the pose of each of the
// frame's two model steps, and the flat text over the scene. The desktop
// window and the web page each draw this one description.
#pragma once

#include <string>
#include <vector>

#include "draw/field_list.h"
#include "model/ball_model.h"
#include "model/real_contact.h"

// The desktop window: square, desktop_window_size pixels a side as it opens,
// and frame_steps model steps in each of its frames.
constexpr int desktop_window_size = 750;
constexpr int frame_steps = 2;

// The camera, looking from the z axis toward negative z with y up. The
// aspect ratio stays 1 whatever the window: a wide window stretches.
struct Camera {
  double field_of_view;  // degrees, vertical
  double aspect_ratio;
  double near_plane;
  double far_plane;
  double eye[3];
  double centre[3];
  double up[3];
};
extern const Camera camera;

// Light 0, a positional light at a point of world coordinates.
extern const float light_position[4];

// Ambient and diffuse colours, RGBA.
extern const float floor_material[4];
extern const float ball_material[4];
// The pinned run's ghost beside the ball (the web page's): the solid ball
// alone, a pale blue, half transparent.
extern const float ghost_material[4];
// The real ball beside the ball (the web page's): drawn as the ghost is,
// a green, half transparent.
extern const float real_material[4];

// The floor: two upward-facing quads in the plane y = -1, a strip under the
// ball's plane of motion and a plate toward the camera.
// Handed to the web page as it is, by its field list (draw/field_list.h).
#define FLOOR_QUAD_FIELDS(F) \
  F(float, normal, [3])      \
  F(float, corners, [4][3]) /* counter-clockwise seen from above */
struct FloorQuad {
  FLOOR_QUAD_FIELDS(FIELD_MEMBER)
};
extern const FloorQuad floor_quads[2];

// The ball's sphere meshes: slices around the z axis, and stacks.
constexpr int solid_sphere_slices = 15;
constexpr int wire_sphere_slices = 10;

// The ball in scene coordinates.
struct BallPose {
  float centre[3];  // as the translation is handed over
  float angle;      // degrees about the z axis, counter-clockwise
  double radius;
};
BallPose ball_pose(const ModelState& m);
// The real ball in scene coordinates, as ball_pose() places the ball: its
// view and its radius in metres.
BallPose real_ball_pose(const RealView& view, double radius);

// Flat text at a window pixel position (origin lower left, base line of the
// first glyph); a newline continues 18 pixels lower at the same x.
constexpr int helvetica_18 = 1;  // font_kind values
constexpr int fixed_8_by_13 = 2;
constexpr int line_step = 18;  // pixels, for both fonts
extern const unsigned char text_colour[3];
struct TextRun {
  int x;
  int y;
  int font_kind;
  std::string text;
};

// Four lines of instructions, shown until the clock passes 0.01.
std::vector<TextRun> intro_screen_runs();
// Each parameter's last factor as a percentage, one line per parameter.
std::vector<TextRun> hud_runs(const float (&param_ratio)[param_count]);

// The intro screen until the clock has passed 0.01 (and while it is not a
// number), the HUD from then on.
std::vector<TextRun> frame_text(const ModelState& m);

struct Frame {
  BallPose passes[2];  // the far half of the ball first, then the near half
  std::vector<TextRun> text;
};

// The frame that shows the steps just taken, `steps` of them: with two or
// more, one pass for each of the last two, as the window's frame shows its
// two; with one or none, both passes the pose now held, so that a step is
// never split between two poses. `before_last` is the state before the last
// step (it is not looked at with fewer than two steps). The text follows
// the clock now.
Frame frame_of_steps(int steps, const ModelState& before_last,
                     const ModelState& now);

// Advances the model by the frame's two steps and describes what it shows:
// each pass the pose of its own step, then the intro screen or the HUD by
// the clock after both steps.
Frame next_frame(ModelState& m);

// The camera moved along the floor by `shift` scene units, the floor and
// the light going with it, so that a ball that the camera follows keeps a
// floor under it, lit as before. A shift of 0 is the window's own view.
struct ShiftedView {
  Camera camera;
  float floor_offset[3];      // the floor's translation, scene units
  float light_position[4];
};
ShiftedView shifted_view(double shift);
// The camera moved along the floor by `shift` and up by `rise` scene units.
// The light goes with the camera both ways; the floor goes with it only
// along itself, so that a ball the camera follows upward is seen to rise
// above the floor. A rise of 0 is shifted_view(shift).
ShiftedView shifted_view(double shift, double rise);
