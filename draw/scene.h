// The three-dimensional scene: the white floor and the translucent ball.
#pragma once

// Two white quads in the plane y = -1: a strip under the ball's plane of
// motion and a plate toward the camera.
void draw_floor();

// The ball at the model's pose: a half-transparent orange sphere with a
// wire-frame sphere of the same size over it.
void draw_ball();
