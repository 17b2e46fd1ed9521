/*
 * Listens to the run and caches its state at starts, launches, take-offs and regular intervals, so
 * that show can return to an earlier step by restoring one state and replaying the rest. The
 * timeline's own lists describe the whole run, while the recorded run describes only the step
 * shown. While show replays, a flag keeps the callbacks from treating old steps as new ones. When
 * a new step or choice does arrive, run_on first cuts off what lay beyond the step shown, and only
 * then is the new one added.
 */
#include "lesson/rewind.h"

#include <algorithm>
#include <utility>

#include "draw/follow.h"
#include "draw/frame.h"

RunTimeline::RunTimeline(RecordedRun& recorded, GhostRun& ghost)
    : recorded_(recorded), run_(recorded.run()), ghost_(ghost) {
  run_.set_observer(this);
  // Caches the state at step 0, the fallback that any later step can be replayed from.
  restarted();
}

RunTimeline::~RunTimeline() { run_.set_observer(nullptr); }

void RunTimeline::set_follow(bool on) {
  follow_ = on;
  camera_shift_ = 0;
}

std::uint64_t RunTimeline::step_shown() const { return run_.steps(); }

void RunTimeline::cache(Kind kind) {
  cache_.push_back({run_.steps(), recorded_.events().size(), kind,
                    run_.snapshot(), ghost_.state(), camera_shift_});
  if (kind == Kind::take_off && ++take_off_states_ > kept_take_offs) {
    forget_old_take_off();
  }
}

// Walks from the newest state back. With 17 take-offs cached, the first 16 met compare 0 to 15
// with the limit, and the next compares 16 and is erased.
void RunTimeline::forget_old_take_off() {
  std::size_t newer = 0;
  for (auto c = cache_.end(); c != cache_.begin();) {
    --c;
    if (c->kind == Kind::take_off && newer++ == kept_take_offs) {
      cache_.erase(c);
      --take_off_states_;
      return;
    }
  }
}

void RunTimeline::run_on(std::uint64_t steps_before,
                         std::size_t events_before) {
  // Nothing to discard when the run stood at its end, the usual case.
  if (steps_before == last_step_ && events_before == events_.size()) return;
  events_.resize(events_before);
  last_step_ = steps_before;
  // States are ordered by step, then by choices, so the ones to drop are all at the back,
  // including those of the same step with more choices made.
  while (!cache_.empty() &&
         (cache_.back().steps > steps_before ||
          (cache_.back().steps == steps_before &&
           cache_.back().events > events_before))) {
    if (cache_.back().kind == Kind::take_off) --take_off_states_;
    cache_.pop_back();
  }
  // The run shown holds the take-offs up to it.
  take_offs_ = run_.take_offs();
}

void RunTimeline::note_take_offs() {
  const std::vector<TakeOff>& run = run_.take_offs();
  // Adds only the tail that the list lacks; min keeps the start within the run's list if that is
  // the shorter one.
  take_offs_.insert(take_offs_.end(),
                    run.begin() + static_cast<std::ptrdiff_t>(
                                      std::min(take_offs_.size(), run.size())),
                    run.end());
}

void RunTimeline::stepped() {
  const ModelState& before = run_.state_before_last_step();
  // Read, not changed: the step's figures are left to be made when asked.
  const ModelState& after = std::as_const(run_).animation().model;
  // The ghost moves during a replay too, since restoring a state sets it back with the run.
  ghost_.live_step(before, after);
  if (replaying_) return;
  // Has to come before last_step_ changes, as it compares the step shown with the old end.
  run_on(steps_shown_, events_shown_);
  note_take_offs();
  last_step_ = run_.steps();
  steps_shown_ = last_step_;
  // A take-off on an interval's step is kept as the interval's state.
  if (last_step_ % checkpoint_interval == 0) {
    cache(Kind::interval);
  } else if (before.ball_phase == contact_phase &&
             after.ball_phase == flight_phase) {
    cache(Kind::take_off);
  }
}

