/*
 * Converts between event text such as "@2348:speed=5", TraceEvent values and menu entries, and
 * makes an event's choice on an Animation. Reading goes inward from a list to a single event, then
 * to its choice and last to its step, and the caller's output is assigned only once everything has
 * been accepted. Reader, formatter and complaint words share the same name and range tables, so
 * the spelling written is the spelling read. A parameter's index ties these together: it is the
 * position in both tables and the offset of its submenu from first_param_menu. No state is kept
 * between calls.
 */
#include "trace/events.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "menus/menu_table.h"
#include "model/real_contact.h"

namespace {

// The event names of the parameters, in parameter order.
constexpr std::string_view param_event_names[] = {
    "vxo", "vyo", "vthetao", "Y", "radius", "mass", "nu", "gravity"};
// This checks the count only. The order matters as much: a position here becomes param_index,
// which picks the factor range and the submenu.
static_assert(std::size(param_event_names) == param_count,
              "one event name for every parameter");

constexpr std::string_view speed_event_name = "speed";

// Each pair is searched both ways: by name when reading, by command when formatting.
struct KeepName {
  std::string_view name;
  int command;
};
constexpr KeepName keep_names[] = {
    {"keep-original", keep_original_command},
    {"keep-modified", keep_modified_command},
};

// Entries count from 1. The value 0, which menu_entry_of gives for a free factor, is therefore no
// entry.
bool is_entry(int value) { return value >= 1 && value <= menu_entry_count; }

// Every parameter from a tenth to four times its reference value, but
// Poisson's ratio only to 3.5 times its 0.28: 0.98, where 1 - nu^2 is still
// positive (3.57 times would make it 1.0).
constexpr FactorRange factor_ranges[] = {
    {10, 400}, {10, 400}, {10, 400}, {10, 400},
    {10, 400}, {10, 400}, {10, 350}, {10, 400}};
// The rows follow the order of param_event_names, so the narrower range must stay in the seventh
// place, that of "nu".
static_assert(std::size(factor_ranges) == param_count,
              "one factor range for every parameter");

// Works in integers, so nothing is rounded: 150 gives "1.50" and 5 gives "0.05". The argument must
// not be negative, since a negative remainder would yield characters below '0'.
std::string two_decimals(int hundredths) {
  std::string text = std::to_string(hundredths / 100) + ".";
  const int rest = hundredths % 100;
  text += static_cast<char>('0' + rest / 10);
  text += static_cast<char>('0' + rest % 10);
  return text;
}

// "NAME*F": false if the text is not NAME*... at all; otherwise the reason
// when F is bad, nothing when it is good (with `hundredths` set). F is
// digits, then optionally '.' and one or two digits.
bool read_factor(std::string_view text, int k, std::optional<TraceReason>& bad,
                 int& hundredths) {
  const std::string_view name = param_event_names[k];
  // The size test comes first so that text[name.size()] exists; a bare "vyo" stops here.
  if (text.size() <= name.size() || text.substr(0, name.size()) != name ||
      text[name.size()] != '*') {
    return false;
  }
  const std::string_view number = text.substr(name.size() + 1);
  const std::size_t point = number.find('.');
  const std::string_view whole = number.substr(0, point);
  const std::string_view decimals =
      point == std::string_view::npos ? std::string_view() : number.substr(point + 1);
  const auto all_digits = [](std::string_view digits) {
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
    }
    return true;
  };
  // This refuses "*.5" (no whole part), "*1." (a point without decimals) and "*1.2.3", whose
  // second point ends up among the decimals.
  if (whole.empty() || !all_digits(whole) || !all_digits(decimals) ||
      (point != std::string_view::npos && decimals.empty())) {
    bad = TraceReason::factor_not_a_number;
    return true;
  }
  // Counted only after the digit check, so "1.2x5" is reported as no number. "1.500" is refused
  // although its last zero adds nothing.
  if (decimals.size() > 2) {
    bad = TraceReason::factor_too_many_digits;
    return true;
  }
  // Past the largest range anyway: no need to read on.
  long value = 0;
  // Capping at every digit keeps the value small however long the text is: at most 1000009 before
  // the cap, and 10000000 after the scaling below, which fits even a 32-bit long and is still out
  // of range.
  for (char c : whole) {
    value = std::min(value * 10 + (c - '0'), 100000L);
  }
  value *= 100;
  // The first decimal counts tens of hundredths: "1.5" gives 100 + 50 = 150, while "1.05" gives
  // 100 + 0 + 5 = 105.
  if (decimals.size() >= 1) value += 10 * (decimals[0] - '0');
  if (decimals.size() == 2) value += decimals[1] - '0';
  const FactorRange range = factor_ranges[k];
  if (value < range.least || value > range.most) {
    bad = TraceReason::factor_out_of_range;
    return true;
  }
  bad.reset();
  hundredths = static_cast<int>(value);
  return true;
}

