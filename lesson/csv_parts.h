// The run's CSV in parts that are written apart, each from a state that the
// run's timeline cached on the way (an exact starting point: the state
// itself, not a step worked out again), so that the rows of the parts,
// joined in order under the header, are byte for byte the CSV of the
// whole run. A part crosses as bytes to another instance of the same
// program (the page's workers run its module). No drawing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lesson/record.h"
#include "lesson/rewind.h"
#include "trace/csv.h"

struct CsvPart {
  // The part's last step (options.steps), the choices still to come after
  // its start, up to that step, and whether the derived columns are written.
  TraceOptions options;
  TraceStart start;
  bool header = false;  // the first part: the header before its rows
};

// At most `count` parts (one at least) of the CSV of `record`, the run that
// `timeline` holds at the step it shows, with the derived columns if
// `derived`: in order, of about equal numbers of rows, each from the last
// cached state at or before its share of the steps.
std::vector<CsvPart> csv_parts(const RunTimeline& timeline,
                               const RunRecord& record, bool derived,
                               std::size_t count);

// The part's rows (the header first in the first part), handed to `sink`;
// false as write_trace_rows returns it.
bool write_csv_part(const CsvPart& part, TraceSink& sink);

// The part as bytes, and back: nothing for bytes that are not a part's. The
// bytes are read by the same program only (they hold its state as it lies
// in its memory).
std::string csv_part_bytes(const CsvPart& part);
std::optional<CsvPart> read_csv_part(std::string_view bytes);
