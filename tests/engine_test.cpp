// The lesson's engine as the page drives it: a link's replay against the
// trace tool's rows, the trail through steps, relaunches and steps shown
// again, the pinned run's ghost, what a frame of the page holds (the follow
// camera, the ghost, the overlay), what a fresh start keeps, the options,
// and the handle.
#include "lesson/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "tests/trace_fixture.h"
#include "trace/csv.h"
#include "trace/replay.h"

namespace {

using trace_testing::csv_row;
using trace_testing::csv_rows;

RunRecord link_of(std::uint64_t steps, const std::vector<const char*>& events) {
  RunRecord record;
  record.steps = steps;
  for (const char* text : events) {
    TraceEvent e;
    EXPECT_TRUE(parse_trace_event(text, e)) << text;
    record.events.push_back(e);
  }
  return record;
}

// The record's choices up to step n, those after its last step too when n
// is its last step.
RunRecord cut_at(const RunRecord& record, std::uint64_t n) {
  RunRecord cut;
  cut.steps = n;
  for (const TraceEvent& e : record.events) {
    if (e.step <= n || n == record.steps) cut.events.push_back(e);
  }
  return cut;
}

void choose(LessonEngine& engine, const char* text) {
  TraceEvent event;
  ASSERT_TRUE(parse_trace_event(text, event)) << text;
  engine.choose(event);
}

std::vector<std::string> rows_of(const RunRecord& record) {
  return csv_rows(trace_csv(trace_options(record)));
}

bool same_pose(const BallPose& a, const BallPose& b) {
  return std::memcmp(a.centre, b.centre, sizeof a.centre) == 0 &&
         a.angle == b.angle && a.radius == b.radius;
}

// The trace library's own replay of `record`, to step n.
Animation traced(const RunRecord& record, std::uint64_t n) {
  TraceReplay replay(trace_options(record).events);
  replay.run_to(n);
  return replay.animation();
}

// A link opened through the engine stands where the tool's row of its last
// step says, its last frame shows the tool's poses of its last steps, and
// a step after it is the tool's row of a run one step longer.
TEST(EngineLink, ReplayIsTheToolsRunAtEveryStep) {
  struct Case {
    const char* name;
    std::uint64_t steps;
    std::vector<const char*> events;
  };
  // At the fastest speed a flight takes 233 steps: two bounces in 520.
  const Case cases[] = {
      {"fastest", 520, {"@1:speed=7"}},
      {"several choices on one step mid-run",
       520,
       {"@1:speed=7", "@240:keep-modified", "@240:vyo=5", "@240:radius=6",
        "@400:keep-original", "@400:speed=6"}},
      {"out of order", 500, {"@200:gravity=6", "@1:speed=7", "@200:nu=1"}},
      {"choices after the last step",
       400,
       {"@1:speed=7", "@100:mass=2", "@401:vyo=3", "@401:keep-modified"}},
  };
  LessonEngine engine;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunRecord full = link_of(c.steps, c.events);
    const std::vector<std::string> rows = rows_of(full);
    ASSERT_EQ(rows.size(), c.steps + 1);
    for (std::uint64_t n = 0; n <= c.steps; ++n) {
      const RunRecord cut = cut_at(full, n);
      const LinkReplay replay = engine.open_link(cut);
      ASSERT_EQ(engine.run().steps(), n);
      const Animation after_choices = engine.animation();
      if (n > 0 && !replay.choices_after) {  // rows[0]: the header
        ASSERT_EQ(csv_row(n, after_choices.model), rows[n]) << "step " << n;
      }
      const int k = replay.last_frame_steps;
      const Animation before_last = traced(cut, n == 0 ? 0 : n - 1);
      const Animation last = traced(cut, n);
      const Frame expected = frame_of_steps(k, before_last.model, last.model);
      ASSERT_TRUE(same_pose(replay.last_frame.passes[1], expected.passes[1]))
          << "step " << n;
      ASSERT_TRUE(same_pose(replay.last_frame.passes[0], expected.passes[0]))
          << "step " << n;
      ASSERT_EQ(engine.record().events.size(), cut.events.size());
    }
    RunRecord longer = full;
    ++longer.steps;
    engine.open_link(full);
    engine.steps(1);
    EXPECT_EQ(csv_row(longer.steps, engine.animation().model),
              rows_of(longer).back());
    // The link's choices by step, as a link is read.
    RunRecord by_step;
    ASSERT_EQ(read_link(link_fragment(longer), by_step), "");
    EXPECT_EQ(link_fragment(engine.record()), link_fragment(by_step));
  }
}

