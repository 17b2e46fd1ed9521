#include "draw/frame.h"

#include "draw/hud_lines.h"

const Camera camera = {60.0,          1.0,        0.01,     10.0,
                       {0, 0, 2.577}, {0, 0, -5}, {0, 1, 0}};

const float light_position[4] = {0.5f, 0.75f, 1.5f, 1.0f};

const float floor_material[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const float ball_material[4] = {1.0f, 0.5f, 0.0f, 0.5f};
const float ghost_material[4] = {0.35f, 0.75f, 1.0f, 0.5f};
const float real_material[4] = {0.35f, 0.9f, 0.45f, 0.5f};

const FloorQuad floor_quads[2] = {
    // the strip under the ball's plane of motion
    {{0, 1, 0},
     {{-2, -1, 0.05f}, {2, -1, 0.05f}, {2, -1, -0.05f}, {-2, -1, -0.05f}}},
    // the plate toward the camera
    {{0, 1, 0}, {{-1, -1, 1}, {1, -1, 1}, {1, -1, -0.15f}, {-1, -1, -0.15f}}}};

const unsigned char text_colour[3] = {128, 0, 255};

namespace {

// Model units to scene units: x is ten times as stretched as y, and the
// reference radius 0.0075 is drawn as 0.1.
constexpr double scene_scale = 13.333333;
constexpr double x_scale = 0.1;
constexpr double launch_x = -0.4;
constexpr double y_scale = 0.01;
constexpr double floor_y = -1.0;

constexpr double intro_threshold = 0.01;  // simulated seconds

}  // namespace

BallPose ball_pose(const ModelState& m) {
  const double radius =
      static_cast<double>(m.current_params.radius) * scene_scale;
  return {
      {static_cast<float>(static_cast<double>(m.ball_x) * x_scale + launch_x),
       static_cast<float>(static_cast<double>(m.ball_y) * y_scale + radius +
                          floor_y),
       0.0f},
      m.ball_angle,
      radius};
}

BallPose real_ball_pose(const RealView& view, double radius) {
  const double r = radius * scene_scale;
  return {{static_cast<float>(view.x * x_scale + launch_x),
           static_cast<float>(view.height * y_scale + r + floor_y), 0.0f},
          static_cast<float>(view.angle),
          r};
}

std::vector<TextRun> intro_screen_runs() {
  return {{175, 100, helvetica_18, "   QUINDARVEX ANIMATION TUITORIAL"},
          {175, 70, helvetica_18, "HIT Return key TWO times to Activate"},
          {175, 50, helvetica_18,
           "Use Right click during Animation to change data"},
          {175, 20, fixed_8_by_13,
           "(C) The Quindarvex developers. Free for every classroom."}};
}

std::vector<TextRun> hud_runs(const float (&param_ratio)[param_count]) {
  std::vector<TextRun> runs;
  char hud_text[hud_line_size];
  for (int i = 0; i < param_count; ++i) {
    format_hud_line(i, param_ratio[i], hud_text);
    runs.push_back({210, 100 - 10 * i, fixed_8_by_13, hud_text});
  }
  return runs;
}

std::vector<TextRun> frame_text(const ModelState& m) {
  // A clock that is not a number shows the intro too.
  return static_cast<double>(m.sim_clock) > intro_threshold
             ? hud_runs(m.param_ratio)
             : intro_screen_runs();
}

Frame frame_of_steps(int steps, const ModelState& before_last,
                     const ModelState& now) {
  Frame frame;
  frame.passes[1] = ball_pose(now);
  // The state before the last step holds the pose that the step before it
  // showed.
  frame.passes[0] = steps >= 2 ? ball_pose(before_last) : frame.passes[1];
  frame.text = frame_text(now);
  return frame;
}

Frame next_frame(ModelState& m) {
  advance_ball(m);
  const ModelState before_last = m;
  advance_ball(m);
  return frame_of_steps(2, before_last, m);
}

ShiftedView shifted_view(double shift) {
  ShiftedView view{camera, {static_cast<float>(shift), 0, 0}, {}};
  view.camera.eye[0] += shift;
  view.camera.centre[0] += shift;
  // A positional light (w = 1) moves with the camera; a directional one
  // would not.
  for (int i = 0; i < 4; ++i) view.light_position[i] = light_position[i];
  view.light_position[0] = static_cast<float>(
      static_cast<double>(light_position[0]) +
      shift * static_cast<double>(light_position[3]));
  return view;
}

ShiftedView shifted_view(double shift, double rise) {
  ShiftedView view = shifted_view(shift);
  view.camera.eye[1] += rise;
  view.camera.centre[1] += rise;
  view.light_position[1] = static_cast<float>(
      static_cast<double>(light_position[1]) +
      rise * static_cast<double>(light_position[3]));
  return view;
}