// "NAME=V" with V one digit from 1 to 7; false if the text is not NAME=...
// at all, and `known` false with it true if the value is bad.
bool read_entry(std::string_view text, std::string_view name, bool& known,
                int& value) {
  // The exact length allows one character after '=', so "vyo=10" does not match at all and ends as
  // an unknown event.
  if (text.size() != name.size() + 2 || text.substr(0, name.size()) != name ||
      text[name.size()] != '=') {
    return false;
  }
  const char digit = text.back();
  // The comparison relies on menu_entry_count being a single digit. `value` is set even for a bad
  // character, so callers must look at `known` first.
  known = digit >= '1' && digit <= '0' + menu_entry_count;
  value = digit - '0';
  return true;
}

// "real=off", "real=MATERIAL" or "real=MATERIAL/MU"; false for anything
// else. MU as a free factor's F, from 0 to 10.
bool read_real(std::string_view text, TraceEvent& event) {
  constexpr std::string_view prefix = "real=";
  if (text.substr(0, prefix.size()) != prefix) return false;
  text.remove_prefix(prefix.size());
  const std::size_t slash = text.find('/');
  const std::string_view name = text.substr(0, slash);
  int value = 0;
  if (name != "off") {
    // The index is found by pointer difference, which needs find_real_material to return a pointer
    // into real_materials. Adding 1 leaves 0 free for "off".
    const RealMaterial* material = find_real_material(name);
    if (material == nullptr) return false;
    value = static_cast<int>(material - real_materials) + 1;
  }
  // Stays at -1 when no "/MU" is given, which stands for the material's own friction; 0 is a
  // genuine coefficient.
  int hundredths = -1;
  if (slash != std::string_view::npos) {
    const std::string_view number = text.substr(slash + 1);
    const std::size_t point = number.find('.');
    const std::string_view whole = number.substr(0, point);
    const std::string_view decimals = point == std::string_view::npos
                                          ? std::string_view()
                                          : number.substr(point + 1);
    const auto digits = [](std::string_view d, std::size_t most) {
      if (d.empty() || d.size() > most) return false;
      for (char c : d) {
        if (c < '0' || c > '9') return false;
      }
      return true;
    };
    // "off" takes no friction, so "real=off/0.5" is refused. Two whole digits are enough for "10"
    // and bound the sum below at 9999.
    if (value == 0 || !digits(whole, 2) ||
        (point != std::string_view::npos && !digits(decimals, 2))) {
      return false;
    }
    hundredths = 0;
    for (char c : whole) hundredths = hundredths * 10 + (c - '0');
    hundredths *= 100;
    if (decimals.size() >= 1) hundredths += 10 * (decimals[0] - '0');
    if (decimals.size() == 2) hundredths += decimals[1] - '0';
    // The limit itself is accepted: "10.00" gives 1000 and passes, "10.01" gives 1001 and does
    // not.
    if (hundredths > max_real_friction_hundredths) return false;
  }
  // The event is written only after the last check, so read_choice can go on with it unchanged
  // after a refusal.
  event.kind = TraceEvent::real;
  event.value = value;
  event.hundredths = hundredths;
  return true;
}

