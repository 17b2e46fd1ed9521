/*
 * Keeps a second ball, of a chosen material, going beside the ideal one. A choice changes chosen_
 * alone; launched() turns it into a run, and step() advances that run. A release from the floor
 * moves the ended contact's slip work into slid_before_ and renews take_off_. Until launched()
 * sets running_, step() does nothing.
 */
#include "trace/real_beside.h"

RealTraceOptions real_choice_of(const TraceEvent& event,
                                const RealTraceOptions& options) {
  RealTraceOptions choice = options;
  // Values count from 1: 1 picks entry 0, while 0 or a value past the table leaves no material.
  const int index = event.value - 1;
  choice.material =
      index >= 0 && static_cast<std::size_t>(index) < real_material_count
          ? &real_materials[index]
          : nullptr;
  choice.friction = event.hundredths < 0 ? -1 : event.hundredths / 100.0;
  return choice;
}

void RealBeside::choose(const TraceEvent& event) {
  chosen_ = real_choice_of(event, chosen_);
}

void RealBeside::launched(const ModelState& m, std::uint64_t step) {
  // Read before running_ changes: a run under way hands its own clock to the next.
  const double clock = running_ ? run_.clock : static_cast<double>(m.sim_clock);
  running_ = chosen();
  if (!running_) return;
  const BallParams& p = m.current_params;
  run_ = launch_real_run(real_trace_ball(chosen_, p), p.vxo, p.vyo, p.vthetao,
                         p.gravity, m.flight_dt, clock);
  slid_before_ = 0;
  // No sum of squares is negative, so -1 marks the launch as not yet noted.
  launch_along_ = -1;
  note_take_off();
  const double vy = run_.launch_vy;
  beyond_ = ::beyond_hertz(run_.ball, vy);
  if (beyond_ && !note_.beyond) {
    note_ = {true, step, hertz_max_overlap(run_.ball, vy), run_.ball.radius};
  }
}

void RealBeside::step() {
  if (!running_) return;
  const bool in_contact = run_.phase == contact_phase;
  advance_real_run(run_);
  // The contact's last state stays with the run after the release.
  if (in_contact && run_.phase == flight_phase) {
    slid_before_ += run_.contact.slip_work;
    note_take_off();
  }
}

double RealBeside::slid() const {
  // Once released, a contact's work is already in slid_before_; the phase test keeps it from
  // counting twice.
  const double in_contact =
      running_ && run_.phase == contact_phase ? run_.contact.slip_work : 0;
  return (slid_before_ + in_contact) / run_.ball.mass;
}

void RealBeside::note_take_off() {
  const RealBall& b = run_.ball;
  const double r_omega = b.radius * run_.launch_omega;
  const double spin = 0.5 * b.inertia_share * r_omega * r_omega;  // I w^2 / 2m
  const double along = 0.5 * run_.launch_vx * run_.launch_vx + spin;
  if (launch_along_ < 0) launch_along_ = along;
  take_off_ = {run_.launch_vx, r_omega, along, launch_along_ - along};
}
