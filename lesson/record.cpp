/*
 * Turns a run's step count and choices into a link or a shell command, reads a link back, and
 * replays the result on a live run. read_link splits the fragment, decodes each part and checks
 * everything in locals before it touches the caller's record. RecordedRun stamps each choice with
 * the coming step and lists it, which is what makes a later replay put it at the same place.
 * Replaying goes through the same step and choose calls, so the list is built anew as the run
 * advances.
 */
#include "lesson/record.h"

#include <algorithm>

#include "trace/replay.h"

namespace {

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') ||
         (c >= 'A' && c <= 'F');
}

// The caller must have checked is_hex: other characters fall through to the last line and give a
// meaningless number. 'c' gives 99 - 97 + 10 = 12.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// A notice quotes the first quoted_length characters of a bad part at
// most, then "…", so that a link of any length says what is wrong with it
// in a line or two.
constexpr std::size_t quoted_length = 40;

// Takes the part one byte at a time through printable, and measures the limit on the printable
// text, so an escape that is longer than its byte uses up more of the quote.
std::string bad(const char* reason, std::string_view part) {
  std::string quoted;
  std::size_t used = 0;
  while (used < part.size() && quoted.size() < quoted_length) {
    quoted += printable(part.substr(used, 1));
    ++used;
  }
  if (used < part.size()) quoted += "\u2026";
  return std::string(reason) + " '" + quoted + "'";
}

// The trace library's complaint about the step count or an event, in the
// lesson's words.
std::string bad(const TraceComplaint& complaint) {
  return bad(trace_complaint_words(complaint).c_str(), complaint.argument);
}

// %XX escapes decoded; false for a '%' not followed by two hex digits.
bool percent_decode(std::string_view text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must lie inside the text: for "%4", i + 2 is 2 and the size is 2, so it is
    // refused before text[i + 2] is read.
    if (i + 2 >= text.size()) return false;
    if (!is_hex(text[i + 1]) || !is_hex(text[i + 2])) return false;
    // "%2C" gives 2 * 16 + 12 = 44, a comma. The result goes straight to the output, so a decoded
    // '%' never starts another escape.
    out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
    i += 2;
  }
  return true;
}

// Gives at least one piece, an empty one for empty text, and keeps empty pieces between
// separators. The pieces are views, so the text must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    // For the last piece, end is npos and the length is huge; substr cuts it at the end of the
    // text.
    parts.push_back(text.substr(start, end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return parts;
}

// A language's tag as a link may name it: letters, digits and hyphens,
// starting with a letter, neither empty nor too long to be a tag.
bool language_tag(std::string_view text) {
  if (text.empty() || text.size() > max_language_length) return false;
  const auto letter = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  };
  return letter(text[0]) &&
         std::all_of(text.begin(), text.end(), [&](char c) {
           return letter(c) || (c >= '0' && c <= '9') || c == '-';
         });
}

void sort_by_step(std::vector<TraceEvent>& events) {
  // The sort must be stable: choices with the same step keep the order in which they were listed,
  // which is the order they are made in.
  std::stable_sort(
      events.begin(), events.end(),
      [](const TraceEvent& a, const TraceEvent& b) { return a.step < b.step; });
}

bool shell_safe(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || std::string_view("@%+=:,./_-").find(c) !=
                                       std::string_view::npos;
}