// The last frame: the last two steps, but one when a choice came just
// before the last step (the ball whole at its launch), or when the run is
// one step long; none for a run of no step. Choices after the last step
// leave the ball where it was.
TEST(EngineLink, TheLastFrameShowsTheStepsThatThePageDrew) {
  struct Case {
    std::uint64_t steps;
    std::vector<const char*> events;
    int last_frame_steps;
    bool choices_after;
  };
  const Case cases[] = {
      {0, {}, 0, false},
      {0, {"@1:vyo=5"}, 0, true},
      {1, {}, 1, false},
      {1, {"@1:vyo=5"}, 1, false},
      {2, {}, 2, false},
      {2, {"@2:vyo=5"}, 1, false},
      {300, {"@1:speed=7", "@299:vyo=5"}, 2, false},
      {300, {"@1:speed=7", "@300:vyo=5"}, 1, false},
      {300, {"@300:vyo=5", "@301:mass=2"}, 1, true},
      {300, {"@1:speed=7", "@301:mass=2"}, 2, true},
  };
  LessonEngine engine;
  for (const Case& c : cases) {
    const RunRecord link = link_of(c.steps, c.events);
    SCOPED_TRACE(link_fragment(link));
    const LinkReplay replay = engine.open_link(link);
    EXPECT_EQ(replay.last_frame_steps, c.last_frame_steps);
    EXPECT_EQ(replay.choices_after, c.choices_after);
    EXPECT_EQ(engine.frames(), 1);
    EXPECT_EQ(link_fragment(engine.record()), link_fragment(link));
    if (c.choices_after) {
      // The pose of the last step, not of the launch that follows.
      const Animation last = traced(link, c.steps);
      EXPECT_TRUE(
          same_pose(replay.last_frame.passes[1], ball_pose(last.model)));
      EXPECT_NE(engine.animation().model.relaunch_pending, 0);
    }
  }
}

// What the charts take: the figures of every stride-th step, each after
// the take-offs up to the last choice before it, and the last frame's;
// the real ball's position where it runs beside.
TEST(EngineLink, TheChartsTakeEveryStrideThStepAndTheLastFramesFigures) {
  struct Case {
    std::uint64_t steps;
    std::vector<const char*> events;
    std::uint64_t stride;
  };
  const Case cases[] = {
      {1500, {}, 1},
      {1501, {}, 2},
      {4694, {"@2000:vthetao=1"}, 4},
      {520, {"@1:speed=7", "@240:vyo=5"}, 1},
      {2600, {"@101:real=steel/0.40", "@101:keep-original"}, 2},
      {5000,
       {"@1:real=glass", "@1:keep-original", "@3000:real=off", "@3000:vyo=5"},
       4},
  };
  LessonEngine engine;
  for (const Case& c : cases) {
    const RunRecord link = link_of(c.steps, c.events);
    SCOPED_TRACE(link_fragment(link));
    const std::vector<std::string> rows = rows_of(link);
    const LinkReplay replay = engine.open_link(link);
    const std::vector<TakeOff>& take_offs = engine.run().take_offs();
    const std::uint64_t up_to =
        c.steps - static_cast<std::uint64_t>(replay.last_frame_steps);
    ASSERT_EQ(replay.samples.size(), up_to / c.stride + 1);
    for (std::size_t i = 0; i < replay.samples.size(); ++i) {
      const ChartSample& s = replay.samples[i];
      const bool last = i + 1 == replay.samples.size();
      ASSERT_EQ(s.step, last ? c.steps : (i + 1) * c.stride);
      // The figures of that step: the tool's row's clock and position.
      char fields[96];
      std::snprintf(fields, sizeof fields, ",%.9g,%.9g,%.9g,",
                    s.figures.sim_clock, s.ball_x, s.ball_y);
      ASSERT_NE(rows[s.step].find(fields), std::string::npos)
          << rows[s.step] << " " << fields;
      // The real ball's x and y (its lowest point's height), after the
      // row's 11 columns and the real ball's phase and clock; empty where
      // it does not run.
      std::vector<std::string> cells;
      std::stringstream row(rows[s.step]);
      for (std::string cell; std::getline(row, cell, ',');) {
        cells.push_back(cell);
      }
      if (s.real) {
        ASSERT_GT(cells.size(), 14u) << rows[s.step];
        std::snprintf(fields, sizeof fields, "%.9g,%.9g", s.real->x,
                      s.real->height);
        EXPECT_EQ(cells[13] + "," + cells[14], fields) << rows[s.step];
      } else {
        EXPECT_TRUE(cells.size() <= 13 || cells[13].empty()) << rows[s.step];
      }
      // The take-offs before it: those up to the launch of the last choice
      // made before it, start-up's launch alone before the first choice;
      // the last frame's take all.
      std::uint64_t launch_step = 0;
      for (const TraceEvent& e : link.events) {
        if (e.step <= s.step) launch_step = e.step;
      }
      if (last) {
        EXPECT_EQ(s.take_offs, take_offs.size());
      } else if (launch_step == 0) {
        ASSERT_EQ(s.take_offs, 1u);
        EXPECT_EQ(take_offs[0].bounce, 0);
        EXPECT_EQ(take_offs[0].sim_clock, 0);
      } else {
        ASSERT_GE(s.take_offs, 1u);
        const TakeOff& handed = take_offs[s.take_offs - 1];
        EXPECT_EQ(handed.bounce, 0);
        const Animation launch = traced(link, launch_step - 1);
        EXPECT_EQ(handed.sim_clock,
                  static_cast<double>(launch.model.sim_clock));
      }
    }
  }
}

