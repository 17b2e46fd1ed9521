/*
 * Works out the rim speed and the energies per unit mass from one motion, keeping no state between
 * calls.
 */
#include "trace/figures.h"

MotionFigures motion_figures(const BallMotion& motion,
                             const BallParams& params) {
  const double radius = params.radius;
  const double g = params.gravity;
  // Zeroed, so that grip and squeeze stay 0 in flight, when the block below is skipped.
  MotionFigures f{};
  f.r_omega = radius * motion.omega;
  Energies& e = f.energy;
  e.horizontal = 0.5 * motion.vx * motion.vx;
  e.spin = 0.5 * solid_sphere_inertia * f.r_omega * f.r_omega;
  e.vertical = 0.5 * motion.vy * motion.vy + g * motion.height;
  if (motion.in_contact) {
    e.grip = 0.5 * motion.shear_stiffness * motion.shear_stretch *
             motion.shear_stretch;
    e.squeeze = 0.5 * motion.normal_stiffness * motion.normal_compression *
                motion.normal_compression;
  }
  // Comes last: along() and across() read the five fields set above.
  e.total = e.along() + e.across();
  return f;
}
