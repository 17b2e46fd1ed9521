// What a class measures of the run beside the picture: the time on a clock
// that goes on during the contacts, and the last flight's apex and range,
// all from the model's own state at each step. No drawing.
#pragma once

#include "lesson/readouts.h"
#include "model/ball_model.h"

struct FlightMeasures {
  // s: the model's clock as the step leaves it, which stands still during
  // a contact, with the time spent in contacts added: the contacts ended
  // (each its half period) and, during one, its time so far.
  double time = 0;
  double contacts = 0;  // s, the contacts ended
  // The flight under way: the x of its first pose (the launch point or
  // where the ball took off), and the highest its lowest point has been.
  bool starting = true;   // its first pose not yet drawn
  double take_off_x = 0;  // m
  double highest = 0;     // m
  // The last flight ended by an impact: none before the first (flights 0);
  // its apex, the largest height of the lowest point between its take-off
  // and its impact, and its range, the distance along the floor from the
  // x of its take-off to the x of its impact step.
  int flights = 0;
  double apex = 0;             // m
  double range = 0;            // m
  double last_take_off_x = 0;  // m
  double last_impact_x = 0;    // m
};

// A launch from the launch point that the next step starts (start-up, a
// menu choice): the flight under way starts again, the last one is kept.
void measure_launch(FlightMeasures& f, const ModelState& m);
// The step from `before` to `after`, whose pose `r` reads.
void measure_step(FlightMeasures& f, const ModelState& before,
                  const ModelState& after, const Readouts& r);

// The picture's own scales for a window of `width` by `height` pixels
// (origin at the lower left) and the camera's shift and rise: where the
// launch point lies on the floor, and the pixels per metre along the floor
// and of height, the ball's lowest point as the trail and the scale of
// heights draw it (heights ten times smaller than lengths).
struct PictureScale {
  double launch_x;  // pixels
  double floor_y;   // pixels
  double pixels_per_metre_x;
  double pixels_per_metre_y;
};
PictureScale picture_scale(int width, int height, double shift, double rise);