// The trail: the ball's path since the last relaunch, from the pose that
// the relaunch left, a point for each step; a paced frame adds the poses
// that it draws, its last two steps.
TEST(EngineTrail, StartsAgainAtEachLaunch) {
  struct Case {
    const char* name;
    void (*act)(LessonEngine&);
  };
  const Case cases[] = {
      {"a menu choice",
       [](LessonEngine& e) { e.choose(first_param_menu + 1, 5); }},
      {"a relaunch", [](LessonEngine& e) { e.relaunch(); }},
      {"a choice as an event",
       [](LessonEngine& e) {
         TraceEvent event;
         ASSERT_TRUE(parse_trace_event("vxo=6", event));
         e.choose(event);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LessonEngine engine;
    EXPECT_EQ(engine.trail().size(), 0u);
    engine.steps(400);
    EXPECT_GT(engine.trail().size(), 100u);
    c.act(engine);
    const std::vector<double> start = engine.trail().points();
    const BallPose pose = ball_pose(engine.animation().model);
    ASSERT_EQ(start.size(), 2u);
    EXPECT_EQ(start[0], static_cast<double>(pose.centre[0]));
    EXPECT_EQ(start[1], static_cast<double>(pose.centre[1]));

    // Steps from there add to it; the last point is the pose now, within
    // the trail's spacing.
    engine.steps(50);
    const std::vector<double>& p = engine.trail().points();
    ASSERT_GT(p.size(), 2u);
    EXPECT_EQ(p[0], start[0]);
    const BallPose now = ball_pose(engine.animation().model);
    EXPECT_LT(std::hypot(p[p.size() - 2] - static_cast<double>(now.centre[0]),
                         p[p.size() - 1] - static_cast<double>(now.centre[1])),
              Trail::min_spacing);
  }

  // Fifty steps a frame: the trail of one frame takes the launch and the
  // two poses drawn, of steps 49 and 50.
  LessonEngine paced;
  LessonEngine stepped;
  paced.relaunch();
  stepped.relaunch();
  Trail drawn;
  drawn.add(ball_pose(stepped.animation().model));
  stepped.steps(49);
  drawn.add(ball_pose(stepped.animation().model));
  stepped.steps(1);
  drawn.add(ball_pose(stepped.animation().model));
  paced.set_rate(50, 1);
  paced.paced_frame(0);
  ASSERT_EQ(paced.run().steps(), 50u);
  EXPECT_EQ(paced.trail().points(), drawn.points());
  EXPECT_GT(stepped.trail().size(), drawn.size());
}

// A step shown again: the trail is the one that the step's link draws, the
// path from the launch in force, however the timeline got there and
// however long the path (thinned past Trail::max_points); steps taken from
// there grow it as the run's steps grow the link's.
TEST(EngineTrail, AtAStepShownAgainIsTheStepsLinks) {
  struct Case {
    const char* name;
    std::uint64_t steps;
    std::vector<const char*> events;
    std::vector<std::uint64_t> shown;  // in turn; the run goes on from the last
  };
  const Case cases[] = {
      {"a long flight, its trail thinned", 40000, {}, {30000, 12000, 39999}},
      {"back past a choice and forward to it",
       3000,
       {"@1000:vyo=5", "@2000:radius=6"},
       {2500, 1500, 999, 1000, 1001}},
      {"several choices on one step",
       3000,
       {"@1:speed=7", "@700:keep-modified", "@700:vxo=6", "@700:mass=2"},
       {2000, 699, 700, 2999}},
      {"the last step, with choices after it",
       3000,
       {"@1000:vyo=5", "@3001:vthetao=1"},
       {1200, 3000}},
  };
  constexpr std::uint64_t run_on = 600;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunRecord full = link_of(c.steps, c.events);
    LessonEngine live;
    live.open_link(full);
    LessonEngine opened;
    for (const std::uint64_t n : c.shown) {
      SCOPED_TRACE(n);
      live.show_step(n);
      opened.open_link(cut_at(full, n));
      ASSERT_GT(opened.trail().size(), 0u);
      EXPECT_EQ(live.trail().points(), opened.trail().points());
    }
    RunRecord longer = live.record();
    longer.steps += run_on;
    live.steps(run_on);
    opened.open_link(longer);
    EXPECT_EQ(live.trail().points(), opened.trail().points());
  }
}

// A link's run leaves the trail that the same run taken step by step
// leaves, point for point: with no choice, with choices before its last
// steps and one after them, and past the points that the trail thins.
TEST(EngineTrail, ALinksRunLeavesTheTrailOfTheSameRunByHand) {
  struct Case {
    std::uint64_t steps;
    std::vector<const char*> events;
  };
  const Case cases[] = {
      {3000, {}},
      {3000, {"@1:speed=7", "@1200:vyo=5", "@2999:vthetao=1"}},
      {2500, {"@700:vxo=6", "@2501:radius=6"}},
      {60000, {"@1:speed=7", "@5000:vthetao=1"}},
  };
  for (const Case& c : cases) {
    const RunRecord link = link_of(c.steps, c.events);
    SCOPED_TRACE(link_fragment(link));
    LessonEngine replayed;
    replayed.open_link(link);
    LessonEngine by_hand;
    TraceSchedule schedule(link.events);
    schedule.run_to(c.steps, [&](const TraceEvent& e) { by_hand.choose(e); },
                    [&](std::uint64_t) {
                      by_hand.steps(1);
                      return true;
                    });
    schedule.apply_after_last_step([&](const TraceEvent& e) { by_hand.choose(e); });
    ASSERT_EQ(by_hand.run().steps(), replayed.run().steps());
    EXPECT_EQ(replayed.trail().points(), by_hand.trail().points());
  }
}

// A pinned link's run: after each relaunch the ghost starts again at the
// pinned run's last launch and goes on as the tool's rows of that run.
TEST(EngineGhost, StartsAgainAtEachRelaunchAsThePinnedRunsRows) {
  const RunRecord link = link_of(900, {"@1:speed=7", "@300:vyo=5"});
  const std::uint64_t launch_steps = 299;
  const std::uint64_t ghost_steps = 400;
  RunRecord longer = link;
  longer.steps = launch_steps + ghost_steps;
  const std::vector<std::string> rows = rows_of(longer);

  LessonEngine engine;
  engine.open_link(link);
  engine.pin();
  EXPECT_FALSE(engine.ghost().state().shown);
  EXPECT_EQ(engine.ghost().pinned_run().launch_steps, launch_steps);
  EXPECT_EQ(link_fragment(engine.ghost().pinned_run().record),
            link_fragment(link));
  for (const int relaunch : {1, 2}) {
    SCOPED_TRACE(relaunch);
    engine.relaunch();
    for (std::uint64_t k = 0; k <= ghost_steps; ++k) {
      const GhostRun::State& g = engine.ghost().state();
      ASSERT_TRUE(g.shown);
      ASSERT_EQ(g.steps, k);
      // Its launch, the choice made, is the row of no step; each step of
      // the ghost is the pinned run's row.
      if (k > 0) {
        ASSERT_EQ(csv_row(launch_steps + k, g.animation.model),
                  rows[launch_steps + k])
            << "ghost step " << k;
      }
      engine.steps(1);
    }
  }
  engine.unpin();
  engine.relaunch();
  EXPECT_FALSE(engine.ghost().state().shown);
}

// The fields of a tool's row, as the floats that it printed ("%.9g" names
// one float exactly).
std::vector<float> row_floats(const std::string& row) {
  std::vector<float> fields;
  for (std::size_t at = 0; at <= row.size();) {
    const std::size_t comma = std::min(row.find(',', at), row.size());
    fields.push_back(std::strtof(row.substr(at, comma - at).c_str(), nullptr));
    at = comma + 1;
  }
  return fields;
}

// At the start-up speed a flight step moves the ball by less than a pixel
// of the page, and a contact step by far less: the ghost's pose k steps
// after each relaunch is the pinned run's row k steps after its launch,
// float for float, through a flight, a contact and the take-off.
TEST(EngineGhost, PoseIsThePinnedRunsRowExactlyAtTheSameSpeed) {
  struct Case {
    const char* name;
    std::uint64_t pinned_steps;
    std::vector<const char*> pinned_events;
    std::uint64_t launch_steps;  // of the pinned run
    const char* relaunch;        // the live run's choice
    std::vector<std::uint64_t> ks;
  };
  // The reference ball's contact: steps 2331 to 2346, take-off at 2347;
  // with the tripled vxo and the larger ball launched at step 29, rows
  // 2360 to 2375, take-off at 2376.
  const Case cases[] = {
      {"the reference ball, against half its spin",
       400,
       {},
       0,
       "vthetao=1",
       {1, 2, 150, 2330, 2331, 2333, 2339, 2346, 2347, 2348, 2600}},
      {"a tripled vxo with a larger ball, against the reference",
       200,
       {"@30:vxo=7", "@30:keep-modified", "@30:radius=6"},
       29,
       "keep-original",
       {1, 5, 1000, 2330, 2331, 2338, 2346, 2347, 2348, 2400}},
  };
  // Columns of a row.
  constexpr int phase = 1, ball_x = 3, ball_y = 4, ball_angle = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunRecord link = link_of(c.pinned_steps, c.pinned_events);
    RunRecord longer = link;
    longer.steps = c.launch_steps + c.ks.back();
    const std::vector<std::string> rows = rows_of(longer);

    LessonEngine engine;
    engine.open_link(link);
    engine.pin();
    ASSERT_EQ(engine.ghost().pinned_run().launch_steps, c.launch_steps);
    TraceEvent choice;
    ASSERT_TRUE(parse_trace_event(c.relaunch, choice));
    engine.choose(choice);
    for (const int relaunch : {1, 2}) {
      SCOPED_TRACE(relaunch);
      if (relaunch == 2) engine.relaunch();
      std::uint64_t k = 0;
      for (const std::uint64_t at : c.ks) {
        engine.steps(at - k);
        k = at;
        const std::vector<float> row = row_floats(rows[c.launch_steps + k]);
        const ModelState& g = engine.ghost().state().animation.model;
        SCOPED_TRACE(rows[c.launch_steps + k]);
        ASSERT_EQ(g.ball_phase, static_cast<int>(row[phase])) << "k " << k;
        EXPECT_EQ(g.ball_x, row[ball_x]) << "k " << k;
        EXPECT_EQ(g.ball_y, row[ball_y]) << "k " << k;
        EXPECT_EQ(g.ball_angle, row[ball_angle]) << "k " << k;
      }
    }
  }
}

