// What the pose drawn last shows of the run's motion. No drawing.
#pragma once

#include "draw/frame.h"
#include "lesson/run.h"

// The motion that the pose drawn last shows: the run's figures, and, on a
// contact step, the floor's springs at that step.
BallMotion drawn_motion(const LessonRun& run);
