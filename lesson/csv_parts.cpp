#include "lesson/csv_parts.h"

#include <cstring>
#include <type_traits>

namespace {

// A part's bytes: this head, then its events.
struct PartHead {
  Animation animation;
  std::uint64_t start_steps;
  std::uint64_t last_step;
  std::uint64_t event_count;
  std::int32_t bounces;
  std::int32_t derived;
  std::int32_t header;
};
static_assert(std::is_trivially_copyable_v<PartHead> &&
                  std::is_trivially_copyable_v<TraceEvent>,
              "a part crosses as the bytes of its state");

}  // namespace

std::vector<CsvPart> csv_parts(const RunTimeline& timeline,
                               const RunRecord& record, bool derived,
                               std::size_t count) {
  const TraceOptions whole = trace_options(record);
  const std::uint64_t steps = whole.steps;
  // The real ball beside is not in the cached states: its run is written
  // whole, from the start.
  if (real_columns(whole)) count = 1;
  // The cached states of the run shown: none past its step, and none with
  // a choice that it has not made (one made after the step shown).
  std::vector<RunTimeline::CachedRun> starts;
  for (const RunTimeline::CachedRun& c : timeline.cached_runs()) {
    if (c.steps < steps && c.events <= whole.events.size()) starts.push_back(c);
  }
  std::vector<CsvPart> parts;
  CsvPart first;
  first.header = true;
  parts.push_back(first);
  std::size_t next = 0;
  for (std::size_t k = 1; k < count; ++k) {
    const std::uint64_t share = steps / count * k + steps % count * k / count;
    // The last state at or before the share, past the last part's start.
    const RunTimeline::CachedRun* from = nullptr;
    for (; next < starts.size() && starts[next].steps <= share; ++next) {
      if (starts[next].steps > parts.back().start.steps) from = &starts[next];
    }
    if (from == nullptr) continue;
    CsvPart part;
    part.start = {from->run->animation, from->steps, from->run->bounces};
    part.options.events.assign(
        whole.events.begin() + static_cast<std::ptrdiff_t>(from->events),
        whole.events.end());
    parts.push_back(part);
  }
  // Each part ends where the next starts, and takes the choices up to there.
  for (std::size_t i = 0; i < parts.size(); ++i) {
    CsvPart& part = parts[i];
    part.options.derived = derived;
    part.options.steps =
        i + 1 < parts.size() ? parts[i + 1].start.steps : steps;
    if (i == 0) part.options.events = whole.events;
    std::vector<TraceEvent>& events = part.options.events;
    while (!events.empty() && events.back().step > part.options.steps) {
      events.pop_back();
    }
  }
  return parts;
}

bool write_csv_part(const CsvPart& part, TraceSink& sink) {
  if (part.header) {
    const std::string header = trace_csv_header_line(part.options);
    if (!sink.write(header.data(), header.size())) return false;
  }
  return write_trace_rows(part.options, part.start, sink);
}

std::string csv_part_bytes(const CsvPart& part) {
  const PartHead head{part.start.animation, part.start.steps,
                      part.options.steps,   part.options.events.size(),
                      part.start.bounces,   part.options.derived ? 1 : 0,
                      part.header ? 1 : 0};
  std::string bytes(sizeof head + head.event_count * sizeof(TraceEvent), '\0');
  std::memcpy(bytes.data(), &head, sizeof head);
  if (head.event_count > 0) {
    std::memcpy(bytes.data() + sizeof head, part.options.events.data(),
                head.event_count * sizeof(TraceEvent));
  }
  return bytes;
}

std::optional<CsvPart> read_csv_part(std::string_view bytes) {
  PartHead head;
  if (bytes.size() < sizeof head) return std::nullopt;
  std::memcpy(&head, bytes.data(), sizeof head);
  if ((bytes.size() - sizeof head) / sizeof(TraceEvent) != head.event_count ||
      (bytes.size() - sizeof head) % sizeof(TraceEvent) != 0) {
    return std::nullopt;
  }
  CsvPart part;
  part.start = {head.animation, head.start_steps, head.bounces};
  part.options.steps = head.last_step;
  part.options.derived = head.derived != 0;
  part.header = head.header != 0;
  part.options.events.resize(head.event_count);
  if (head.event_count > 0) {
    std::memcpy(part.options.events.data(), bytes.data() + sizeof head,
                head.event_count * sizeof(TraceEvent));
  }
  return part;
}