void RunTimeline::relaunched() {
  ghost_.relaunched(run_.animation().model);
  if (replaying_) return;
  run_on(steps_shown_, events_shown_);
  // Relies on RecordedRun::choose listing the choice before it tells the run.
  events_.push_back(recorded_.events().back());
  events_shown_ = events_.size();
  note_take_offs();
  cache(Kind::choice);
}

void RunTimeline::restarted() {
  if (replaying_) return;
  last_step_ = 0;
  steps_shown_ = 0;
  events_shown_ = 0;
  events_.clear();
  take_offs_ = run_.take_offs();
  cache_.clear();
  take_off_states_ = 0;
  ghost_.restore(GhostRun::State{});
  camera_shift_ = 0;
  cache(Kind::start);
}

bool RunTimeline::leads_to(const Cached& cached, std::uint64_t step) const {
  if (cached.steps > step) return false;
  if (step == last_step_) return true;
  // Its choices all made before steps up to `step`.
  return cached.events == 0 || events_[cached.events - 1].step <= step;
}

void RunTimeline::restore(const Cached& cached) {
  recorded_.moved(std::vector<TraceEvent>(
      events_.begin(),
      events_.begin() + static_cast<std::ptrdiff_t>(cached.events)));
  run_.restore(cached.run, take_offs_);
  ghost_.restore(cached.ghost);
  camera_shift_ = cached.camera_shift;
}

// Starts from the nearest usable state, cached or current, then makes the remaining choices and
// steps in their order.
void RunTimeline::show(std::uint64_t step) {
  step = std::min(step, last_step_);
  // The last cached state on the way; the state shown now if it is on the
  // way and nearer.
  auto after = std::upper_bound(
      cache_.begin(), cache_.end(), step,
      [](std::uint64_t s, const Cached& c) { return s < c.steps; });
  const Cached* from = nullptr;
  while (after != cache_.begin()) {
    --after;
    if (leads_to(*after, step)) {
      from = &*after;
      break;
    }
  }
  const std::uint64_t now = run_.steps();
  const std::size_t made = recorded_.events().size();
  const bool on_the_way =
      now <= step &&
      (made == 0 || step == last_step_ || events_[made - 1].step <= step);
  // Without this flag, the first replayed step would make run_on discard the later steps being
  // kept.
  replaying_ = true;
  if (from != nullptr && (!on_the_way ||
      (from != nullptr &&
       (from->steps > now || (from->steps == now && from->events > made))))) {
    restore(*from);
  }
  std::size_t next = recorded_.events().size();
  while (run_.steps() < step) {
    const std::uint64_t coming = run_.steps() + 1;
    // A choice stamped with the coming step acts before that step, so it is made first.
    for (; next < events_.size() && events_[next].step <= coming; ++next) {
      recorded_.choose(events_[next]);
    }
    if (follow_) {
      camera_shift_ =
          follow_ball(camera_shift_, ball_pose(run_.animation().model));
    }
    recorded_.step();
  }
  // The whole run again: the choices made after its last step too.
  if (step == last_step_) {
    for (; next < events_.size(); ++next) recorded_.choose(events_[next]);
  }
  replaying_ = false;
  // Set only now, as the callbacks leave both alone during the replay; the next step or choice is
  // judged against them.
  steps_shown_ = run_.steps();
  events_shown_ = recorded_.events().size();
}

PinnedRun RunTimeline::pin() const {
  PinnedRun pinned;
  pinned.record = recorded_.record();
  // The last launch: the cached state of the last choice made, or start-up.
  const std::size_t made = recorded_.events().size();
  // Searched from the back, where the recent launches are. The count of choices must match too,
  // because the cache may also hold launches later than the step shown.
  for (auto c = cache_.rbegin(); c != cache_.rend(); ++c) {
    const bool launch = made == 0 ? c->kind == Kind::start
                                  : c->kind == Kind::choice && c->events == made;
    if (launch) {
      pinned.launch = c->run.animation;
      pinned.launch_steps = c->steps;
      break;
    }
  }
  return pinned;
}
