// The trace library: events read, written and applied as the menus apply
// them, the menus' entries as events and back, the structured complaints,
// the replay of events step by step, and the CSV and its sinks, held
// against the tool's own output.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "menus/menu_table.h"
#include "tests/trace_fixture.h"
#include "trace/csv.h"
#include "trace/events.h"
#include "trace/replay.h"

namespace {

using namespace trace_testing;


TEST(TraceApi, ParseAndFormatEvents) {
  struct Case {
    const char* text;
    TraceEvent::Kind kind;
    int param_index;
    int value;
    std::uint64_t step;
    const char* formatted;
  };
  const Case cases[] = {
      {"vxo=1", TraceEvent::param, 0, 1, 1, "@1:vxo=1"},
      {"@1:vthetao=1", TraceEvent::param, 2, 1, 1, "@1:vthetao=1"},
      {"@2348:speed=5", TraceEvent::speed, 0, 5, 2348, "@2348:speed=5"},
      {"@900:keep-modified", TraceEvent::keep, 0, keep_modified_command, 900,
       "@900:keep-modified"},
      {"keep-original", TraceEvent::keep, 0, keep_original_command, 1,
       "@1:keep-original"},
      {"@007:gravity=7", TraceEvent::param, 7, 7, 7, "@7:gravity=7"},
      {"@9223372036854775807:Y=4", TraceEvent::param, 3, 4, max_trace_number,
       "@9223372036854775807:Y=4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TraceEvent event;
    ASSERT_TRUE(parse_trace_event(c.text, event));
    EXPECT_EQ(event.kind, c.kind);
    if (c.kind == TraceEvent::param) {
      EXPECT_EQ(event.param_index, c.param_index);
    }
    EXPECT_EQ(event.value, c.value);
    EXPECT_EQ(event.step, c.step);
    EXPECT_EQ(format_trace_event(event), c.formatted);
  }
  // Every choice of every menu reads back from its text.
  for (const char* name : {"vxo", "vyo", "vthetao", "Y", "radius", "mass", "nu",
                           "gravity", "speed"}) {
    for (int value = 1; value <= menu_entry_count; ++value) {
      const std::string text =
          "@12:" + std::string(name) + "=" + std::to_string(value);
      TraceEvent event;
      ASSERT_TRUE(parse_trace_event(text, event)) << text;
      EXPECT_EQ(format_trace_event(event), text);
    }
  }
  for (const char* bad :
       {"", "vxo=0", "vxo=8", "speed", "@0:vxo=1", "@:vxo=1", "@5vxo=1",
        "@9223372036854775808:vxo=1", "--steps", "quit", "vxo=1 "}) {
    TraceEvent event;
    event.step = 77;
    EXPECT_FALSE(parse_trace_event(bad, event)) << bad;
    EXPECT_EQ(event.step, 77u) << bad << ": changed by a refused event";
  }
}

// apply_trace_event makes the same choice as the menu functions.
TEST(TraceApi, ApplyMakesTheMenuChoice) {
  Animation by_event;
  Animation by_menu;
  const char* const texts[] = {"keep-modified", "vyo=5",         "mass=1",
                               "speed=7",       "keep-original", "nu=6"};
  for (const char* text : texts) {
    TraceEvent event;
    ASSERT_TRUE(parse_trace_event(text, event));
    apply_trace_event(by_event, event);
    for (int i = 0; i < 50; ++i) advance_ball(by_event.model);
  }
  choose_keep(by_menu, keep_modified_command);
  for (int i = 0; i < 50; ++i) advance_ball(by_menu.model);
  choose_param(by_menu, 1, 5);
  for (int i = 0; i < 50; ++i) advance_ball(by_menu.model);
  choose_param(by_menu, 5, 1);
  for (int i = 0; i < 50; ++i) advance_ball(by_menu.model);
  choose_speed(by_menu, 7);
  for (int i = 0; i < 50; ++i) advance_ball(by_menu.model);
  choose_keep(by_menu, keep_original_command);
  for (int i = 0; i < 50; ++i) advance_ball(by_menu.model);
  choose_param(by_menu, 6, 6);
  for (int i = 0; i < 50; ++i) advance_ball(by_menu.model);
  EXPECT_EQ(state_text(by_event), state_text(by_menu));
}

// trace_csv gives the tool's bytes; replaying events by hand, in pieces or
// in one go, ends in the state of the run.
class TraceCsv : public ::testing::Test {
 protected:
  static TraceOptions options_of(const std::vector<std::string>& args) {
    TraceCommandLine options;
    EXPECT_EQ(check_trace_arguments(args, options), "");
    return options;
  }
};

TEST_F(TraceCsv, SameBytesAsTheTool) {
  const std::vector<std::vector<std::string>> runs = {
      {},
      {"--steps", "1"},
      {"--steps", "7000", "--every", "13", "@3000:keep-modified", "@3000:vyo=6",
       "@2:speed=5", "@4500:mass=2", "@4500:speed=1", "@6000:keep-original"},
      {"--steps", "3000", "@1:vthetao=1", "@1:vthetao=7", "@2331:Y=7"},
  };
  for (const std::vector<std::string>& args : runs) {
    const TraceRun run = trace(args);
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(trace_csv(options_of(args)), run.out);
  }
}

TEST_F(TraceCsv, ReplayInPiecesEndsInTheRunsState) {
  const TraceOptions options =
      options_of({"--steps", "5000", "@2400:keep-modified", "@2400:radius=6",
                  "@1:speed=4", "@3100:gravity=2", "@3100:vxo=7"});
  TraceReplay whole(options.events);
  whole.run_to(5000);
  TraceReplay pieces(options.events);
  for (std::uint64_t last : {1u, 2399u, 2400u, 100u, 3100u, 5000u}) {
    pieces.run_to(last);
  }
  EXPECT_EQ(pieces.steps_taken(), 5000u);
  EXPECT_EQ(state_text(whole.animation()), state_text(pieces.animation()));
  EXPECT_EQ(whole.animation().keep_mode, 1);
  // The last row of the tool's CSV is the replay's state.
  const std::vector<std::string> rows = lines(trace_csv(options));
  TraceOptions last_only = options;
  last_only.every = 5000;
  EXPECT_EQ(lines(trace_csv(last_only)).back(), rows.back());
  const ModelState& m = whole.animation().model;
  char clock[32];
  std::snprintf(clock, sizeof clock, "5000,%d,%.9g,", m.ball_phase,
                m.sim_clock);
  EXPECT_EQ(rows.back().rfind(clock, 0), 0u) << rows.back();
}

// A visit to the web page: choices made live and recorded as event texts;
// their replay and their CSV are the live run's.
TEST_F(TraceCsv, RecordedChoicesReplayTheLiveRun) {
  Animation live;
  std::vector<std::string> recorded;
  const std::pair<std::uint64_t, const char*> choices[] = {
      {1, "vthetao=1"}, {900, "keep-modified"}, {2348, "speed=5"},
      {2348, "vyo=5"},  {2500, "mass=6"},       {2900, "keep-original"}};
  std::size_t next = 0;
  std::string live_last_clock;
  for (std::uint64_t step = 1; step <= 3200; ++step) {
    for (; next < std::size(choices) && choices[next].first == step; ++next) {
      TraceEvent event;
      ASSERT_TRUE(parse_trace_event(choices[next].second, event));
      event.step = step;
      apply_trace_event(live, event);
      recorded.push_back(format_trace_event(event));
    }
    advance_ball(live.model);
  }
  std::vector<TraceEvent> events;
  ASSERT_FALSE(read_trace_events(recorded, 3200, events));
  TraceReplay replay(events);
  replay.run_to(3200);
  EXPECT_EQ(state_text(replay.animation()), state_text(live));

  std::vector<std::string> args = {"--steps", "3200"};
  args.insert(args.end(), recorded.begin(), recorded.end());
  TraceOptions options;
  options.steps = 3200;
  options.events = events;
  EXPECT_EQ(trace_csv(options), trace(args).out);
}

// What a sink is handed: whole rows, all of them, in order; a refusal or a
// stop ends the run at a row end.
class RecordingSink : public TraceSink {
 public:
  bool write(const char* data, std::size_t size) override {
    chunks.emplace_back(data, size);
    return refuse_after == 0 || chunks.size() < refuse_after;
  }
  std::chrono::steady_clock::duration max_wait() const override { return wait; }
  bool stop_requested() const override {
    return stop_after != 0 && ++polls > stop_after;
  }
  std::vector<std::string> chunks;
  std::chrono::steady_clock::duration wait{};
  std::size_t refuse_after = 0;
  std::size_t stop_after = 0;
  mutable std::size_t polls = 0;
};

TEST_F(TraceCsv, SinkGetsWholeRows) {
  const TraceOptions options = options_of({"--steps", "20000", "--every", "3"});
  const std::string expected = trace_csv(options);
  auto joined = [](const RecordingSink& sink) {
    std::string all;
    for (const std::string& chunk : sink.chunks) {
      EXPECT_FALSE(chunk.empty());
      EXPECT_EQ(chunk.back(), '\n') << "a chunk ends inside a row";
      all += chunk;
    }
    return all;
  };

  RecordingSink buffered;  // no clock: 64 KiB chunks
  EXPECT_TRUE(write_trace_csv(options, buffered));
  EXPECT_EQ(joined(buffered), expected);
  EXPECT_GT(buffered.chunks.size(), 1u);

  RecordingSink hurried;  // every poll finds a row that waited too long
  hurried.wait = std::chrono::nanoseconds(1);
  EXPECT_TRUE(write_trace_csv(options, hurried));
  EXPECT_EQ(joined(hurried), expected);
  EXPECT_GE(hurried.chunks.size(), 20000u / 1024);

  RecordingSink refusing;
  refusing.refuse_after = 2;
  EXPECT_FALSE(write_trace_csv(options, refusing));
  EXPECT_EQ(refusing.chunks.size(), 2u);

  RecordingSink stopping;  // asks to stop at the third poll
  stopping.stop_after = 2;
  stopping.wait = std::chrono::nanoseconds(1);
  EXPECT_FALSE(write_trace_csv(options, stopping));
  const std::string part = joined(stopping);
  EXPECT_EQ(expected.rfind(part, 0), 0u);
  // Every row of the 3 * 1024 steps taken is there, none after.
  EXPECT_EQ(lines(part).size(), 1u + 3 * 1024 / 3);
}

// Every entry of every menu and its event, both ways: an entry that makes a
// choice has an event that names the same entry, reads back from its text
// and does to the model what the menu does; "Quit", the entries that open
// submenus and values that are no entry have none.
TEST(TraceMenus, EveryEntryRoundTrips) {
  int choices = 0;
  for (int menu = 0; menu < menu_count; ++menu) {
    for (const MenuItem& item : menu_items(menu)) {
      SCOPED_TRACE(std::string(item.label) + " of menu " + std::to_string(menu));
      const std::optional<TraceEvent> event = trace_event_of({menu, item.value});
      if (item.submenu != no_submenu || item.value == quit_command) {
        EXPECT_FALSE(event.has_value());
        continue;
      }
      ASSERT_TRUE(event.has_value());
      ++choices;
      const MenuEntry back = menu_entry_of(*event);
      EXPECT_EQ(back.menu, menu);
      EXPECT_EQ(back.value, item.value);
      TraceEvent read;
      ASSERT_TRUE(parse_trace_event(format_trace_event(*event), read));
      EXPECT_EQ(format_trace_event(read), format_trace_event(*event));
      EXPECT_EQ(menu_entry_of(read).menu, menu);

      // From a run in keep mode 1 past its first bounce, where a choice has
      // negative velocities to turn and changed parameters to keep.
      Animation by_event;
      Animation by_menu;
      for (Animation* a : {&by_event, &by_menu}) {
        choose_keep(*a, keep_modified_command);
        choose_param(*a, 4, 6);
        for (int i = 0; i < 2400; ++i) advance_ball(a->model);
      }
      apply_trace_event(by_event, *event);
      EXPECT_EQ(choose_menu_item(by_menu, menu, item.value),
                MenuOutcome::relaunched);
      EXPECT_EQ(state_text(by_event), state_text(by_menu));
    }
  }
  // Seven entries in each of nine submenus, and the two keep commands.
  EXPECT_EQ(choices, (1 + param_count) * menu_entry_count + 2);

  const MenuEntry not_choices[] = {
      {speed_menu, 0},          {speed_menu, menu_entry_count + 1},
      {first_param_menu, 0},    {top_menu - 1, menu_entry_count + 1},
      {top_menu, quit_command}, {top_menu, 0},
      {top_menu, 1},            {-1, 1},
      {menu_count, 1},          {menu_count, keep_original_command},
  };
  for (const MenuEntry& entry : not_choices) {
    EXPECT_FALSE(trace_event_of(entry).has_value())
        << "menu " << entry.menu << " value " << entry.value;
  }
}

// Every event that reads has a menu entry whose event it is.
TEST(TraceMenus, EveryEventHasItsEntry) {
  std::vector<std::string> texts = {"@5:keep-original", "@5:keep-modified"};
  for (const char* name : {"vxo", "vyo", "vthetao", "Y", "radius", "mass", "nu",
                           "gravity", "speed"}) {
    for (int value = 1; value <= menu_entry_count; ++value) {
      texts.push_back("@5:" + std::string(name) + "=" + std::to_string(value));
    }
  }
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    TraceEvent event;
    ASSERT_TRUE(parse_trace_event(text, event));
    const MenuEntry entry = menu_entry_of(event);
    bool listed = false;
    for (const MenuItem& item : menu_items(entry.menu)) {
      listed = listed || (item.value == entry.value && item.submenu == no_submenu);
    }
    EXPECT_TRUE(listed) << "menu " << entry.menu << " value " << entry.value;
    std::optional<TraceEvent> again = trace_event_of(entry);
    ASSERT_TRUE(again.has_value());
    again->step = 5;
    EXPECT_EQ(format_trace_event(*again), text);
  }
}

// What the library says about text that is not a number or an event: the
// reason, and the argument as written; what it was to fill stays as it was.
TEST(TraceComplaints, ReasonAndArgument) {
  struct Case {
    const char* what;
    std::string text;
    std::optional<TraceReason> reason;  // nothing: the text is good
  };
  const Case numbers[] = {
      {"number", "4694", std::nullopt},
      {"largest", "9223372036854775807", std::nullopt},
      {"leading zeros", "0009223372036854775807", std::nullopt},
      {"empty", "", TraceReason::not_a_positive_integer},
      {"zero", "0", TraceReason::not_a_positive_integer},
      {"sign", "+5", TraceReason::not_a_positive_integer},
      {"blank", "5 ", TraceReason::not_a_positive_integer},
      {"one past the largest", "9223372036854775808",
       TraceReason::number_too_large},
      {"past 64 bits", "99999999999999999999", TraceReason::number_too_large},
      {"too large, then a letter", "99999999999999999999x",
       TraceReason::not_a_positive_integer},
  };
  for (const Case& c : numbers) {
    SCOPED_TRACE(c.what);
    std::uint64_t number = 77;
    const std::optional<TraceComplaint> complaint =
        read_trace_number(c.text, number);
    ASSERT_EQ(complaint.has_value(), c.reason.has_value());
    if (complaint) {
      EXPECT_EQ(complaint->reason, *c.reason);
      EXPECT_EQ(complaint->argument, c.text);
      EXPECT_EQ(number, 77u);
    } else {
      EXPECT_EQ(std::to_string(number), c.text.substr(c.text.find_first_not_of('0')));
    }
  }
  const Case events[] = {
      {"event", "@2348:speed=5", std::nullopt},
      {"event at step 1", "keep-modified", std::nullopt},
      {"unknown choice", "spin=3", TraceReason::unknown_event},
      {"entry 8", "vyo=8", TraceReason::unknown_event},
      {"step zero", "@0:vyo=1", TraceReason::unknown_event},
      {"no step", "@:vyo=1", TraceReason::unknown_event},
      {"no colon", "@5vyo=1", TraceReason::unknown_event},
      {"step too large", "@9223372036854775808:vyo=1",
       TraceReason::event_step_too_large},
      {"step too large, choice unknown", "@9223372036854775808:vyo=9",
       TraceReason::unknown_event},
      {"control byte", "vyo=1\n", TraceReason::unknown_event},
  };
  for (const Case& c : events) {
    SCOPED_TRACE(c.what);
    TraceEvent event;
    event.step = 77;
    const std::optional<TraceComplaint> complaint = read_trace_event(c.text, event);
    ASSERT_EQ(complaint.has_value(), c.reason.has_value());
    if (complaint) {
      EXPECT_EQ(complaint->reason, *c.reason);
      EXPECT_EQ(complaint->argument, c.text);
      EXPECT_EQ(event.step, 77u);
    }
  }

  // A list: the first event that does not read, and only then a step past
  // the last one.
  struct ListCase {
    std::vector<std::string> texts;
    std::uint64_t last_step;
    TraceReason reason;
    const char* argument;
  };
  const ListCase lists[] = {
      {{"@11:vyo=1", "@3:nope"}, 10, TraceReason::unknown_event, "@3:nope"},
      {{"@9:vyo=1", "@11:vyo=1", "@12:vyo=1"},
       10,
       TraceReason::event_step_beyond_last_step,
       "@11:vyo=1"},
      {{"@11:vyo=1", "@99999999999999999999:vyo=1"},
       10,
       TraceReason::event_step_too_large,
       "@99999999999999999999:vyo=1"},
      {{"vyo=1", ""}, 10, TraceReason::unknown_event, ""},
  };
  for (const ListCase& c : lists) {
    SCOPED_TRACE(c.argument);
    std::vector<TraceEvent> kept(2);
    const auto complaint = read_trace_events(c.texts, c.last_step, kept);
    ASSERT_TRUE(complaint.has_value());
    EXPECT_EQ(complaint->reason, c.reason);
    EXPECT_EQ(complaint->argument, c.argument);
    EXPECT_EQ(kept.size(), 2u);
  }
}

// The replay's order: each event just before its step, one step's events
// in the order given, whatever the order of the list, and the choices after
// the last step only when asked for, once.
TEST(TraceScheduleOrder, EventsMeetTheirSteps) {
  std::vector<TraceEvent> events;
  for (const char* text : {"@3:vyo=2", "@1:speed=1", "@3:keep-modified",
                           "@3:mass=4", "@5:nu=5", "@6:Y=6"}) {
    TraceEvent event;
    ASSERT_TRUE(parse_trace_event(text, event));
    events.push_back(event);
  }
  TraceSchedule schedule(events);
  std::string seen;
  const auto apply = [&seen](const TraceEvent& event) {
    seen += format_trace_event(event) + " ";
  };
  const auto step = [&seen](std::uint64_t n) {
    seen += "step" + std::to_string(n) + " ";
    return n != 3;
  };
  EXPECT_FALSE(schedule.run_to(4, apply, step));
  EXPECT_EQ(seen,
            "@1:speed=1 step1 step2 @3:vyo=2 @3:keep-modified @3:mass=4 step3 ");
  EXPECT_EQ(schedule.steps_taken(), 3u);
  seen.clear();
  EXPECT_TRUE(schedule.run_to(4, apply, step));
  schedule.apply_after_last_step(apply);
  schedule.apply_after_last_step(apply);
  EXPECT_EQ(seen, "step4 @5:nu=5 ");
  seen.clear();
  EXPECT_TRUE(schedule.run_to(6, apply, step));
  EXPECT_EQ(seen, "step5 @6:Y=6 step6 ");
}

}  // namespace