// A choice leaves the figures of the pose shown, its row of the tool's CSV
// with the derived columns, until the next step launches the ball: after a
// choice while paused, and at a step shown again of a run with later
// choices.
TEST(EngineFigures, AreThoseOfTheRowShownUntilTheNextStep) {
  const RunRecord run = link_of(3000, {"@1000:vxo=7", "@2401:vyo=3"});
  TraceOptions options = trace_options(run);
  options.derived = true;
  const std::vector<std::string> rows = csv_rows(trace_csv(options));
  const auto fields = [](const std::string& row) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at <= row.size();) {
      const std::size_t comma = std::min(row.find(',', at), row.size());
      out.push_back(row.substr(at, comma - at));
      at = comma + 1;
    }
    return out;
  };
  const auto nine = [](double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return std::string(text);
  };
  // The clock, x, vx, vy, omega and the bounces, as the row prints them.
  const auto expect_row = [&](const LessonEngine& e, std::uint64_t n) {
    SCOPED_TRACE("step " + std::to_string(n));
    const std::vector<std::string> row = fields(rows[n]);
    const Readouts& r = e.run().readouts();
    EXPECT_EQ(nine(r.sim_clock), row[2]);
    EXPECT_EQ(nine(e.animation().model.ball_x), row[3]);
    EXPECT_EQ(nine(r.vx), row[11]);
    EXPECT_EQ(nine(r.vy), row[12]);
    EXPECT_EQ(nine(r.omega), row[13]);
    EXPECT_EQ(std::to_string(e.run().bounces_shown()), row[21]);
  };
  LessonEngine engine;
  engine.open_link(cut_at(run, 2400));
  const std::size_t take_offs = engine.run().take_offs().size();
  expect_row(engine, 2400);
  choose(engine, "keep-modified");
  choose(engine, "vyo=3");
  expect_row(engine, 2400);
  EXPECT_EQ(engine.run().take_offs_shown(), take_offs);
  EXPECT_EQ(engine.run().readouts().keep_mode, 0);
  ASSERT_EQ(engine.run().take_offs().size(), take_offs + 2);
  // The next step: the launch, its row the next.
  engine.steps(1);
  EXPECT_EQ(engine.run().readouts().vy,
            static_cast<double>(engine.animation().model.current_params.vyo));
  EXPECT_EQ(engine.run().take_offs_shown(), take_offs + 2);
  EXPECT_EQ(engine.run().readouts().keep_mode, 1);
  EXPECT_EQ(engine.run().bounces_shown(), 0);

  LessonEngine shown;
  shown.open_link(run);
  for (const std::uint64_t n : {2400u, 999u, 2401u, 1000u, 3000u}) {
    shown.show_step(n);
    expect_row(shown, n);
  }
}

