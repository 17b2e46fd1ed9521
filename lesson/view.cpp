/*
 * Passes on the run's own motion; nothing is kept here.
 */
#include "lesson/view.h"

BallMotion drawn_motion(const LessonRun& run) { return run.motion(); }