// Quotes a word only when it is empty or holds a character outside the shell_safe set.
std::string shell_word(const std::string& word) {
  if (!word.empty() && std::all_of(word.begin(), word.end(), shell_safe)) {
    return word;
  }
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'') {
      // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one is
      // written and a new quote opened: a'b becomes 'a'\''b'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace

std::string link_fragment(const RunRecord& record) {
  std::string text = "steps=" + std::to_string(record.steps);
  for (std::size_t i = 0; i < record.events.size(); ++i) {
    text += i == 0 ? "&events=" : ",";
    text += format_trace_event(record.events[i]);
  }
  return text;
}

std::string link_fragment(const RunRecord& record, std::string_view language) {
  std::string text = link_fragment(record);
  if (!language.empty()) text += "&lang=" + std::string(language);
  return text;
}

// The language is read and dropped, but a bad one still makes the whole link fail.
std::string read_link(std::string_view fragment, RunRecord& record) {
  std::string language;
  return read_link(fragment, record, language);
}

std::string read_link(std::string_view fragment, RunRecord& record,
                      std::string& language) {
  if (fragment.size() > max_link_length) {
    return "link longer than " + std::to_string(max_link_length) +
           " characters";
  }
  bool have_steps = false;
  bool have_events = false;
  bool have_language = false;
  std::string steps_text;
  std::string language_text;
  std::vector<std::string> event_texts;
  for (std::string_view part : split(fragment, '&')) {
    const std::size_t equals = part.find('=');
    // Without an '=', the position is npos and the key is the whole part, which the test below
    // turns away.
    const std::string_view key = part.substr(0, equals);
    std::string value;
    if (equals == std::string_view::npos ||
        (key != "steps" && key != "events" && key != "lang")) {
      return bad("unknown part", part);
    }
    // Decoding comes after the split at '&', so an escaped '&' stays inside its value. Events are
    // split at commas after decoding, so "%2C" separates them just as a plain comma does.
    if (!percent_decode(part.substr(equals + 1), value)) {
      return bad("malformed percent escape in", part);
    }
    // Picks the flag of this key, so that one test catches a repeat of any of the three, even one
    // with an empty value.
    bool& seen = key == "steps"    ? have_steps
                 : key == "events" ? have_events
                                   : have_language;
    if (seen) return bad("repeated part", part);
    seen = true;
    if (key == "steps") {
      steps_text = value;
    } else if (key == "lang") {
      if (!language_tag(value)) {
        return bad(("bad language (letters, digits and hyphens, at most " +
                    std::to_string(max_language_length) + ") in")
                       .c_str(),
                   part);
      }
      language_text = value;
    } else if (!value.empty()) {
      // An empty list skips this loop, since split would make one empty event of it. Each text is
      // copied, because value ends with this pass.
      for (std::string_view text : split(value, ',')) {
        event_texts.emplace_back(text);
      }
    }
  }
  if (!have_steps) return "no step count (steps=N) in the link";

  // The step count and the events, read as the trace tool reads them.
  std::uint64_t steps = 0;
  if (const auto complaint = read_trace_number(steps_text, steps)) {
    return bad(*complaint);
  }
  // Tested before steps + 1 is formed below, which therefore cannot overflow.
  if (steps > max_link_steps) {
    return bad(("more steps than a link replays (at most " +
                std::to_string(max_link_steps) + "):")
                   .c_str(),
               steps_text);
  }
  // One step beyond the last: a choice made after it, not yet shown.
  std::vector<TraceEvent> events;
  if (const auto complaint = read_trace_events(event_texts, steps + 1, events)) {
    return bad(*complaint);
  }
  sort_by_step(events);
  // Nothing can be refused from here on, so the caller's record and language change together or
  // not at all.
  record.steps = steps;
  record.events = std::move(events);
  language = std::move(language_text);
  return {};
}

// With 10 steps, a choice stamped 11 was made after the last step and is dropped here, while
// link_fragment still writes it.
TraceOptions trace_options(const RunRecord& record) {
  TraceOptions options;
  options.steps = record.steps;
  for (const TraceEvent& event : record.events) {
    if (event.step <= record.steps) options.events.push_back(event);
  }
  return options;
}

std::string trace_command(const RunRecord& record) {
  return trace_command(record, false);
}

std::string trace_command(const RunRecord& record, bool derived) {
  std::string command =
      "quindarvex-trace --steps " + std::to_string(record.steps);
  if (derived) command += " --derived";
  for (const TraceEvent& event : trace_options(record).events) {
    command += " " + shell_word(format_trace_event(event));
  }
  return command;
}

void RecordedRun::step() { run_.step(); }

void RecordedRun::choose(TraceEvent event) {
  // Overwrites whatever step the event came with: after 10 steps the choice is stamped 11, also in
  // a replay.
  event.step = run_.steps() + 1;
  if (!relaunches(event)) {
    events_.push_back(event);
    run_.real_chosen(event);
    return;
  }
  // The choice must be in force in the animation before the run is told of the relaunch below.
  apply_trace_event(run_.animation(), event);
  // In the record before the run is told, so that what follows the run
  // finds it there.
  events_.push_back(event);
  run_.relaunched();
}

// Searches from the newest choice backwards and restamps the one found for the coming step; the
// record itself is not changed.
TraceEvent RecordedRun::relaunch_choice() const {
  TraceEvent event;
  event.kind = TraceEvent::keep;
  event.value = keep_original_command;
  // The last choice that launched the ball; a real ball's relaunches none.
  const auto last =
      std::find_if(events_.rbegin(), events_.rend(),
                   [](const TraceEvent& e) { return relaunches(e); });
  if (last != events_.rend()) event = *last;
  event.step = run_.steps() + 1;
  return event;
}

TraceEvent RecordedRun::relaunch() {
  const TraceEvent event = relaunch_choice();
  choose(event);
  return event;
}

void RecordedRun::replay(const RunRecord& record) {
  // The run goes back to its start before any choice is made, because choose takes its stamp from
  // the run's step count.
  run_.restart();
  events_.clear();
  TraceSchedule schedule(record.events);
  const auto choose_event = [this](const TraceEvent& event) { choose(event); };
  schedule.run_to(record.steps, choose_event, [this](std::uint64_t) {
    step();
    return true;
  });
  // Makes the choices stamped one past the last step, which no step of the loop above comes to.
  schedule.apply_after_last_step(choose_event);
}
