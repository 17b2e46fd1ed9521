#include "tools/trace.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "menus/menu_logic.h"
#include "model/ball_model.h"
#include "tools/number_format.h"

namespace {

constexpr std::uint64_t reference_bounce_steps = 2347;

constexpr const char* usage_text =
    "usage: quindarvex-trace [--steps N] [--every K] [EVENT ...]\n"
    "\n"
    "Runs the bouncing-ball model without a window and prints CSV: a header,\n"
    "then for every step n from 1 to N that is a multiple of K the state\n"
    "after step n.\n"
    "\n"
    "  --steps N   number of steps (default 2347, one bounce of the\n"
    "              reference ball)\n"
    "  --every K   print every K-th step (default 1)\n"
    "  --help      print this text\n"
    "\n"
    "EVENT is [@S:]CHOICE, the menu choice CHOICE made just before step S\n"
    "(default 1); events for the same step apply in the order given.\n"
    "CHOICE is one of\n"
    "  vxo=V vyo=V vthetao=V Y=V radius=V mass=V nu=V gravity=V\n"
    "              scale that parameter by menu entry V (1 to 7:\n"
    "              -50% -25% -5% +5% +25% +100% +200%)\n"
    "  speed=V     flight time step from speed entry V (1 slower ...\n"
    "              3 demo speed ... 7 super fastest)\n"
    "  keep-original   \"demo keep original data\"\n"
    "  keep-modified   \"demo keep modified data from now\"\n"
    "\n"
    "Exit status: 0 on success, 1 when the output cannot be written, 2 on\n"
    "bad input.\n";

constexpr const char* accepted_forms =
    "accepted: --steps N, --every K, --help, [@S:]CHOICE with CHOICE one of "
    "vxo=V vyo=V vthetao=V Y=V radius=V mass=V nu=V gravity=V speed=V "
    "keep-original keep-modified (V from 1 to 7; N, K, S positive integers; "
    "S at most N)";

constexpr const char* csv_header =
    "step,phase,sim_clock,ball_x,ball_y,ball_angle,vxo,vyo,vthetao,"
    "flight_time,contact_time\n";

using Handler = void (*)(Animation&, int);

struct Choice {
  std::string_view name;
  Handler handler;
  int value;  // 0: the entry value follows as "=V"
};

template <int k>
void param_choice(Animation& a, int value) {
  choose_param(a, k, value);
}
void keep_original(Animation& a, int) { choose_keep(a, keep_original_command); }
void keep_modified(Animation& a, int) { choose_keep(a, keep_modified_command); }

constexpr Choice choices[] = {
    {"vxo", param_choice<0>, 0},         {"vyo", param_choice<1>, 0},
    {"vthetao", param_choice<2>, 0},     {"Y", param_choice<3>, 0},
    {"radius", param_choice<4>, 0},      {"mass", param_choice<5>, 0},
    {"nu", param_choice<6>, 0},          {"gravity", param_choice<7>, 0},
    {"speed", choose_speed, 0},          {"keep-original", keep_original, 1},
    {"keep-modified", keep_modified, 1},
};

struct Event {
  std::uint64_t step;
  Handler handler;
  int value;
};

struct Options {
  std::uint64_t steps = reference_bounce_steps;
  std::uint64_t every = 1;
  std::vector<Event> events;
};

// A positive decimal integer, digits only, that fits in 63 bits.
bool parse_positive(std::string_view text, std::uint64_t& result) {
  if (text.empty() || text.size() > 18) return false;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value == 0) return false;
  result = value;
  return true;
}

bool parse_event(std::string_view text, Event& event) {
  event.step = 1;
  if (!text.empty() && text.front() == '@') {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return false;
    if (!parse_positive(text.substr(1, colon - 1), event.step)) return false;
    text.remove_prefix(colon + 1);
  }
  for (const Choice& choice : choices) {
    if (choice.value != 0) {
      if (text != choice.name) continue;
      event.handler = choice.handler;
      event.value = choice.value;
      return true;
    }
    if (text.size() == choice.name.size() + 2 &&
        text.substr(0, choice.name.size()) == choice.name &&
        text[choice.name.size()] == '=') {
      const char digit = text.back();
      if (digit < '1' || digit > '0' + menu_entry_count) return false;
      event.handler = choice.handler;
      event.value = digit - '0';
      return true;
    }
  }
  return false;
}

// The argument as printable text, so that the complaint stays one line.
std::string printable(std::string_view text) {
  std::string shown;
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      shown += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      shown += escaped;
    }
  }
  return shown;
}

// Output that cannot be written is a failure, not a success.
int finish(std::FILE* out, std::FILE* err, bool failed) {
  if (std::fflush(out) != 0 || std::ferror(out) != 0 || failed) {
    std::fprintf(err, "quindarvex-trace: cannot write the output: %s\n",
                 std::strerror(errno));
    return 1;
  }
  return 0;
}

