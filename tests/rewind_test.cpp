// The run's timeline and the pinned run's ghost: any step of a run shown
// again exactly as the run was there, running on from it, and a ghost that
// replays a pinned run beside a relaunched one.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "draw/follow.h"
#include "draw/frame.h"
#include "lesson/csv_parts.h"
#include "lesson/ghost.h"
#include "lesson/record.h"
#include "lesson/rewind.h"
#include "tests/trace_fixture.h"
#include "trace/replay.h"
#include "trace/spreadsheet.h"

namespace {

using trace_testing::state_text;

TraceEvent event(const char* text) {
  TraceEvent e;
  EXPECT_TRUE(parse_trace_event(text, e)) << text;
  return e;
}

std::vector<TraceEvent> events_up_to(const std::vector<TraceEvent>& events,
                                     std::uint64_t step) {
  std::vector<TraceEvent> kept;
  for (const TraceEvent& e : events) {
    if (e.step <= step) kept.push_back(e);
  }
  return kept;
}

// The page's program without its page: a run, its record, its ghost and its
// timeline, driven step by step with the follow camera as the page drives
// it at one step per frame.
struct Program {
  Animation animation;
  LessonRun run{animation};
  RecordedRun recorded{run};
  GhostRun ghost;
  RunTimeline timeline{recorded, ghost};

