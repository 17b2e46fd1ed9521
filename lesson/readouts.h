// The figures a class reads beside the animation, worked out from the
// model's own answers about its motion (step_motion, launch_motion). No
// drawing.
//
// The velocities, the spin, the height and the energies are those of the
// moment whose pose a step draws, so that what is read is what is seen: a
// flight step draws the moment at which it began, an impact step the
// flight's first moment below the floor, a contact step the moment at which
// it began, a take-off step the release. The phase, the clock, the speed and
// the keep mode are the model's as the step leaves them, the values that
// quindarvex-trace prints for that step.
#pragma once

#include "menus/menu_logic.h"
#include "model/ball_model.h"
#include "trace/figures.h"

struct Readouts {
  double vx;       // m/s, to the right
  double vy;       // m/s, upward
  double omega;    // rad/s, counter-clockwise as seen from the camera
  double r_omega;  // m/s: radius times omega
  double height;   // m, of the ball's lowest point above the floor
  Energies energy;
  int phase;         // flight_phase or contact_phase
  double sim_clock;  // s, the model's clock
  double flight_dt;  // s, the time step of the flight
  const char* speed_label;  // the speed preset whose time step is in force
  int keep_mode;            // Animation::keep_mode
  const char* keep_label;   // the keep command whose mode is in force
};

// The figures of `motion`, the model's answer for a pose, with the clock
// and the settings of `after`.
Readouts read_motion(const BallMotion& motion, const Animation& after);

// The figures of a launch from the floor that the next step starts: at
// start-up and after a menu choice, before any step has been taken.
Readouts read_launch(const Animation& a);

// The figures of the step that took the model from `before` to the state of
// `after`.
Readouts read_step(const ModelState& before, const Animation& after);
