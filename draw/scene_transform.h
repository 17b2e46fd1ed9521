// The matrices through which the scene is drawn, worked out as the desktop's
// OpenGL pipeline forms them: 32-bit floats, column by column.
#pragma once

#include "draw/frame.h"

struct Matrix4 {
  float m[16];  // column-major: m[4 * column + row]
};

// The projection matrix that the window's reshape leaves: the camera's
// perspective, then its look-at multiplied onto it. The perspective and the
// look-at are worked out in double and each handed over as floats, and
// products are formed in float, as the pipeline multiplies its matrices.
Matrix4 camera_projection(const Camera& c);

// The modelview matrix of one ball pass: translated to the pose's centre,
// then turned by its angle about the z axis.
Matrix4 ball_modelview(const BallPose& pose);
