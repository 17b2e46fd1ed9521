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
