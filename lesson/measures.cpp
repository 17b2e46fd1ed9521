/*
 * Follows a run through its model states to keep a clock and the figures of the last flight, and
 * separately turns a window's size and camera offsets into pixel scales. measure_launch opens a
 * flight; measure_step must then see the steps in order, since the contact total and the highest
 * point carry over from one to the next.
 */
#include "lesson/measures.h"

#include <algorithm>
#include <cmath>

#include "draw/overlay.h"

void measure_launch(FlightMeasures& f, const ModelState& m) {
  f.time = static_cast<double>(m.sim_clock) + f.contacts;
  f.starting = true;
  f.highest = 0;
}

void measure_step(FlightMeasures& f, const ModelState& before,
                  const ModelState& after, const Readouts& r) {
  const bool impact =
      before.ball_phase == flight_phase && after.ball_phase == contact_phase;
  const bool take_off =
      before.ball_phase == contact_phase && after.ball_phase == flight_phase;
  if (take_off) f.contacts += static_cast<double>(after.contact_duration);
  f.time = static_cast<double>(after.sim_clock) + f.contacts;
  if (after.ball_phase == contact_phase) {
    // Capped at the whole contact, the amount that the take-off adds to contacts, so that an
    // overshoot here cannot make the time fall back there.
    f.time += std::min(after.contact_time,
                       static_cast<double>(after.contact_duration));
  }
  if (impact) {
    ++f.flights;
    f.apex = f.highest;
    f.last_take_off_x = f.take_off_x;
    f.last_impact_x = static_cast<double>(after.ball_x);
    f.range = std::fabs(f.last_impact_x - f.take_off_x);
  } else if (take_off) {
    f.starting = true;
    f.highest = 0;
  } else if (after.ball_phase == flight_phase) {
    // The first flight step after a launch or take-off sets the starting x and replaces the old
    // maximum.
    if (f.starting) {
      f.take_off_x = static_cast<double>(after.ball_x);
      f.highest = r.height;
      f.starting = false;
    }
    f.highest = std::max(f.highest, r.height);
  }
}

PictureScale picture_scale(int width, int height, double shift, double rise) {
  const PlaneToWindow w({width, height, shift, rise});
  return {w.x(launch_scene_x), w.y(floor_scene_y),
          w.pixels_per_unit_x * metres_to_scene_x,
          w.pixels_per_unit_y * metres_to_scene_y};
}