// The choice part of an event, without "@S:": false if it is no choice,
// with `bad` set if it is a free factor that is bad.
bool read_choice(std::string_view text, TraceEvent& event,
                 std::optional<TraceReason>& bad, int& bad_param) {
  // Factors are tried first, but the order decides nothing: the '*' or '=' right after the name
  // keeps the two forms apart. Once a name and '*' match, a bad factor ends the search with its
  // own reason.
  for (int k = 0; k < param_count; ++k) {
    int hundredths = 0;
    if (read_factor(text, k, bad, hundredths)) {
      if (bad) {
        bad_param = k;
        return false;
      }
      event.kind = TraceEvent::param_factor;
      event.param_index = k;
      // Replaces the default of 1, which would look like a submenu entry.
      event.value = 0;
      event.hundredths = hundredths;
      return true;
    }
  }
  if (read_real(text, event)) return true;
  for (const KeepName& keep : keep_names) {
    if (text == keep.name) {
      event.kind = TraceEvent::keep;
      event.value = keep.command;
      return true;
    }
  }
  bool known = false;
  int value = 0;
  for (int k = 0; k < param_count; ++k) {
    if (read_entry(text, param_event_names[k], known, value)) {
      // No other name can match the same text, so the search ends here; with `bad` unset the
      // caller reports an unknown event.
      if (!known) return false;
      event.kind = TraceEvent::param;
      event.param_index = k;
      event.value = value;
      return true;
    }
  }
  if (read_entry(text, speed_event_name, known, value) && known) {
    event.kind = TraceEvent::speed;
    event.value = value;
    return true;
  }
  return false;
}

}  // namespace

FactorRange param_factor_range(int k) {
  // An index outside the table gives the range 0 to 0, which holds no usable factor.
  if (k < 0 || k >= param_count) return {0, 0};
  return factor_ranges[k];
}

std::string_view param_event_name(int k) {
  if (k < 0 || k >= param_count) return {};
  return param_event_names[k];
}

float factor_of_hundredths(int hundredths) {
  // Dividing in double and narrowing at the end avoids the error that multiplying by 0.01f would
  // bring in.
  return static_cast<float>(static_cast<double>(hundredths) / 100.0);
}

const char* trace_reason_words(TraceReason reason) {
  switch (reason) {
    case TraceReason::not_a_positive_integer:
      return "not a positive integer:";
    case TraceReason::number_too_large:
      return "number too large (at most 9223372036854775807):";
    case TraceReason::unknown_event:
      return "unknown event";
    case TraceReason::event_step_too_large:
      return "event step too large (at most 9223372036854775807):";
    case TraceReason::event_step_beyond_last_step:
      return "event step beyond the last step:";
    case TraceReason::factor_not_a_number:
      return "factor not a number:";
    case TraceReason::factor_too_many_digits:
      return "factor with more than two decimals:";
    case TraceReason::factor_out_of_range:
      return "factor out of range:";
  }
  return "";
}

std::string trace_complaint_words(const TraceComplaint& complaint) {
  // A complaint whose param_index is still -1 falls through to the plain words, so the table is
  // never read out of bounds.
  if (complaint.reason == TraceReason::factor_out_of_range &&
      complaint.param_index >= 0 && complaint.param_index < param_count) {
    const FactorRange range = factor_ranges[complaint.param_index];
    return "factor out of range (" +
           std::string(param_event_names[complaint.param_index]) +
           "*F takes F from " + two_decimals(range.least) + " to " +
           two_decimals(range.most) + "):";
  }
  return trace_reason_words(complaint.reason);
}

