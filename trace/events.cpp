#include "trace/events.h"

#include <iterator>
#include <utility>

#include "menus/menu_table.h"

namespace {

// The event names of the parameters, in parameter order.
constexpr std::string_view param_event_names[] = {
    "vxo", "vyo", "vthetao", "Y", "radius", "mass", "nu", "gravity"};
static_assert(std::size(param_event_names) == param_count,
              "one event name for every parameter");

constexpr std::string_view speed_event_name = "speed";

struct KeepName {
  std::string_view name;
  int command;
};
constexpr KeepName keep_names[] = {
    {"keep-original", keep_original_command},
    {"keep-modified", keep_modified_command},
};

bool is_entry(int value) { return value >= 1 && value <= menu_entry_count; }

// "NAME=V" with V one digit from 1 to 7; false if the text is not NAME=...
// at all, and `known` false with it true if the value is bad.
bool read_entry(std::string_view text, std::string_view name, bool& known,
                int& value) {
  if (text.size() != name.size() + 2 || text.substr(0, name.size()) != name ||
      text[name.size()] != '=') {
    return false;
  }
  const char digit = text.back();
  known = digit >= '1' && digit <= '0' + menu_entry_count;
  value = digit - '0';
  return true;
}

// The choice part of an event, without "@S:".
bool read_choice(std::string_view text, TraceEvent& event) {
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
  }
  return "";
}

std::string printable(std::string_view text) {
  static const char digits[] = "0123456789abcdef";
  std::string shown;
  for (unsigned char c : text) {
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
    if (value > (max_trace_number - digit) / 10) too_large = true;
    if (!too_large) value = value * 10 + digit;
  }
  if (too_large) return refused(TraceReason::number_too_large);
  if (value == 0) return refused(TraceReason::not_a_positive_integer);
  number = value;
  return std::nullopt;
}

std::optional<TraceComplaint> read_trace_event(std::string_view text,
                                               TraceEvent& event) {
  const TraceComplaint unknown{TraceReason::unknown_event, std::string(text)};
  std::string_view choice = text;
  std::string_view step_text = "1";
  if (!choice.empty() && choice.front() == '@') {
    const std::size_t colon = choice.find(':');
    if (colon == std::string_view::npos) return unknown;
    step_text = choice.substr(1, colon - 1);
    choice.remove_prefix(colon + 1);
  }
  TraceEvent parsed;
  if (!read_choice(choice, parsed)) return unknown;
  // The step is looked at only once the choice is good.
  if (const auto step = read_trace_number(step_text, parsed.step)) {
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
  for (std::size_t i = 0; i < parsed.size(); ++i) {
    if (parsed[i].step > last_step) {
      return TraceComplaint{TraceReason::event_step_beyond_last_step, texts[i]};
    }
  }
  events = std::move(parsed);
  return std::nullopt;
}

bool parse_trace_event(std::string_view text, TraceEvent& out) {
  return !read_trace_event(text, out).has_value();
}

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
    case TraceEvent::keep:
      for (const KeepName& keep : keep_names) {
        if (keep.command == event.value) return text + std::string(keep.name);
      }
      break;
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
    case TraceEvent::speed:
      return {speed_menu, event.value};
    case TraceEvent::keep:
      break;
  }
  return {top_menu, event.value};
}

void apply_trace_event(Animation& animation, const TraceEvent& event) {
  const MenuEntry entry = menu_entry_of(event);
  choose_menu_item(animation, entry.menu, entry.value);
}
