// The figures of the ball's motion at the pose a step shows, worked out
// from the model's answer about that motion (step_motion, launch_motion):
// the rim's velocity and the energies per unit mass. The lesson's readouts
// and the trace's derived columns both take them from here. Display-free.
#pragma once

#include "model/ball_model.h"

// Energies per unit mass, J/kg (m^2/s^2).
struct Energies {
  double horizontal;  // 1/2 vx^2
  double spin;        // 1/2 (I/m) omega^2, I = solid_sphere_inertia m R^2
  double vertical;    // 1/2 vy^2 + g y: motion and height above the floor
  // Held by the floor while the ball touches it: the grip of the contact
  // point (the shear spring along the floor) and the squeeze (the spring
  // across it). Zero in flight.
  double grip;
  double squeeze;
  double total;
  // The two shares that a bounce keeps apart: along the floor (horizontal,
  // spin and grip) and across it (vertical and squeeze).
  double along() const { return horizontal + spin + grip; }
  double across() const { return vertical + squeeze; }
};

struct MotionFigures {
  double r_omega;  // m/s: the radius times the spin
  Energies energy;
};

// The figures of `motion` for a ball of the radius and under the gravity
// of `params`.
MotionFigures motion_figures(const BallMotion& motion, const BallParams& params);