  void step() {
    if (timeline.follow()) {
      timeline.set_camera_shift(follow_ball(timeline.camera_shift(),
                                            ball_pose(animation.model)));
    }
    recorded.step();
  }
  // Steps up to `last`, each choice of `events` just before its step.
  void run_to(std::uint64_t last, const std::vector<TraceEvent>& events) {
    std::size_t next = 0;
    while (next < events.size() && events[next].step <= run.steps()) ++next;
    while (run.steps() < last) {
      for (; next < events.size() && events[next].step == run.steps() + 1;
           ++next) {
        recorded.choose(events[next]);
      }
      step();
    }
  }
};

std::string readouts_text(const LessonRun& run) {
  const Readouts& r = run.readouts();
  char text[512];
  std::snprintf(text, sizeof text,
                "%a %a %a %a %a %a %a %a %a %a %a %d %a %a %s %s bounces %d "
                "impact %d take-offs %zu",
                r.vx, r.vy, r.omega, r.r_omega, r.height, r.energy.horizontal,
                r.energy.spin, r.energy.vertical, r.energy.grip,
                r.energy.squeeze, r.energy.total, r.phase, r.sim_clock,
                r.flight_dt, r.speed_label, r.keep_label, run.bounces(),
                run.last_step_was_impact() ? 1 : 0, run.take_offs().size());
  return text;
}

// What a run that went forward to step n shows there, at one step per frame:
// the state, the state before its last step, the figures and the camera.
struct Shown {
  std::string state;
  std::string before_last_step;
  std::string readouts;
  double camera_shift;
  std::string record;
};

Shown shown(const Program& p) {
  return {state_text(p.animation),
          state_text(Animation{p.run.state_before_last_step(), 0}),
          readouts_text(p.run), p.timeline.camera_shift(),
          link_fragment(p.recorded.record())};
}

void expect_same(const Shown& a, const Shown& b) {
  EXPECT_EQ(a.state, b.state);
  EXPECT_EQ(a.before_last_step, b.before_last_step);
  EXPECT_EQ(a.readouts, b.readouts);
  EXPECT_EQ(a.camera_shift, b.camera_shift);
  EXPECT_EQ(a.record, b.record);
}

const std::vector<TraceEvent> long_run_events = {
    event("@1800:vthetao=5"), event("@6000:keep-modified"),
    event("@6000:vxo=6"), event("@9000:speed=3")};

// Steps of the reference ball's first bounce: the flight's last step, the
// impact step, mid-contact, the take-off step and the next flight step.
constexpr std::uint64_t impact = 2333;

// Any step, shown again in any order, is the step a forward run reaches:
// the model to the bit, the figures, the camera that follows the ball, and
// the record; choices made after the step are not in force there.
TEST(RunTimeline, ShowsAnyStepAsAForwardRunLeavesIt) {
  const std::uint64_t last = 20000;
  const std::uint64_t steps[] = {
      1,     impact - 1, impact, impact + 7, impact + 15, impact + 16, 1799,
      1800,  0,          6000,   6001,       9000,        15555,       last,
      12345, 2};
  for (bool follow : {false, true}) {
    SCOPED_TRACE(follow ? "keeping the ball in view" : "camera fixed");
    Program live;
    live.timeline.set_follow(follow);
    live.run_to(last, long_run_events);
    for (std::uint64_t n : steps) {
      SCOPED_TRACE("step " + std::to_string(n));
      live.timeline.show(n);
      Program forward;
      forward.timeline.set_follow(follow);
      forward.run_to(n, events_up_to(long_run_events, n));
      expect_same(shown(live), shown(forward));
      // The trace tool's state after n steps.
      TraceReplay trace(events_up_to(long_run_events, n));
      trace.run_to(n);
      EXPECT_EQ(state_text(live.animation), state_text(trace.animation()));
      EXPECT_EQ(live.timeline.last_step(), last);
    }
  }
}

// Deep into a long run, with the fastest speed and a walking ball: the
// state cached there has gone through a hundred bounces of float sums.
TEST(RunTimeline, ShowsAStepDeepIntoALongRun) {
  const std::vector<TraceEvent> events = {event("@1:vthetao=1"),
                                          event("@150000:speed=7")};
  const std::uint64_t last = 300000;
  Program live;
  live.timeline.set_follow(true);
  live.run_to(last, events);
  for (std::uint64_t n : {299999u, 149999u, 150000u, 212345u, 77777u}) {
    SCOPED_TRACE("step " + std::to_string(n));
    live.timeline.show(n);
    Program forward;
    forward.timeline.set_follow(true);
    forward.run_to(n, events_up_to(events, n));
    expect_same(shown(live), shown(forward));
    EXPECT_NE(live.timeline.camera_shift(), 0.0);
  }
}

// The last step shows the whole run again, with the choice made after it;
// any earlier step is before it.
TEST(RunTimeline, TheLastStepShowsTheChoicesMadeAfterIt) {
  Program live;
  live.run_to(3000, {});
  live.recorded.choose(event("vyo=5"));  // before step 3001
  const Shown whole = shown(live);
  live.timeline.show(2990);
  EXPECT_EQ(live.recorded.events().size(), 0u);
  live.timeline.show(3000);
  expect_same(shown(live), whole);
  EXPECT_EQ(live.recorded.events().size(), 1u);
}

// A step or a choice made from an earlier step: the later steps and choices
// go, the record is what remains, and the run goes on as a run that never
// had them.
TEST(RunTimeline, RunningOnDiscardsTheLaterStepsAndChoices) {
  struct Case {
    const char* name;
    std::uint64_t from;
    std::vector<const char*> then;  // choices made at `from`, then 500 steps
    std::vector<const char*> kept;
  };
  const Case cases[] = {
      {"steps only", 7000, {}, {"@1800:vthetao=5", "@6000:keep-modified",
                                "@6000:vxo=6"}},
      {"a choice", 4000, {"radius=2"}, {"@1800:vthetao=5", "@4001:radius=2"}},
      {"just before a choice's step", 5999, {},
       {"@1800:vthetao=5"}},
      {"the start", 0, {"speed=6"}, {"@1:speed=6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Program live;
    live.run_to(12000, long_run_events);
    live.timeline.show(c.from);
    for (const char* text : c.then) live.recorded.choose(event(text));
    live.run_to(c.from + 500, {});

    RunRecord expected{c.from + 500, {}};
    for (const char* text : c.kept) expected.events.push_back(event(text));
    EXPECT_EQ(link_fragment(live.recorded.record()), link_fragment(expected));
    EXPECT_EQ(trace_csv(trace_options(live.recorded.record())),
              trace_csv(trace_options(expected)));
    EXPECT_EQ(live.timeline.last_step(), c.from + 500);
    EXPECT_EQ(link_fragment({live.timeline.last_step(), live.timeline.events()}),
              link_fragment(expected));

    // Later states come from the run that remains.
    Program forward;
    forward.run_to(c.from + 500, expected.events);
    for (std::uint64_t n : {c.from + 500, c.from + 250, c.from / 2}) {
      live.timeline.show(n);
      forward.timeline.show(n);
      expect_same(shown(live), shown(forward));
    }
  }
}

// The states cached on the way: every launch and take-off, and every
// checkpoint_interval-th step; a fresh start forgets them.
// The run's CSV written in parts, each from a state that the timeline
// cached and each part crossed as its bytes, is the CSV of the whole run:
// with choices, keep modes and speed changes, at the last step, at an
// earlier step shown, and after running on from there with a new choice.
TEST(RunTimeline, TheCsvInPartsIsTheWholeRunsCsv) {
  Program live;
  live.run_to(14000, long_run_events);
  struct Case {
    const char* name;
    void (*move)(Program&);
  };
  const Case cases[] = {
      {"the whole run", [](Program&) {}},
      {"an earlier step shown", [](Program& p) { p.timeline.show(6000); }},
      {"run on from there",
       [](Program& p) {
         p.recorded.choose(event("speed=6"));
         p.run_to(11500, {});
       }},
      {"a step just after a choice", [](Program& p) { p.timeline.show(6001); }},
  };
  for (const Case& c : cases) {
    c.move(live);
    for (bool derived : {false, true}) {
      TraceOptions options = trace_options(live.recorded.record());
      options.derived = derived;
      const std::string whole = trace_csv(options);
      for (std::size_t count : {1u, 2u, 4u, 8u, 64u}) {
        SCOPED_TRACE(std::string(c.name) + (derived ? ", derived, " : ", ") +
                     std::to_string(count) + " parts");
        const std::vector<CsvPart> parts =
            csv_parts(live.timeline, live.recorded.record(), derived, count);
        // A part at least every checkpoint_interval steps.
        EXPECT_LE(parts.size(), count);
        if (options.steps / count >= RunTimeline::checkpoint_interval) {
          EXPECT_EQ(parts.size(), count);
        }
        std::string joined;
        StringTraceSink sink(joined);
        for (const CsvPart& part : parts) {
          const std::optional<CsvPart> crossed =
              read_csv_part(csv_part_bytes(part));
          ASSERT_TRUE(crossed.has_value());
          EXPECT_TRUE(write_csv_part(*crossed, sink));
        }
        EXPECT_EQ(joined, whole);
        // The same parts for a spreadsheet.
        SpreadsheetOptions spreadsheet;
        spreadsheet.marks = decimal_comma_marks;
        spreadsheet.labels = trace_csv_columns(derived);
        std::string sheet;
        StringTraceSink sheet_sink(sheet);
        for (const CsvPart& part : parts) {
          const std::unique_ptr<TraceSink> rows = make_spreadsheet_sink(
              spreadsheet, part.options, part.header, sheet_sink);
          ASSERT_NE(rows, nullptr);
          EXPECT_TRUE(write_csv_part(part, *rows));
        }
        EXPECT_EQ(sheet, spreadsheet_csv(options, spreadsheet));
      }
    }
  }
  EXPECT_FALSE(read_csv_part("short").has_value());
  std::string bytes = csv_part_bytes(
      csv_parts(live.timeline, live.recorded.record(), false, 2).back());
  bytes.pop_back();
  EXPECT_FALSE(read_csv_part(bytes).has_value());
}

TEST(RunTimeline, CachesEveryLaunchAndTakeOff) {
  Program live;
  live.run_to(2 * 2347 + 10, {});
  // Start-up, two take-offs, four interval steps.
  EXPECT_EQ(live.timeline.cached_states(), 7u);
  live.recorded.replay({100, {event("@50:vyo=3")}});
  EXPECT_EQ(live.timeline.cached_states(), 2u);
  EXPECT_EQ(live.timeline.last_step(), 100u);
}

// What a long run keeps is bounded by its length: a state for each launch
// and every checkpoint_interval-th step, and those of its latest
// take-offs, also once it has run on from an earlier step; a step just
// after an early take-off, whose state has gone, is still the step a
// forward run reaches.
TEST(RunTimeline, ALongRunKeepsTheIntervalsAndItsLatestTakeOffs) {
  struct Case {
    const char* name;
    std::vector<TraceEvent> events;
  };
  const Case cases[] = {
      {"the reference ball", {}},
      {"the fastest speed", {event("@1:speed=7")}},
      {"the fastest speed, pinned and relaunched",
       {event("@1:speed=7"), event("@30000:vthetao=6")}},
  };
  const std::uint64_t last = 100000;
  const auto states = [](std::size_t launches, std::uint64_t steps) {
    return 1 + launches + steps / RunTimeline::checkpoint_interval +
           RunTimeline::kept_take_offs;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Program live;
    live.timeline.set_follow(true);
    live.run_to(last / 4, c.events);
    live.ghost.pin(live.timeline.pin());
    live.run_to(last, c.events);
    ASSERT_GT(live.run.take_offs().size(), 2 * RunTimeline::kept_take_offs);
    EXPECT_EQ(live.timeline.cached_states(), states(c.events.size(), last));

    Program forward;
    forward.timeline.set_follow(true);
    while (forward.run.take_offs().back().bounce < 3) {
      forward.run_to(forward.run.steps() + 1, c.events);
    }
    const std::uint64_t n = forward.run.steps() + 3;
    forward.run_to(n, c.events);
    live.timeline.show(n);
    expect_same(shown(live), shown(forward));

    // Running on from an earlier step: the later states go, and the new
    // take-offs' come.
    live.timeline.show(last / 2);
    live.run_to(last, {});
    EXPECT_EQ(live.timeline.cached_states(),
              states(events_up_to(c.events, last / 2).size(), last));
  }
}

// The ghost's place k steps after a relaunch is the pinned run's k steps
// after its own launch, as the trace tool gives it.
TEST(GhostRun, ReplaysThePinnedRunFromItsLaunch) {
  struct Case {
    const char* name;
    std::vector<const char*> pinned_events;
    std::uint64_t pinned_steps;
    const char* choice;  // the live run's relaunch
  };
  const Case cases[] = {
      {"the reference ball against half the spin", {}, 500, "vthetao=3"},
      {"a choice pinned against the reference",
       {"@300:vthetao=3"}, 4000, "keep-original"},
      {"kept data pinned", {"@10:keep-modified", "@10:vyo=5", "@200:mass=6"},
       900, "nu=2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TraceEvent> pinned_events;
    for (const char* text : c.pinned_events) {
      pinned_events.push_back(event(text));
    }
    Program live;
    live.run_to(c.pinned_steps, pinned_events);
    live.ghost.pin(live.timeline.pin());
    EXPECT_FALSE(live.ghost.state().shown);
    const std::uint64_t launch =
        pinned_events.empty() ? 0 : pinned_events.back().step - 1;
    EXPECT_EQ(live.ghost.pinned_run().launch_steps, launch);

    live.run_to(c.pinned_steps + 77, {});
    live.recorded.choose(event(c.choice));
    const std::uint64_t relaunch = live.run.steps();
    for (std::uint64_t k : {0, 1, 2, 100, 2331, 2332, 2333, 2340, 2348, 3000}) {
      SCOPED_TRACE("k " + std::to_string(k));
      live.run_to(relaunch + k, {});
      TraceReplay row(pinned_events);
      row.run_to(launch + k);
      // At its launch, the pinned run's last choice is made.
      for (const TraceEvent& e : pinned_events) {
        if (k == 0 && e.step == launch + 1) {
          apply_trace_event(row.animation(), e);
        }
      }
      ASSERT_TRUE(live.ghost.state().shown);
      EXPECT_EQ(live.ghost.state().steps, k);
      EXPECT_EQ(state_text(live.ghost.state().animation),
                state_text(row.animation()));
    }
  }
}

// With another time step, the two are aligned by the time since each
// relaunch: the ghost's never ahead, never more than a flight step behind
// in flight, and its contact shown one step at a time.
TEST(GhostRun, AnotherSpeedIsAlignedByTime) {
  for (const char* choice : {"speed=6", "speed=2"}) {
    SCOPED_TRACE(choice);
    Program live;
    live.run_to(100, {});
    live.ghost.pin(live.timeline.pin());
    live.recorded.choose(event(choice));
    ASSERT_TRUE(live.ghost.state().by_time);
    int contact_steps = 0;
    bool was_in_contact = false;
    for (int i = 0; i < 12000; ++i) {
      const GhostRun::State before = live.ghost.state();
      live.step();
      const GhostRun::State& g = live.ghost.state();
      const bool in_contact =
          before.animation.model.ball_phase == contact_phase;
      if (in_contact) {
        EXPECT_EQ(g.steps, before.steps + 1);
        ++contact_steps;
      }
      EXPECT_LE(g.time, g.live_time + 1e-12);
      if (!in_contact && !was_in_contact &&
          g.animation.model.ball_phase == flight_phase) {
        EXPECT_GT(g.time + 1.0001 * g.animation.model.flight_dt, g.live_time);
      }
      was_in_contact = in_contact;
    }
    EXPECT_GE(contact_steps, 15);
  }
}

// The ghost goes back with the run, and a pin made later is kept.
TEST(GhostRun, GoesBackWithTheRun) {
  Program live;
  live.run_to(300, {});
  live.ghost.pin(live.timeline.pin());
  live.recorded.choose(event("vthetao=3"));
  live.run_to(8000, {});
  const GhostRun::State at_8000 = live.ghost.state();
  live.timeline.show(5000);
  Program forward;
  forward.run_to(300, {});
  forward.ghost.pin(forward.timeline.pin());
  forward.recorded.choose(event("vthetao=3"));
  forward.run_to(5000, {});
  EXPECT_EQ(state_text(live.ghost.state().animation),
            state_text(forward.ghost.state().animation));
  EXPECT_EQ(live.ghost.state().steps, forward.ghost.state().steps);
  live.timeline.show(8000);
  EXPECT_EQ(state_text(live.ghost.state().animation),
            state_text(at_8000.animation));

  // Before the relaunch there was no ghost; a new pin replaces the old one.
  live.timeline.show(200);
  EXPECT_FALSE(live.ghost.state().shown);
  live.ghost.pin(live.timeline.pin());
  live.timeline.show(6000);
  EXPECT_FALSE(live.ghost.state().shown);
  EXPECT_TRUE(live.ghost.pinned());
  live.recorded.choose(event("vthetao=5"));
  EXPECT_TRUE(live.ghost.state().shown);
}

}  // namespace
