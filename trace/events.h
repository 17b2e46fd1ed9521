// A run's menu choices as events: "@2348:speed=5", the menu choice
// "speed=5" made just before step 2348. How an event is read and written,
// which menu entry it is, how it is applied, and what is wrong with text
// that is not one. Display-free and free of any I/O.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "menus/menu_logic.h"

// The largest step count, row interval and event step: 2^63 - 1, so that no
// step counter can wrap.
constexpr std::uint64_t max_trace_number = 9223372036854775807u;

// A menu choice made just before step `step`: the event "[@S:]CHOICE".
// CHOICE is a menu entry ("vyo=5", "speed=3", "keep-modified") or a free
// factor of a parameter ("vyo*1.50"): that parameter's reference value
// times any factor of two decimals within the parameter's range, chosen
// under the rules of a submenu entry.
struct TraceEvent {
  enum Kind { param, speed, keep, param_factor, real };
  Kind kind = param;
  int param_index = 0;  // kinds param and param_factor: the index 0 to 7
  // kind param and speed: the submenu entry, 1 to 7; kind keep:
  // keep_original_command or keep_modified_command; kind real: the
  // material's index in real_materials plus 1, 0 for none.
  int value = 1;
  std::uint64_t step = 1;  // 1 to max_trace_number
  // kind param_factor: the factor times 100; kind real: the friction
  // coefficient times 100, below 0 for the material's own.
  int hundredths = 100;
};

// The real ball beside the ideal one, "real=MATERIAL", "real=MATERIAL/MU"
// (MU from 0 to 10 with at most two decimals) or "real=off": no menu
// choice and no launch of the ideal ball, but the real ball that its next
// launch sets off. Every other event launches the ideal ball again.
bool relaunches(const TraceEvent& event);
constexpr int max_real_friction_hundredths = 1000;

// The factors that a free choice of a parameter may take, in hundredths:
// every menu factor (0.5 to 3) lies within, and so does no value for
// which the model stops being sound (Poisson's ratio up to 0.98, where
// 1 - nu^2 is still positive).
struct FactorRange {
  int least;
  int most;
};
FactorRange param_factor_range(int k);

// The event name of parameter k: "vxo", "vyo", "vthetao", "Y", "radius",
// "mass", "nu", "gravity".
std::string_view param_event_name(int k);

// The factor of a free choice as the model takes it: a float, as the
// menu's own factors are (2.00 is 2.0f, 0.95 is 0.95f).
float factor_of_hundredths(int hundredths);

// What is wrong with an argument.
enum class TraceReason {
  not_a_positive_integer,  // a step count or interval
  number_too_large,        // a step count or interval past max_trace_number
  unknown_event,
  event_step_too_large,  // "@S:" with S past max_trace_number
  event_step_beyond_last_step,
  // A free factor "NAME*F": F not a decimal number, more than two
  // decimals, or outside the parameter's range.
  factor_not_a_number,
  factor_too_many_digits,
  factor_out_of_range,
};

// A refused argument: why, and the argument as it was written.
struct TraceComplaint {
  TraceReason reason;
  std::string argument;
  int param_index = -1;  // factor_out_of_range: the parameter
};

// The words for a reason, as both the tool and the lesson say it, before
// the argument: "unknown event", "not a positive integer:".
const char* trace_reason_words(TraceReason reason);

// The words for a complaint, before its argument: the reason's words, and
// for a factor out of range that parameter's range, "factor out of range
// (nu*F takes F from 0.10 to 3.50):".
std::string trace_complaint_words(const TraceComplaint& complaint);

// The text as one printable line: bytes outside ' ' to '~', and the
// backslash, as \xNN.
std::string printable(std::string_view text);

// Reads a step count or interval: digits only, from 1 to max_trace_number.
// Leaves `number` alone when it complains.
std::optional<TraceComplaint> read_trace_number(std::string_view text,
                                                std::uint64_t& number);

// Reads one event. Leaves `event` alone when it complains.
std::optional<TraceComplaint> read_trace_event(std::string_view text,
                                               TraceEvent& event);

// Reads a list of events, each at a step up to `last_step`: all of them or
// none. The complaint is about the first bad one, where a step beyond
// `last_step` counts only once every event reads.
std::optional<TraceComplaint> read_trace_events(
    const std::vector<std::string>& texts, std::uint64_t last_step,
    std::vector<TraceEvent>& events);

// Reads one event. Returns false, and leaves `out` alone, for anything that
// is not an event.
bool parse_trace_event(std::string_view text, TraceEvent& out);

// The event as "@S:CHOICE", which parse_trace_event reads back.
std::string format_trace_event(const TraceEvent& event);

// A choice of the menu tree (the numbers of menus/menu_table.h): entry
// `value` of menu `menu`.
struct MenuEntry {
  int menu;
  int value;
};

// The event of a menu entry, at step 1: an entry of the speed or a
// parameter submenu, or a keep command of the top-level menu. Nothing for
// "Quit", an entry that opens a submenu, or anything that is no entry.
std::optional<TraceEvent> trace_event_of(MenuEntry entry);

// The menu entry of the event's choice. A free factor has none: its
// parameter's submenu with value 0.
MenuEntry menu_entry_of(const TraceEvent& event);

// Makes the event's menu choice, as the window's menu makes it.
void apply_trace_event(Animation& animation, const TraceEvent& event);
