// A run kept as its steps and choices: links to it, good and bad, the trace
// command and CSV that it amounts to, its replay and its relaunch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "lesson/record.h"
#include "menus/menu_table.h"
#include "tests/support/read_stream.h"
#include "tests/trace_fixture.h"
#include "tools/trace_tool.h"
#include "trace/replay.h"

namespace {

using trace_testing::csv_row;
using trace_testing::csv_rows;

// A text that does not parse is noted with EXPECT_TRUE and the function still returns. The ASSERT
// macros cannot be used here, since they need a function that returns void.
TraceEvent event(const char* text) {
  TraceEvent e;
  EXPECT_TRUE(parse_trace_event(text, e)) << text;
  return e;
}

// Events are compared as formatted text, so a failure prints them readably, and two spellings of
// one event count as equal once they are parsed.
std::vector<std::string> event_texts(const RunRecord& record) {
  std::vector<std::string> texts;
  for (const TraceEvent& e : record.events) texts.push_back(format_trace_event(e));
  return texts;
}

// The tool itself, run on the words of a command line.
std::string tool_output(const std::string& command) {
  // Splitting on white space knows nothing of shell quotes, so a command passed here must have
  // none. One with a free factor, such as '@1:vthetao*0.30', would reach the tool with its quote
  // marks on.
  std::vector<std::string> words;
  std::istringstream stream(command);
  for (std::string word; stream >> word;) words.push_back(word);
  // These pointers lead into the strings held by words, so words must not change from here until
  // trace_main returns. The null at the end follows the convention for main and is not counted in
  // the size passed on.
  std::vector<const char*> argv;
  for (const std::string& word : words) argv.push_back(word.c_str());
  argv.push_back(nullptr);
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  // EXPECT rather than ASSERT: the function returns a value, and both temporary files must still
  // be closed when the tool fails.
  EXPECT_EQ(trace_main(static_cast<int>(words.size()), argv.data(), out, err), 0);
  std::string text = read_from_start(out);
  std::fclose(out);
  std::fclose(err);
  return text;
}

// Floats are compared for exact equality, with no tolerance. That holds only when both runs do the
// same arithmetic in the same order, which is the point: a change that merely reorders a
// calculation on one side fails here.
void expect_same_state(const Animation& a, const Animation& b) {
  const ModelState& m = a.model;
  const ModelState& n = b.model;
  EXPECT_EQ(m.sim_clock, n.sim_clock);
  EXPECT_EQ(m.ball_phase, n.ball_phase);
  EXPECT_EQ(m.ball_x, n.ball_x);
  EXPECT_EQ(m.ball_y, n.ball_y);
  EXPECT_EQ(m.ball_angle, n.ball_angle);
  EXPECT_EQ(m.flight_time, n.flight_time);
  EXPECT_EQ(m.contact_time, n.contact_time);
  EXPECT_EQ(m.flight_dt, n.flight_dt);
  EXPECT_EQ(m.relaunch_pending, n.relaunch_pending);
  // Both the parameter in force and its ratio are compared under the same index, as a ratio could
  // differ while the values happen to agree.
  for (int k = 0; k < param_count; ++k) {
    EXPECT_EQ(param_field(m.current_params, k), param_field(n.current_params, k));
    EXPECT_EQ(m.param_ratio[k], n.param_ratio[k]);
  }
  EXPECT_EQ(a.keep_mode, b.keep_mode);
}

TEST(RunLink, RoundTrip) {
  RunRecord record;
  record.steps = 4694;
  // With 4694 steps, the event at 4695 is the latest a link may hold: a choice made after the last
  // step belongs to the step that would come next. Two events share step 2348, so the round trip
  // also has to keep their order.
  record.events = {event("@1:vthetao=1"), event("@2348:speed=5"),
                   event("@2348:keep-modified"), event("@4695:radius=6")};
  const std::string fragment = link_fragment(record);
  EXPECT_EQ(fragment,
            "steps=4694&events=@1:vthetao=1,@2348:speed=5,"
            "@2348:keep-modified,@4695:radius=6");
  RunRecord read;
  // An empty notice means the link was read. ASSERT stops the test otherwise, as the lines below
  // look at what was read.
  ASSERT_EQ(read_link(fragment, read), "");
  EXPECT_EQ(read.steps, 4694u);
  EXPECT_EQ(event_texts(read), event_texts(record));

  RunRecord bare;
  // A record without events gives a link with no events part at all, not an empty one.
  bare.steps = 12;
  EXPECT_EQ(link_fragment(bare), "steps=12");
}

TEST(RunLink, OtherSpellingsOfGoodLinks) {
  struct Case {
    const char* fragment;
    std::uint64_t steps;
    std::vector<std::string> events;
  };
  // The parts may come in either order, and percent escapes are decoded before the events are
  // split, so %2C separates two events just as a comma does. An event with no step is taken as
  // step 1: vyo=5 becomes @1:vyo=5. The last case sits at both upper limits, a million steps and
  // an event one step beyond them.
  const Case cases[] = {
      {"steps=100", 100, {}},
      {"steps=100&events=", 100, {}},
      {"events=vyo=5&steps=3", 3, {"@1:vyo=5"}},
      {"steps=4694&events=%401%3Avthetao%3D1%2C%402348%3Aspeed%3D5", 4694,
       {"@1:vthetao=1", "@2348:speed=5"}},
      // The tool's order: by step, one step's as given.
      {"steps=50&events=@40:mass=1,@2:Y=7,@40:nu=2", 50,
       {"@2:Y=7", "@40:mass=1", "@40:nu=2"}},
      {"steps=1000000&events=@1000001:gravity=3", 1000000,
       {"@1000001:gravity=3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fragment);
    RunRecord record;
    ASSERT_EQ(read_link(c.fragment, record), "");
    EXPECT_EQ(record.steps, c.steps);
    EXPECT_EQ(event_texts(record), c.events);
  }
}

// A link may name the panel's language; it is kept apart from the run, and
// a link without one reads as before.
TEST(RunLink, NamesALanguageBesideTheRun) {
  RunRecord record;
  record.steps = 2331;
  record.events = {event("@1:vthetao*0.30")};
  // An empty language writes no lang part, so the two ways of calling link_fragment agree.
  EXPECT_EQ(link_fragment(record, ""), link_fragment(record));
  EXPECT_EQ(link_fragment(record, "de"), "steps=2331&events=@1:vthetao*0.30&lang=de");

  struct Case {
    const char* fragment;
    const char* language;
  };
  // The language is written last but may stand anywhere when read. Its escapes are decoded before
  // the tag is checked, so %2D counts as a hyphen.
  const Case good[] = {
      {"steps=2331&events=@1:vthetao*0.30&lang=de", "de"},
      {"lang=pt-BR&steps=2331&events=@1:vthetao*0.30", "pt-BR"},
      {"steps=2331&lang=es-419&events=%401%3Avthetao*0.30", "es-419"},
      {"steps=2331&events=@1:vthetao*0.30&lang=zh%2DHant%2DTW", "zh-Hant-TW"},
  };
  for (const Case& c : good) {
    SCOPED_TRACE(c.fragment);
    RunRecord read;
    // Starting from a word that no case expects shows that read_link really set the language.
    std::string language = "before";
    ASSERT_EQ(read_link(c.fragment, read, language), "");
    EXPECT_EQ(language, c.language);
    EXPECT_EQ(read.steps, 2331u);
    EXPECT_EQ(event_texts(read), event_texts(record));
  }
  // Read without asking for it, the language is left out.
  RunRecord read;
  ASSERT_EQ(read_link("steps=5&lang=fr", read), "");
  EXPECT_EQ(read.steps, 5u);
  // No language named: none.
  std::string language = "before";
  // A good link without a language clears the caller's string instead of leaving the old value
  // there.
  ASSERT_EQ(read_link("steps=5", read, language), "");
  EXPECT_EQ(language, "");

  // Here the second field holds the expected notice, not a language. A bad language part is quoted
  // as it stood in the link, escapes and all. The overlong tag has 36 characters; with the five of
  // "lang=" in front, the cut at 40 leaves 35 of them.
  const Case bad[] = {
      {"steps=5&lang=", "bad language (letters, digits and hyphens, at most 35) in 'lang='"},
      {"steps=5&lang=1de", "bad language (letters, digits and hyphens, at most 35) in 'lang=1de'"},
      {"steps=5&lang=-de", "bad language (letters, digits and hyphens, at most 35) in 'lang=-de'"},
      {"steps=5&lang=de_DE", "bad language (letters, digits and hyphens, at most 35) in 'lang=de_DE'"},
      {"steps=5&lang=de%22%3E%3Cb%3E",
       "bad language (letters, digits and hyphens, at most 35) in 'lang=de%22%3E%3Cb%3E'"},
      {"steps=5&lang=de%0a", "bad language (letters, digits and hyphens, at most 35) in 'lang=de%0a'"},
      // One letter too long, quoted by its first 40 characters.
      {"steps=5&lang=abcdefghij-abcdefghij-abcdefghij-abc",
       "bad language (letters, digits and hyphens, at most 35) in "
       "'lang=abcdefghij-abcdefghij-abcdefghij-ab\u2026'"},
      {"steps=5&lang=de&lang=fr", "repeated part 'lang=fr'"},
      {"steps=5&lang=de&events=@9:vyo=1", "event step beyond the last step: '@9:vyo=1'"},
      {"lang=de", "no step count (steps=N) in the link"},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.fragment);
    RunRecord untouched;
    untouched.steps = 77;
    std::string kept = "kept";
    // Nothing is handed over until the whole link has passed: in the case with @9:vyo=1 the
    // language de is good, yet kept stays as it was because an event is refused.
    EXPECT_EQ(read_link(c.fragment, untouched, kept), c.language);
    EXPECT_EQ(untouched.steps, 77u);
    EXPECT_EQ(kept, "kept");
  }
  // The longest tag taken.
  const std::string longest = "a" + std::string(max_language_length - 1, 'b');
  ASSERT_EQ(read_link("steps=5&lang=" + longest, read, language), "");
  EXPECT_EQ(language, longest);
}

// Every bad link is refused whole, with one line that names its bad part.
TEST(RunLink, BadLinksAreRefusedWhole) {
  struct Case {
    std::string fragment;
    std::string notice;
  };
  // Events are quoted after decoding, with a control character written as \x0a. The cut counts
  // characters as written: 38 x's and the four of \x0a pass 40, so the escape is finished and no y
  // follows. Exactly 40 x's get no ellipsis. The length of the whole link is checked ahead of its
  // events, so 5000 x's bring the notice about 4096 characters, while 3000 still reach the event
  // check.
  const Case cases[] = {
      {"steps=4694&events=@1:vthetao=1,@2348:spee=5",
       "unknown event '@2348:spee=5'"},
      {"steps=10&events=vyo=8", "unknown event 'vyo=8'"},
      {"steps=10&events=speed=0", "unknown event 'speed=0'"},
      {"steps=10&events=@x:vyo=1", "unknown event '@x:vyo=1'"},
      {"steps=10&events=@0:vyo=1", "unknown event '@0:vyo=1'"},
      {"steps=10&events=vyo=1,,mass=2", "unknown event ''"},
      {"steps=10&events=@99999999999999999999:vyo=1",
       "event step too large (at most 9223372036854775807): "
       "'@99999999999999999999:vyo=1'"},
      {"steps=10&events=@12:vyo=1", "event step beyond the last step: '@12:vyo=1'"},
      {"steps=abc", "not a positive integer: 'abc'"},
      {"steps=0", "not a positive integer: '0'"},
      {"steps=", "not a positive integer: ''"},
      {"steps=-5", "not a positive integer: '-5'"},
      {"steps=99999999999999999999",
       "number too large (at most 9223372036854775807): '99999999999999999999'"},
      {"steps=1000001",
       "more steps than a link replays (at most 1000000): '1000001'"},
      {"events=vyo=1", "no step count (steps=N) in the link"},
      {"steps=10&every=2", "unknown part 'every=2'"},
      {"steps=10&", "unknown part ''"},
      {"top", "unknown part 'top'"},
      {"steps=10&steps=20", "repeated part 'steps=20'"},
      {"steps=10&events=%zz", "malformed percent escape in 'events=%zz'"},
      {"steps=10&events=%4", "malformed percent escape in 'events=%4'"},
      {"steps=10&events=vyo=1%0a<b>", "unknown event 'vyo=1\\x0a<b>'"},
      // A long part is quoted by its first 40 characters, an escape
      // whole.
      {"steps=10&events=" + std::string(3000, 'x'),
       "unknown event '" + std::string(40, 'x') + "\u2026'"},
      {"steps=10&events=" + std::string(38, 'x') + "%0a" + std::string(9, 'y'),
       "unknown event '" + std::string(38, 'x') + "\\x0a\u2026'"},
      {"steps=10&events=" + std::string(40, 'x'),
       "unknown event '" + std::string(40, 'x') + "'"},
      {"steps=10&events=" + std::string(5000, 'x'),
       "link longer than 4096 characters"},
  };
  for (const Case& c : cases) {
    // The cut keeps the cases with thousands of x's from flooding the failure output.
    SCOPED_TRACE(c.fragment.substr(0, 80));
    RunRecord record;
    // The record starts with contents of its own, so a link that was refused only after part of it
    // had been stored would show up below.
    record.steps = 77;
    record.events = {event("@3:mass=2")};
    EXPECT_EQ(read_link(c.fragment, record), c.notice);
    EXPECT_EQ(record.steps, 77u);
    EXPECT_EQ(event_texts(record), std::vector<std::string>{"@3:mass=2"});
  }
}

// A run made by hand, step by step with choices between, is the trace
// tool's run: its command prints byte for byte the CSV of the record, and
// the record replayed reaches the same state.
TEST(RecordedRun, IsTheToolsRun) {
  // A choice made after n steps acts on step n + 1, so 2347 here appears as @2348 in the command.
  // The step comes from the run's own count, as most of the choice texts name none.
  struct Choice {
    std::uint64_t after_steps;
    const char* choice;
  };
  struct Case {
    const char* name;
    std::uint64_t steps;
    std::vector<Choice> choices;
    const char* command;
  };
  const Case cases[] = {
      {"reference bounce", 2347, {}, "quindarvex-trace --steps 2347"},
      {"half spin", 4000, {{0, "@1:vthetao=1"}},
       "quindarvex-trace --steps 4000 @1:vthetao=1"},
      {"faster after a bounce, then keep modified", 5000,
       {{2347, "speed=5"}, {2400, "keep-modified"}, {2400, "vyo=5"}},
       "quindarvex-trace --steps 5000 @2348:speed=5 @2401:keep-modified "
       "@2401:vyo=5"},
      {"a choice after the last step", 3000, {{1, "radius=6"}, {3000, "mass=1"}},
       "quindarvex-trace --steps 3000 @2:radius=6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The three objects are layered: steps and choices go in through the RecordedRun and show up
    // in the LessonRun and the Animation. The lower ones must therefore outlive the upper, which
    // this order of declaration ensures.
    Animation live_animation;
    LessonRun live_run(live_animation);
    RecordedRun live(live_run);
    auto next = c.choices.cbegin();
    // The loop goes round once more than there are steps, so that choices after the last step are
    // made too. Choices must be listed by rising after_steps: next only moves forward, and one out
    // of order would hold back all that follow it.
    for (std::uint64_t step = 0; step <= c.steps; ++step) {
      for (; next != c.choices.cend() && next->after_steps == step; ++next) {
        live.choose(event(next->choice));
      }
      if (step < c.steps) live.step();
    }
    const RunRecord& record = live.record();
    EXPECT_EQ(record.steps, c.steps);
    // A choice after the last step is left out of the command, since it would act on a step the
    // tool does not run: mass=1 after 3000 steps belongs to step 3001.
    EXPECT_EQ(trace_command(record), c.command);
    EXPECT_EQ(trace_csv(trace_options(record)), tool_output(c.command));

    TraceReplay tool(trace_options(record).events);
    tool.run_to(c.steps);
    // The tool's replay stops at the last step and so has not made a later choice that the live
    // run has. The states are compared only when there is none; looking at the last event is
    // enough because choices are recorded in step order.
    if (record.events.empty() || record.events.back().step <= c.steps) {
      expect_same_state(live_animation, tool.animation());
    }

    Animation replayed_animation;
    LessonRun replayed_run(replayed_animation);
    RecordedRun replayed(replayed_run);
    replayed.replay(RunRecord(record));
    // No condition is needed here, as RecordedRun::replay also makes the choices that come after
    // the last step.
    expect_same_state(replayed_animation, live_animation);
    // The Animation does not hold the lesson's own tallies and readouts, so they are compared
    // separately.
    EXPECT_EQ(replayed_run.bounces(), live_run.bounces());
    EXPECT_EQ(replayed_run.take_offs().size(), live_run.take_offs().size());
    EXPECT_EQ(replayed_run.readouts().vx, live_run.readouts().vx);
    EXPECT_EQ(replayed_run.readouts().energy.total,
              live_run.readouts().energy.total);
    EXPECT_EQ(event_texts(replayed.record()), event_texts(record));
  }
}

// The menu entry of every kind of choice does what the event does.
TEST(RecordedRun, MenuEntriesOfEvents) {
  for (const char* text : {"@1:vxo=1", "@1:gravity=7", "@1:speed=4",
                           "@1:keep-original", "@1:keep-modified"}) {
    SCOPED_TRACE(text);
    Animation by_event;
    Animation by_menu;
    for (Animation* a : {&by_event, &by_menu}) {
      // Both animations first leave the original settings and run on, so keep-original has
      // something to change and a relaunch differs from a fresh start.
      choose_keep(*a, keep_modified_command);
      for (int i = 0; i < 2400; ++i) advance_ball(a->model);
    }
    const TraceEvent e = event(text);
    // The event is applied at once, after 2400 advances; its @1 plays no part here.
    apply_trace_event(by_event, e);
    const MenuEntry entry = menu_entry_of(e);
    // Even keep-modified, which is already in force, must count as a relaunch and not as a choice
    // without effect.
    EXPECT_EQ(choose_menu_item(by_menu, entry.menu, entry.value),
              MenuOutcome::relaunched);
    expect_same_state(by_menu, by_event);
  }
}

TEST(RecordedRun, ReplayStartsAfresh) {
  Animation animation;
  LessonRun run(animation);
  RecordedRun recorded(run);
  for (int i = 0; i < 500; ++i) recorded.step();
  recorded.choose(event("gravity=7"));
  RunRecord record;
  ASSERT_EQ(read_link("steps=10", record), "");
  // The 500 steps and the choice of gravity=7 must leave no trace in the animation, the step count
  // or the record. The plain advance of a fresh model below gives the state to match.
  recorded.replay(record);
  EXPECT_EQ(run.steps(), 10u);
  EXPECT_TRUE(recorded.record().events.empty());
  Animation fresh;
  for (int i = 0; i < 10; ++i) advance_ball(fresh.model);
  expect_same_state(animation, fresh);
}

// A relaunch makes the last choice once more, so the run goes on with what
// is in force and stays the tool's run.
TEST(RecordedRun, RelaunchRepeatsTheLastChoice) {
  Animation animation;
  LessonRun run(animation);
  RecordedRun recorded(run);
  for (int i = 0; i < 3000; ++i) recorded.step();
  // With no choice made yet, a relaunch stands for keep-original. It is recorded like any other
  // choice, at step 3001 after 3000 steps, and sets the bounce count back to zero.
  TraceEvent made = recorded.relaunch();
  EXPECT_EQ(format_trace_event(made), "@3001:keep-original");
  EXPECT_EQ(run.bounces(), 0);

  // Both choices fall on step 3001, with no step between them. The later one, vthetao=1, is what
  // the next relaunch repeats.
  recorded.choose(event("speed=6"));
  recorded.choose(event("vthetao=1"));
  for (int i = 0; i < 300; ++i) recorded.step();
  const BallParams before = animation.model.current_params;
  made = recorded.relaunch();
  EXPECT_EQ(format_trace_event(made), "@3301:vthetao=1");
  EXPECT_EQ(animation.model.flight_dt, 0.0175f);
  EXPECT_EQ(animation.model.relaunch_pending, 1);
  // Repeating the choice sets the ratio again and does not multiply it in a second time: it stays
  // 0.5 and does not become 0.25.
  EXPECT_EQ(animation.model.current_params.vthetao, before.vthetao);
  EXPECT_EQ(animation.model.param_ratio[2], 0.5f);
  // The relaunch is only pending until a step is taken; this one puts the ball back at the start.
  // It also brings the count to 3301, so the command below includes the event at that step.
  recorded.step();
  EXPECT_EQ(animation.model.ball_x, 0.0f);
  EXPECT_EQ(trace_command(recorded.record()),
            "quindarvex-trace --steps 3301 @3001:keep-original @3001:speed=6 "
            "@3001:vthetao=1 @3301:vthetao=1");
}

// The tool's CSV and a replay of the same record agree at every step: the
// record cut after step n, replayed, is in the state of the CSV's row n,
// with the bounces since the last choice that the rows show. Choices after
// the last step are made at the end of the replay; the next step is then
// the tool's row for a run one step longer.
TEST(RecordedRun, ReplayAgreesWithTheToolAtEveryStep) {
  struct Case {
    const char* name;
    std::uint64_t steps;
    std::vector<const char*> events;  // in the order of the link
  };
  // At the fastest speed a flight takes 233 steps: two bounces in 520.
  const Case cases[] = {
      {"fastest", 520, {"@1:speed=7"}},
      {"three choices on the first step", 520,
       {"@1:speed=7", "@1:keep-modified", "@1:vthetao=1"}},
      {"several choices on one step mid-run", 520,
       {"@1:speed=7", "@240:keep-modified", "@240:vyo=5", "@240:radius=6",
        "@400:keep-original", "@400:speed=6"}},
      {"out of order", 500, {"@200:gravity=6", "@1:speed=7", "@200:nu=1"}},
      {"choices after the last step", 400,
       {"@1:speed=7", "@100:mass=2", "@401:vyo=3", "@401:keep-modified"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunRecord full;
    full.steps = c.steps;
    for (const char* text : c.events) full.events.push_back(event(text));
    const std::vector<std::string> rows =
        csv_rows(trace_csv(trace_options(full)));
    // Row 0 is the header, so rows[n] is the row of step n and no index needs shifting.
    ASSERT_EQ(rows.size(), c.steps + 1);

    // The phase column of row n; the run starts in flight.
    const auto phase = [&rows](std::uint64_t n) {
      return n == 0 ? '1' : rows[n].at(rows[n].find(',') + 1);
    };
    Animation animation;
    LessonRun run(animation);
    RecordedRun recorded(run);
    int bounces = 0;
    int impacts = 0;
    // Each pass replays from the very beginning, so a case of 520 steps takes 135,460 in all.
    // Using the same objects throughout also shows that one replay leaves nothing behind for the
    // next.
    for (std::uint64_t n = 1; n <= c.steps; ++n) {
      RunRecord cut;
      cut.steps = n;
      // The whole list is searched, as one case gives its events out of step order. The bounce
      // count is cleared before the phase is looked at, because a choice on step n acts before
      // that step's row.
      for (const TraceEvent& e : full.events) {
        if (e.step <= n) cut.events.push_back(e);
        if (e.step == n) bounces = 0;
      }
      // Only the change from flight to contact counts, so a contact that lasts many steps is one
      // bounce. Unlike bounces, impacts is not cleared by a choice.
      if (phase(n - 1) == '1' && phase(n) == '2') {
        ++bounces;
        ++impacts;
      }
      recorded.replay(cut);
      ASSERT_EQ(csv_row(n, animation.model), rows[n]) << "step " << n;
      ASSERT_EQ(run.bounces(), bounces) << "step " << n;
    }
    // Without at least one impact, the comparisons of bounces would only have set zero against
    // zero.
    EXPECT_GT(impacts, 0);

    recorded.replay(full);
    EXPECT_EQ(run.steps(), c.steps);
    EXPECT_EQ(recorded.record().events.size(), full.events.size());
    // One step more brings the choices at step 401 of the last case within the run. The live run,
    // which has already made them, must produce the same row by taking a single step.
    RunRecord longer = full;
    ++longer.steps;
    const std::vector<std::string> longer_rows =
        csv_rows(trace_csv(trace_options(longer)));
    recorded.step();
    EXPECT_EQ(csv_row(longer.steps, animation.model), longer_rows.back());
  }
}

}  // namespace

// Free factors in a link, in the command (quoted for the shell) and in
// the lesson's notice; the derived columns asked for in the command.
TEST(RunLink, FreeFactorsAndDerivedColumns) {
  RunRecord record;
  // Factors are written back with two decimals, so *0.3 becomes *0.30. The 3.50 for nu is the top
  // of its range; 3.60 is refused below.
  ASSERT_EQ(read_link("steps=2400&events=@1:vthetao*0.3,@2000:nu*3.50", record), "");
  EXPECT_EQ(link_fragment(record), "steps=2400&events=@1:vthetao*0.30,@2000:nu*3.50");
  // The star is a wildcard to the shell, so these events are quoted, unlike those with an equals
  // sign.
  EXPECT_EQ(trace_command(record),
            "quindarvex-trace --steps 2400 '@1:vthetao*0.30' '@2000:nu*3.50'");
  EXPECT_EQ(trace_command(record, true),
            "quindarvex-trace --steps 2400 --derived '@1:vthetao*0.30' "
            "'@2000:nu*3.50'");
  TraceOptions options = trace_options(record);
  options.derived = true;
  std::vector<TraceEvent> events;
  // A result that tests false means success. The first event has no step and is read as step 1,
  // matching the record's @1:vthetao*0.30.
  ASSERT_FALSE(read_trace_events({"vthetao*0.30", "@2000:nu*3.50"}, 2400, events));
  TraceOptions direct;
  direct.steps = 2400;
  direct.events = events;
  direct.derived = true;
  EXPECT_EQ(trace_csv(options), trace_csv(direct));

  RunRecord untouched = record;
  EXPECT_EQ(read_link("steps=10&events=@1:nu*3.60", untouched),
            "factor out of range (nu*F takes F from 0.10 to 3.50): '@1:nu*3.60'");
  EXPECT_EQ(read_link("steps=10&events=vyo*1.234", untouched),
            "factor with more than two decimals: 'vyo*1.234'");
  EXPECT_EQ(link_fragment(untouched), link_fragment(record));

  // Relaunch repeats a free choice as it repeats a menu entry.
  Animation animation;
  LessonRun run(animation);
  RecordedRun recorded(run);
  recorded.replay(record);
  // After 2400 replayed steps the repeated choice belongs to step 2401, not to the 2000 at which
  // it was first made.
  EXPECT_EQ(format_trace_event(recorded.relaunch_choice()), "@2401:nu*3.50");
  EXPECT_EQ(format_trace_event(recorded.relaunch()), "@2401:nu*3.50");
  // The factor is applied to the original value again, so the ratio stays 3.5 and is not squared.
  EXPECT_EQ(animation.model.param_ratio[6], 3.5f);
}
