// A run kept as its length and its choices: what a link to the run holds,
// what the equivalent trace command says, and how a run is replayed from
// them. Display-free; events are read, written, applied and replayed by the
// trace library, so that a run kept here is the trace tool's run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lesson/run.h"
#include "trace/csv.h"
#include "trace/events.h"

struct RunRecord {
  std::uint64_t steps = 0;
  // By step, one step's in the order made. A choice made after the last
  // step taken has the step steps + 1: it is in force, but no row of the
  // trace shows it yet.
  std::vector<TraceEvent> events;
};

// A link replays at most this many steps, some 2.3 hours at two steps per
// frame and 60 frames a second, which a page replays in a few seconds; its
// fragment is at most this long.
constexpr std::uint64_t max_link_steps = 1000000;
constexpr std::size_t max_link_length = 4096;

// The fragment of a link to the run, without the '#':
// "steps=4694&events=@1:vthetao=1,@2348:speed=5" ("steps=N" alone when no
// choice was made).
std::string link_fragment(const RunRecord& record);

// Reads a fragment (without the '#', percent escapes allowed). Returns an
// empty string and fills `record` if the whole of it is good; otherwise one
// line that names the first bad part, in the trace tool's words for the
// step count and the events, and `record` is left alone. An empty fragment is no link and is
// not read here.
std::string read_link(std::string_view fragment, RunRecord& record);

// A link may also name the language the panel speaks ("lang=de"): a tag of
// letters, digits and hyphens, starting with a letter, at most
// max_language_length characters. It is no part of the run.
constexpr std::size_t max_language_length = 35;
// The same reading, with the language the link names in `language` (empty
// if it names none), set only if the whole link is good.
std::string read_link(std::string_view fragment, RunRecord& record,
                      std::string& language);
// The fragment of a link to the run that also names `language`, unless it
// is empty.
std::string link_fragment(const RunRecord& record, std::string_view language);

// What quindarvex-trace is asked for the CSV of the run so far, and the
// same as a command line: "quindarvex-trace --steps N EVENT...", quoted for
// a POSIX shell where needed. Choices after the last step are left out.
TraceOptions trace_options(const RunRecord& record);
std::string trace_command(const RunRecord& record);
// The same with the derived columns asked for ("--derived" after the step
// count) when `derived` is true.
std::string trace_command(const RunRecord& record, bool derived);

// Keeps a run and its record together: every step and every choice goes
// through here.
class RecordedRun {
 public:
  explicit RecordedRun(LessonRun& run) : run_(run) {}

  LessonRun& run() { return run_; }
  // The steps taken so far, also those that the run took on its own, and
  // the choices made through here.
  RunRecord record() const { return {run_.steps(), events_}; }

  void step();
  // A choice made now, before step steps() + 1; its step is set here. A
  // real ball's choice relaunches nothing: the run's real ball takes it.
  void choose(TraceEvent event);
  // Relaunches the ball from its starting point with what is in force: the
  // last choice that launched it made once more, or "demo keep original
  // data" when none was made. Returns the choice made.
  TraceEvent relaunch();
  // The choice that relaunch() would make now.
  TraceEvent relaunch_choice() const;
  // The run back to its start-up state, then `record` replayed: each choice
  // before its step, the choices after the last step at the end.
  void replay(const RunRecord& record);

  // The choices made through here, in the order made.
  const std::vector<TraceEvent>& events() const { return events_; }
  // The choices as they stood at another step of the run, to which its
  // owner has moved the run.
  void moved(std::vector<TraceEvent> events) { events_ = std::move(events); }

 private:
  LessonRun& run_;
  std::vector<TraceEvent> events_;
};