// What is drawn over the pose shown describes it too: a choice made in the
// middle of a contact leaves the magnified contact and the arrows of that
// step, until the next step launches the ball.
TEST(EngineFigures, TheOverlayOfAContactStepStaysAfterAChoice) {
  LessonEngine engine;
  engine.open_link(link_of(2338, {}));  // the reference ball's contact
  engine.set_overlay({true, true, false, false});
  const Overlay before = engine.overlay(750, 750, 0, 0);
  ASSERT_TRUE(before.inset.shown);
  choose(engine, "speed=5");
  const Overlay after = engine.overlay(750, 750, 0, 0);
  EXPECT_TRUE(after.inset.shown);
  EXPECT_EQ(after.inset.stretch, before.inset.stretch);
  EXPECT_EQ(after.inset.compression, before.inset.compression);
  EXPECT_EQ(after.inset.slide, before.inset.slide);
  EXPECT_EQ(after.vectors.spin_turn, before.vectors.spin_turn);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(after.vectors.velocity_tip[i], before.vectors.velocity_tip[i]);
  }
  engine.steps(1);
  EXPECT_FALSE(engine.overlay(750, 750, 0, 0).inset.shown);
}

// The real ball beside: its choice an event of the run that relaunches
// nothing and sets it off at the next launch, which Relaunch then makes
// with the last choice that launched the ball; its state the same bits at
// a step reached by running, by the timeline from either side, and by a
// link; the CSV of the record the tool's, its columns filled from that
// launch; a frame draws it while it runs.
TEST(EngineReal, AChoiceOfTheRunSetOffAtTheNextLaunch) {
  const auto real_bits = [](const LessonEngine& e) {
    const RealView v = e.run().real().view();
    return std::vector<double>{v.x,
                               v.height,
                               v.angle,
                               v.vx,
                               v.vy,
                               v.omega,
                               v.normal_force,
                               v.tangential_force,
                               e.run().real().slid()};
  };
  LessonEngine engine;
  engine.steps(99);
  choose(engine, "real=steel/0.20");
  EXPECT_FALSE(engine.run().real().running());
  EXPECT_FALSE(engine.framed(engine.next_frame(1), 800, 600).real);
  engine.steps(2259);
  choose(engine, "vyo=5");
  ASSERT_TRUE(engine.run().real().running());
  engine.steps(20);
  std::vector<std::vector<double>> seen;
  for (int i = 0; i < 321; ++i) {
    engine.steps(1);
    seen.push_back(real_bits(engine));
  }
  const RunRecord record = engine.record();
  EXPECT_EQ(record.steps, 2700u);
  EXPECT_EQ(link_fragment(record),
            "steps=2700&events=@100:real=steel/0.20,@2360:vyo=5");
  const EngineFrame frame = engine.framed(engine.next_frame(0), 800, 600);
  ASSERT_TRUE(frame.real);
  const RealBeside& real = engine.run().real();
  EXPECT_TRUE(same_pose(*frame.real,
                        real_ball_pose(real.view(), real.run().ball.radius)));

  // The tool's rows of the run (after its header), its real columns from
  // the launch on.
  const std::vector<std::string> rows = rows_of(record);
  EXPECT_NE(rows[2359].find(",,,,,,,,,,,"), std::string::npos);
  EXPECT_EQ(rows[2360].find(",,,,,,,,,,,"), std::string::npos);

  for (std::uint64_t step : {2500u, 2381u, 2400u, 2700u}) {
    engine.show_step(step);
    EXPECT_EQ(real_bits(engine), seen[step - 2380]) << step;
  }
  LessonEngine opened;
  opened.open_link(record);
  EXPECT_EQ(real_bits(opened), seen.back());

  EXPECT_EQ(format_trace_event(engine.relaunch()), "@2701:vyo=5");
  choose(engine, "real=off");
  engine.pin();
  EXPECT_EQ(engine.ghost().pinned_run().launch_steps, 2700u);
  EXPECT_TRUE(engine.run().real().running());
  EXPECT_EQ(format_trace_event(engine.relaunch()), "@2701:vyo=5");
  EXPECT_EQ(engine.record().events.size(), 5u);
  EXPECT_FALSE(engine.run().real().running());
}

