// The three-dimensional scene in OpenGL 1.1: the white floor and the
// translucent ball.
#pragma once

#include "draw/frame.h"

// Two white quads in the plane y = -1: a strip under the ball's plane of
// motion and a plate toward the camera.
void draw_floor();

// The ball at a pose: a half-transparent orange sphere with a wire-frame
// sphere of the same size over it.
void draw_ball(const BallPose& pose);