std::string printable(std::string_view text) {
  static const char digits[] = "0123456789abcdef";
  std::string shown;
  // The bytes are taken as unsigned: where char is signed, a byte from 0x80 up would be negative
  // and so would the index c >> 4.
  for (unsigned char c : text) {
    // The backslash is escaped too, as \x5c, so that a written "\x41" cannot be confused with an
    // escaped byte.
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      shown += static_cast<char>(c);
    } else {
      shown += "\\x";
      shown += digits[c >> 4];
      shown += digits[c & 15];
    }
  }
  return shown;
}

std::optional<TraceComplaint> read_trace_number(std::string_view text,
                                                std::uint64_t& number) {
  const auto refused = [text](TraceReason reason) {
    return TraceComplaint{reason, std::string(text)};
  };
  if (text.empty()) return refused(TraceReason::not_a_positive_integer);
  std::uint64_t value = 0;
  bool too_large = false;
  for (char c : text) {
    if (c < '0' || c > '9') return refused(TraceReason::not_a_positive_integer);
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, so the sum cannot wrap. With value 922337203685477580 a digit 7
    // reaches the maximum exactly and passes, while an 8 lowers the quotient to ...579 and is
    // refused. The loop still runs on, so that a later non-digit is reported as no integer rather
    // than as too large.
    if (value > (max_trace_number - digit) / 10) too_large = true;
    if (!too_large) value = value * 10 + digit;
  }
  if (too_large) return refused(TraceReason::number_too_large);
  // Zero is known only after the loop, since leading zeros are allowed: "007" reads as 7, "000" is
  // refused.
  if (value == 0) return refused(TraceReason::not_a_positive_integer);
  number = value;
  return std::nullopt;
}

std::optional<TraceComplaint> read_trace_event(std::string_view text,
                                               TraceEvent& event) {
  const TraceComplaint unknown{TraceReason::unknown_event, std::string(text)};
  std::string_view choice = text;
  // An event without "@S:" happens before the first step.
  std::string_view step_text = "1";
  if (!choice.empty() && choice.front() == '@') {
    const std::size_t colon = choice.find(':');
    if (colon == std::string_view::npos) return unknown;
    // For "@2348:speed=5" the colon is at 5, which leaves four characters, "2348". "@:speed=5"
    // leaves an empty step, refused below as an unknown event.
    step_text = choice.substr(1, colon - 1);
    choice.remove_prefix(colon + 1);
  }
  TraceEvent parsed;
  std::optional<TraceReason> bad;
  int bad_param = -1;
  if (!read_choice(choice, parsed, bad, bad_param)) {
    if (bad) return TraceComplaint{*bad, std::string(text), bad_param};
    return unknown;
  }
  // The step is looked at only once the choice is good.
  if (const auto step = read_trace_number(step_text, parsed.step)) {
    // Only an oversized step has a reason of its own; "@0:speed=5" and "@x:speed=5" are unknown
    // events.
    if (step->reason == TraceReason::number_too_large) {
      return TraceComplaint{TraceReason::event_step_too_large,
                            std::string(text)};
    }
    return unknown;
  }
  event = parsed;
  return std::nullopt;
}

std::optional<TraceComplaint> read_trace_events(
    const std::vector<std::string>& texts, std::uint64_t last_step,
    std::vector<TraceEvent>& events) {
  std::vector<TraceEvent> parsed;
  for (const std::string& text : texts) {
    TraceEvent event;
    if (auto complaint = read_trace_event(text, event)) return complaint;
    parsed.push_back(event);
  }
  // A second pass, so a text that does not read is reported ahead of an earlier event whose step
  // is too late. parsed[i] comes from texts[i], which gives the complaint its argument.
  for (std::size_t i = 0; i < parsed.size(); ++i) {
    if (parsed[i].step > last_step) {
      return TraceComplaint{TraceReason::event_step_beyond_last_step, texts[i]};
    }
  }
  // Replaces whatever the list held, and keeps the order given: the events are not sorted by step.
  events = std::move(parsed);
  return std::nullopt;
}