// A fresh start keeps the settings record, the pace and the options of
// what is drawn, and nothing else.
TEST(EngineStart, KeepsThePaceAndTheDrawingOptionsOnly) {
  LessonEngine engine;
  EngineOptions options;
  options.follow = true;
  options.ghost_shown = false;
  options.overlay = {true, false, true, false};
  options.pause_at_bounce = true;
  options.rate_steps = 1;
  options.rate_frames = 5;
  options.running = false;
  engine.set_options(options);
  engine.paced_frame(0);  // steps: the first frame of the rate
  engine.paced_frame(0);  // the second: none
  engine.steps(100);
  engine.pin();
  ASSERT_EQ(engine.read_link("steps=10&lang=de"), "");
  engine.relaunch();
  choose(engine, "vxo=7");  // far enough along to be followed
  engine.steps(4000);
  engine.page_frame(FrameKind::steps, 0, 0, 750, 750);
  ASSERT_NE(engine.camera().along, 0);
  engine.hold();

  engine.start();
  const EngineOptions kept = engine.options();
  EXPECT_TRUE(kept.follow);
  EXPECT_FALSE(kept.ghost_shown);
  EXPECT_EQ(engine.timeline().camera_shift(), 0);
  EXPECT_EQ(engine.camera().rise, 0);
  EXPECT_FALSE(engine.held() || engine.running());
  EXPECT_TRUE(kept.overlay.inset && kept.overlay.trail);
  EXPECT_FALSE(kept.overlay.vectors || kept.overlay.scale);
  EXPECT_TRUE(kept.pause_at_bounce);
  EXPECT_EQ(kept.rate_steps, 1);
  EXPECT_EQ(kept.rate_frames, 5);
  EXPECT_FALSE(kept.real_time);
  EXPECT_EQ(engine.idle_toggle(), start_idle_toggle);
  EXPECT_EQ(engine.run().steps(), 0u);
  EXPECT_EQ(engine.record().events.size(), 0u);
  EXPECT_EQ(engine.frames(), 0);
  EXPECT_EQ(engine.trail().size(), 0u);
  EXPECT_FALSE(engine.ghost().pinned());
  EXPECT_EQ(engine.link().steps, 0u);
  EXPECT_EQ(engine.link_language(), "");
  // The pace goes on where it was in its rate: the third frame of five
  // takes no step.
  engine.paced_frame(0);
  EXPECT_EQ(engine.run().steps(), 0u);
  for (int frame = 4; frame <= 6; ++frame) engine.paced_frame(0);
  EXPECT_EQ(engine.run().steps(), 1u);

  // A link's replay is a fresh start too.
  engine.set_real_time(true);
  engine.open_link(link_of(10, {}));
  EXPECT_TRUE(engine.options().real_time);
  EXPECT_TRUE(engine.options().overlay.inset);
}

