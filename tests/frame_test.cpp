// What a frame shows for the steps it takes, and the camera moved along the
// floor: the rules that the window and the web page share; and the rule by
// which the web page's camera follows the ball.
#include <gtest/gtest.h>

#include <cstring>

#include "draw/follow.h"
#include "draw/frame.h"
#include "draw/scene_transform.h"

namespace {

bool same_pose(const BallPose& a, const BallPose& b) {
  return std::memcmp(a.centre, b.centre, sizeof a.centre) == 0 &&
         a.angle == b.angle && a.radius == b.radius;
}

// The model after `steps` steps, and the state before its last one.
struct Stepped {
  ModelState before_last;
  ModelState now;
};
Stepped stepped(int steps) {
  Stepped s{start_model(), start_model()};
  for (int i = 0; i < steps; ++i) {
    s.before_last = s.now;
    advance_ball(s.now);
  }
  return s;
}

TEST(FrameOfSteps, TwoOrMoreShowTheLastTwoStepsOneNoneShowThePoseHeld) {
  // Steps of a frame taken from a model already 2329 steps in: the last
  // flight steps, the impact and the contact.
  struct Case {
    int steps;
    bool split;  // the two passes show two poses
  };
  const Case cases[] = {{0, false}, {1, false}, {2, true}, {3, true}, {20, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    const Stepped base = stepped(2329);
    ModelState before_last = base.now;
    ModelState now = base.now;
    BallPose shown[64];
    for (int i = 0; i < c.steps; ++i) {
      before_last = now;
      advance_ball(now);
      shown[i] = ball_pose(now);
    }
    const Frame frame = frame_of_steps(c.steps, before_last, now);
    EXPECT_TRUE(same_pose(frame.passes[1], ball_pose(now)));
    if (c.split) {
      EXPECT_TRUE(same_pose(frame.passes[0], shown[c.steps - 2]));
      EXPECT_FALSE(same_pose(frame.passes[0], frame.passes[1]));
    } else {
      EXPECT_TRUE(same_pose(frame.passes[0], frame.passes[1]));
    }
  }
}

TEST(FrameOfSteps, TheWindowsFrameIsTheRuleForTwoSteps) {
  // Frame by frame through the start, the intro's end and a bounce.
  ModelState window = start_model();
  ModelState by_rule = start_model();
  for (int frame = 0; frame < 1200; ++frame) {
    SCOPED_TRACE(frame);
    const Frame a = next_frame(window);
    advance_ball(by_rule);
    const ModelState before_last = by_rule;
    advance_ball(by_rule);
    const Frame b = frame_of_steps(2, before_last, by_rule);
    ASSERT_TRUE(same_pose(a.passes[0], b.passes[0]));
    ASSERT_TRUE(same_pose(a.passes[1], b.passes[1]));
    ASSERT_EQ(a.text.size(), b.text.size());
    for (std::size_t i = 0; i < a.text.size(); ++i) {
      ASSERT_EQ(a.text[i].text, b.text[i].text);
    }
  }
}

TEST(FrameOfSteps, TheTextFollowsTheClockNow) {
  const Stepped intro = stepped(2);
  EXPECT_EQ(frame_of_steps(0, intro.before_last, intro.now).text.size(), 4u);
  const Stepped hud = stepped(3);  // the clock is past 0.01 after 3 steps
  EXPECT_EQ(frame_of_steps(1, hud.before_last, hud.now).text.size(),
            static_cast<std::size_t>(param_count));
}

// Where a point of the world lands in normalized device coordinates.
void project(const Matrix4& p, const double (&world)[3], double (&ndc)[3]) {
  double clip[4];
  for (int row = 0; row < 4; ++row) {
    clip[row] = p.m[row + 12];
    for (int col = 0; col < 3; ++col) {
      clip[row] += static_cast<double>(p.m[4 * col + row]) * world[col];
    }
  }
  for (int i = 0; i < 3; ++i) ndc[i] = clip[i] / clip[3];
}

TEST(ShiftedView, NoShiftIsTheWindowsView) {
  const ShiftedView view = shifted_view(0);
  const Matrix4 a = camera_projection(view.camera);
  const Matrix4 b = camera_projection(camera);
  EXPECT_EQ(std::memcmp(a.m, b.m, sizeof a.m), 0);
  EXPECT_EQ(std::memcmp(view.light_position, light_position,
                        sizeof light_position), 0);
  for (float v : view.floor_offset) EXPECT_EQ(v, 0.0f);
}

TEST(ShiftedView, TheFloorAndTheLightGoAlongWithTheCamera) {
  for (double shift : {0.5, -1.25, 3.0}) {
    SCOPED_TRACE(shift);
    const ShiftedView view = shifted_view(shift);
    EXPECT_EQ(view.floor_offset[0], static_cast<float>(shift));
    EXPECT_EQ(view.floor_offset[1], 0.0f);
    EXPECT_EQ(view.light_position[0],
              static_cast<float>(light_position[0] + shift));
    EXPECT_EQ(view.light_position[1], light_position[1]);
    // A point moved with the camera lands where it landed before.
    const double at[3] = {0.3, -0.5, 0.2};
    const double moved[3] = {at[0] + shift, at[1], at[2]};
    double still[3];
    double shifted[3];
    project(camera_projection(camera), at, still);
    project(camera_projection(view.camera), moved, shifted);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(shifted[i], still[i], 1e-5);
  }
}

TEST(FollowBall, CameraFollowsTheBallOutsideTheMiddle) {
  struct Case {
    double shift, ball_x, expected;
  };
  const Case cases[] = {{0, -0.4, 0},   {0, 0.85, 0},   {0, 1.5, 0.6},
                        {0, -2.0, -1.1}, {10, 0, 0.9},   {0.6, 1.2, 0.6},
                        {0.6, 1.6, 0.7}};
  for (const Case& c : cases) {
    BallPose pose{{static_cast<float>(c.ball_x), -0.9f, 0}, 0, 0.1};
    EXPECT_NEAR(follow_ball(c.shift, pose), c.expected, 1e-6)
        << "shift " << c.shift << ", ball at " << c.ball_x;
  }
}

}  // namespace