bool parse_trace_event(std::string_view text, TraceEvent& out) {
  return !read_trace_event(text, out).has_value();
}

// The step is always written, so "speed=5" comes back as "@1:speed=5". An index or command outside
// the tables leaves the bare "@S:", which does not read as an event.
std::string format_trace_event(const TraceEvent& event) {
  std::string text = "@" + std::to_string(event.step) + ":";
  switch (event.kind) {
    case TraceEvent::param:
      if (event.param_index < 0 || event.param_index >= param_count) break;
      return text + std::string(param_event_names[event.param_index]) + "=" +
             std::to_string(event.value);
    case TraceEvent::speed:
      return text + std::string(speed_event_name) + "=" +
             std::to_string(event.value);
    case TraceEvent::param_factor:
      if (event.param_index < 0 || event.param_index >= param_count) break;
      return text + std::string(param_event_names[event.param_index]) + "*" +
             two_decimals(event.hundredths);
    case TraceEvent::keep:
      for (const KeepName& keep : keep_names) {
        if (keep.command == event.value) return text + std::string(keep.name);
      }
      break;
    case TraceEvent::real: {
      // The value 0 gives index -1 and so "real=off"; the friction is then dropped, as the reader
      // takes none after "off".
      const int index = event.value - 1;
      if (index < 0 || static_cast<std::size_t>(index) >= real_material_count) {
        return text + "real=off";
      }
      text += "real=" + std::string(real_materials[index].name);
      if (event.hundredths >= 0) text += "/" + two_decimals(event.hundredths);
      return text;
    }
  }
  return text;
}

std::optional<TraceEvent> trace_event_of(MenuEntry entry) {
  TraceEvent event;
  event.value = entry.value;
  if (entry.menu == speed_menu && is_entry(entry.value)) {
    event.kind = TraceEvent::speed;
    return event;
  }
  // Relies on the parameter submenus being numbered in parameter order from first_param_menu,
  // below top_menu. menu_entry_of adds back the offset subtracted here.
  if (entry.menu >= first_param_menu && entry.menu < top_menu &&
      is_entry(entry.value)) {
    event.kind = TraceEvent::param;
    event.param_index = entry.menu - first_param_menu;
    return event;
  }
  if (entry.menu == top_menu && (entry.value == keep_original_command ||
                                 entry.value == keep_modified_command)) {
    event.kind = TraceEvent::keep;
    return event;
  }
  return std::nullopt;
}

MenuEntry menu_entry_of(const TraceEvent& event) {
  switch (event.kind) {
    case TraceEvent::param:
      return {first_param_menu + event.param_index, event.value};
    case TraceEvent::param_factor:
      return {first_param_menu + event.param_index, 0};
    case TraceEvent::speed:
      return {speed_menu, event.value};
    case TraceEvent::keep:
    case TraceEvent::real:
      break;
  }
  // A real ball gets 0 rather than its material number, which could otherwise be taken for a
  // command of the top menu.
  return {top_menu, event.kind == TraceEvent::real ? 0 : event.value};
}

bool relaunches(const TraceEvent& event) {
  return event.kind != TraceEvent::real;
}

void apply_trace_event(Animation& animation, const TraceEvent& event) {
  if (event.kind == TraceEvent::real) return;  // the ideal ball's untouched
  if (event.kind == TraceEvent::param_factor) {
    // Free factors are handled apart because their menu entry has value 0 and does not carry the
    // factor. An index out of range changes nothing.
    if (event.param_index >= 0 && event.param_index < param_count) {
      choose_param_factor(animation, event.param_index,
                          factor_of_hundredths(event.hundredths));
    }
    return;
  }
  const MenuEntry entry = menu_entry_of(event);
  choose_menu_item(animation, entry.menu, entry.value);
}