// One options call sets what differs, as its own setter does; what is in
// force is left as it is.
TEST(EngineOptionsTest, SetsWhatDiffers) {
  LessonEngine engine;
  engine.set_follow(true);
  choose(engine, "vxo=7");  // far enough along to be followed
  engine.steps(4000);
  engine.page_frame(FrameKind::steps, 0, 0, 750, 750);
  const double shift = engine.camera().along;
  ASSERT_NE(shift, 0);
  EngineOptions options = engine.options();
  options.real_time = true;
  engine.set_options(options);
  EXPECT_EQ(engine.timeline().camera_shift(), shift);  // follow left on
  EXPECT_TRUE(engine.options().real_time);
  options.follow = false;
  options.running = true;
  engine.set_options(options);
  EXPECT_EQ(engine.timeline().camera_shift(), 0);
  EXPECT_FALSE(engine.timeline().follow());
  EXPECT_EQ(engine.idle_toggle(), 1);
  options.running = false;
  engine.set_options(options);
  EXPECT_EQ(engine.idle_toggle(), 0);
  EXPECT_TRUE(engine.held());  // paused from the panel
}

// Every option reads back as it was set; running true runs on, not held.
TEST(EngineOptionsTest, ReadBackAsSet) {
  EngineOptions a;
  a.follow = true;
  a.overlay = {true, true, false, true};
  a.pause_at_bounce = true;
  a.rate_steps = 1;
  a.rate_frames = 20;
  a.ghost_shown = false;
  a.running = true;
  EngineOptions b;
  b.overlay = {false, false, true, false};
  b.real_time = true;
  LessonEngine engine;
  for (const EngineOptions& options : {a, b, a, EngineOptions{}}) {
    engine.set_options(options);
    const EngineOptions o = engine.options();
    EXPECT_EQ(o.follow, options.follow);
    EXPECT_EQ(o.overlay.inset, options.overlay.inset);
    EXPECT_EQ(o.overlay.vectors, options.overlay.vectors);
    EXPECT_EQ(o.overlay.trail, options.overlay.trail);
    EXPECT_EQ(o.overlay.scale, options.overlay.scale);
    EXPECT_EQ(o.pause_at_bounce, options.pause_at_bounce);
    EXPECT_EQ(o.real_time, options.real_time);
    if (!options.real_time) {
      EXPECT_EQ(o.rate_steps, options.rate_steps);
      EXPECT_EQ(o.rate_frames, options.rate_frames);
    }
    EXPECT_EQ(o.ghost_shown, options.ghost_shown);
    EXPECT_EQ(o.running, options.running);
    EXPECT_EQ(engine.held(), !options.running && &options != &a);
  }
}

// The follow camera of the page's frames: before each frame's steps it
// follows the pose drawn last by the pure rule, the timeline keeping its
// shift; a step shown again puts it where it was at that step, its rise
// found again from the pose shown, and its frame moves it no further.
TEST(EngineFrame, TheCameraFollowsThePoseDrawnLastByTheRule) {
  LessonEngine engine;
  // Thrown farther and higher than the window shows.
  choose(engine, "vxo=7");
  choose(engine, "vyo=7");
  engine.set_follow(true);
  CameraShift expected{0, 0};
  double highest = 0;
  for (int frame = 0; frame < 400; ++frame) {
    expected = follow_ball_both(expected, ball_pose(engine.animation().model));
    const EngineFrame f =
        frame % 3 == 0 ? engine.page_frame(FrameKind::paced, 0, 0, 750, 750)
                       : engine.page_frame(FrameKind::steps, 30 * (frame % 3),
                                           0, 750, 750);
    ASSERT_EQ(f.camera.along, expected.along) << "frame " << frame;
    ASSERT_EQ(f.camera.rise, expected.rise) << "frame " << frame;
    ASSERT_EQ(engine.timeline().camera_shift(), expected.along);
    highest = std::max(highest, f.camera.rise);
  }
  EXPECT_GT(highest, 0);
  EXPECT_NE(expected.along, 0);

  engine.show_step(5000);
  const double shift = engine.timeline().camera_shift();
  const CameraShift shown = engine.camera();
  EXPECT_EQ(shown.along, shift);
  EXPECT_EQ(
      shown.rise,
      follow_ball_both({shift, 0}, ball_pose(engine.animation().model)).rise);
  EXPECT_TRUE(engine.held());
  const EngineFrame held = engine.page_frame(FrameKind::held, 0, 0, 750, 750);
  EXPECT_EQ(held.camera.along, shown.along);
  EXPECT_EQ(held.camera.rise, shown.rise);

  // Follow off: the window's view, and it stays.
  engine.set_follow(false);
  for (int frame = 0; frame < 3; ++frame) {
    const EngineFrame f = engine.page_frame(FrameKind::steps, 2, 0, 750, 750);
    EXPECT_EQ(f.camera.along, 0);
    EXPECT_EQ(f.camera.rise, 0);
  }
}

