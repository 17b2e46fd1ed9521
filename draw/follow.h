// Keeping the ball in view: the camera's shift along the floor, in scene
// units, for a ball that would otherwise leave the window. No drawing.
#pragma once

#include "draw/frame.h"

// The camera stays where it is while the ball's centre is within
// follow_margin of the middle of the view, and is dragged along by the ball
// beyond that; at the ball's plane the window shows about 1.49 scene units
// to either side of its middle, so the ball, even at three times its
// radius, stays whole in view.
constexpr double follow_margin = 0.9;

double follow_ball(double camera_shift, const BallPose& pose);

// Upward as well: the camera rises while the ball's centre is more than
// follow_margin above the middle of the view and comes down with it, never
// below the window's own view (a rise of 0), so that a ball thrown higher
// than the window stays whole in view at its drawn size. Along the floor it
// follows as follow_ball() does.
struct CameraShift {
  double along;  // scene units, to the right
  double rise;   // scene units, upward
};
CameraShift follow_ball_both(CameraShift shift, const BallPose& pose);