int complain(std::FILE* err, std::string_view argument, const char* reason) {
  std::fprintf(err, "quindarvex-trace: %s '%s'; %s\n", reason,
               printable(argument).c_str(), accepted_forms);
  return 2;
}

// Buffered CSV writer; numbers are formatted as printf's "%.9g" and "%.17g"
// would format them, without printf's per-call cost.
class RowWriter {
 public:
  explicit RowWriter(std::FILE* out) : out_(out) {}
  ~RowWriter() { flush(); }
  RowWriter(const RowWriter&) = delete;
  RowWriter& operator=(const RowWriter&) = delete;

  void text(std::string_view s) {
    reserve(s.size());
    std::memcpy(buffer_ + used_, s.data(), s.size());
    used_ += s.size();
  }
  void integer(std::uint64_t value) {
    reserve(max_field);
    used_ = static_cast<std::size_t>(
        std::to_chars(buffer_ + used_, buffer_ + capacity, value).ptr -
        buffer_);
  }
  // Column `column` of the row: a value equal bit for bit to the column's
  // last one (the launch velocities and the contact clock hold still over a
  // whole flight) reuses its text.
  void real(double value, int precision, std::size_t column) {
    LastField& last = last_[column];
    if (last.size == 0 || std::memcmp(&last.value, &value, sizeof value) != 0) {
      last.value = value;
      last.size = static_cast<std::size_t>(
          format_general(last.text, last.text + sizeof last.text, value,
                         precision) -
          last.text);
    }
    text(std::string_view(last.text, last.size));
  }
  void flush() {
    if (used_ > 0 && std::fwrite(buffer_, 1, used_, out_) != used_) {
      failed_ = true;
    }
    used_ = 0;
  }
  // Whether some output could not be written (a full disk, a closed pipe).
  bool failed() const { return failed_; }

 private:
  static constexpr std::size_t capacity = 1 << 16;
  static constexpr std::size_t max_field = 64;
  static constexpr std::size_t max_columns = 16;
  void reserve(std::size_t size) {
    if (used_ + size > capacity) flush();
  }
  struct LastField {
    double value = 0;
    std::size_t size = 0;  // 0: nothing formatted yet
    char text[max_field];
  };
  std::FILE* out_;
  std::size_t used_ = 0;
  bool failed_ = false;
  LastField last_[max_columns];
  char buffer_[capacity];
};

void write_row(RowWriter& w, std::uint64_t step, const ModelState& m) {
  const BallParams& p = m.current_params;
  const float floats[] = {m.sim_clock, m.ball_x, m.ball_y,  m.ball_angle,
                          p.vxo,       p.vyo,    p.vthetao, m.flight_time};
  w.integer(step);
  w.text(",");
  w.integer(static_cast<std::uint64_t>(m.ball_phase));
  std::size_t column = 0;
  for (float value : floats) {
    w.text(",");
    w.real(value, 9, column++);
  }
  w.text(",");
  w.real(m.contact_time, 17, column);
  w.text("\n");
}

}  // namespace

int trace_main(int argc, const char* const* argv, std::FILE* out,
               std::FILE* err) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") {
      std::fputs(usage_text, out);
      return finish(out, err, false);
    }
    if (arg == "--steps" || arg == "--every") {
      std::uint64_t& target = arg == "--steps" ? options.steps : options.every;
      if (i + 1 >= argc) return complain(err, arg, "missing number after");
      if (!parse_positive(argv[i + 1], target)) {
        return complain(err, argv[i + 1], "not a positive integer:");
      }
      ++i;
      continue;
    }
    if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
      return complain(err, arg, "unknown option");
    }
    Event event{};
    if (!parse_event(arg, event)) return complain(err, arg, "unknown event");
    options.events.push_back(event);
  }
  for (const Event& event : options.events) {
    if (event.step > options.steps) {
      return complain(err, std::to_string(event.step),
                      "event step beyond the last step:");
    }
  }
  std::stable_sort(
      options.events.begin(), options.events.end(),
      [](const Event& a, const Event& b) { return a.step < b.step; });

  Animation animation;
  RowWriter writer(out);
  writer.text(csv_header);
  auto next_event = options.events.cbegin();
  for (std::uint64_t step = 1; step <= options.steps; ++step) {
    for (; next_event != options.events.cend() && next_event->step == step;
         ++next_event) {
      next_event->handler(animation, next_event->value);
    }
    advance_ball(animation.model);
    if (step % options.every == 0) write_row(writer, step, animation.model);
    if (writer.failed()) break;
  }
  writer.flush();
  return finish(out, err, writer.failed());
}