// A frame holds the ghost while it replays and is shown, and the overlay of
// its pose while any option is on; neither otherwise.
TEST(EngineFrame, HoldsTheGhostAndTheOverlayWhileTheyAreDrawn) {
  LessonEngine engine;
  engine.steps(300);
  engine.pin();
  EngineFrame f = engine.page_frame(FrameKind::steps, 2, 0, 750, 750);
  EXPECT_FALSE(f.ghost);  // pinned, waiting for the next relaunch
  EXPECT_FALSE(f.overlay);
  engine.relaunch();
  f = engine.page_frame(FrameKind::steps, 2, 0, 750, 750);
  ASSERT_TRUE(f.ghost);
  const BallPose ghost = ball_pose(engine.ghost().state().animation.model);
  EXPECT_EQ(std::memcmp(f.ghost->centre, ghost.centre, sizeof ghost.centre), 0);
  EXPECT_EQ(f.ghost->angle, ghost.angle);
  EXPECT_EQ(f.ghost->radius, ghost.radius);

  engine.set_overlay({false, true, true, false});
  engine.set_follow(true);
  f = engine.page_frame(FrameKind::steps, 2, 0, 600, 400);
  ASSERT_TRUE(f.overlay);
  const Overlay same = engine.overlay(600, 400, f.camera.along, f.camera.rise);
  EXPECT_EQ(f.overlay->trail, same.trail);
  EXPECT_EQ(f.overlay->lines.size(), same.lines.size());
  EXPECT_TRUE(f.overlay->vectors.shown);
  EXPECT_GT(f.overlay->trail_width, 0);

  engine.set_ghost_shown(false);
  engine.set_overlay({});
  f = engine.page_frame(FrameKind::steps, 2, 0, 600, 400);
  EXPECT_FALSE(f.ghost);
  EXPECT_FALSE(f.overlay);
  EXPECT_TRUE(engine.ghost().state().shown);  // it replays all the same
}

// Paced frames: none of their steps while held, until the animation runs;
// a stop at a bounce pauses it held.
TEST(EngineFrame, APacedFrameHeldTakesNoStepAndABounceStopHolds) {
  LessonEngine engine;
  engine.set_pause_at_bounce(true);
  engine.page_frame(FrameKind::paced, 0, 0, 750, 750);
  ASSERT_EQ(engine.run().steps(), 2u);
  engine.hold();
  engine.page_frame(FrameKind::paced, 0, 16, 750, 750);
  EXPECT_EQ(engine.run().steps(), 2u);
  engine.run_on();
  std::uint64_t frames = 0;
  while (engine.running() && ++frames < 2000) {
    engine.page_frame(FrameKind::paced, 0, 16.0 * static_cast<double>(frames),
                      750, 750);
  }
  ASSERT_FALSE(engine.running());
  EXPECT_TRUE(engine.held());
  EXPECT_EQ(engine.run().bounces(), 1);
  const std::uint64_t at_bounce = engine.run().steps();
  engine.page_frame(FrameKind::paced, 0, 0, 750, 750);
  EXPECT_EQ(engine.run().steps(), at_bounce);
}

TEST(EngineHandle, ReachesItsEngineUntilDestroyed) {
  const EngineId a = create_engine();
  const EngineId b = create_engine({Pacer{}, {false, false, true, false}});
  ASSERT_TRUE(engine_valid(a));
  ASSERT_TRUE(engine_valid(b));
  EXPECT_NE(engine_of(a), engine_of(b));
  EXPECT_TRUE(engine_of(b)->overlay_options().trail);
  EXPECT_EQ(engine_of(null_engine_id), nullptr);
  EXPECT_EQ(engine_of(load_engine_id(store_engine_id(b))), engine_of(b));

  engine_of(a)->steps(3);
  destroy_engine(a);
  EXPECT_FALSE(engine_valid(a));
  // A new engine in the old one's slot: the old handle reaches nothing.
  const EngineId c = create_engine();
  EXPECT_EQ(c.index1, a.index1);
  EXPECT_FALSE(engine_valid(a));
  EXPECT_EQ(engine_of(c)->run().steps(), 0u);
  destroy_engine(a);  // a handle of none: nothing
  EXPECT_TRUE(engine_valid(c));
  destroy_engine(b);
  destroy_engine(c);
  EXPECT_FALSE(engine_valid(b) || engine_valid(c));
}

}  // namespace
