// The trace's CSV for a spreadsheet: the same rows with the decimal mark and
// the field separator of the reader's country, under a header that the
// caller writes in the reader's language, each column with its unit. The
// numbers keep the CSV's digits. Display-free and free of any I/O.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "trace/csv.h"

// How a spreadsheet reads numbers and fields.
struct SpreadsheetMarks {
  char decimal;    // '.' or ','
  char separator;  // ',', ';' or a tab, not the decimal mark
};

// Where decimals are written with a point, and where with a comma.
inline constexpr SpreadsheetMarks decimal_point_marks{'.', ','};
inline constexpr SpreadsheetMarks decimal_comma_marks{',', ';'};

struct SpreadsheetOptions {
  SpreadsheetMarks marks = decimal_point_marks;
  // The header's cells, one for each of trace_csv_columns(options), in
  // that order: the column's name and unit as the reader reads them. A cell
  // that holds the separator, a quote or a line break is quoted.
  std::vector<std::string> labels;
  // UTF-8's byte order mark first, by which a spreadsheet knows the labels'
  // letters for UTF-8 ones.
  bool byte_order_mark = true;
};

// The names of the CSV's columns, as its header gives them, in order: with
// the derived ones if `derived`, then the real ball's if `real`.
std::vector<std::string> trace_csv_columns(bool derived, bool real = false);

// The same for the CSV of `options`.
std::vector<std::string> trace_csv_columns(const TraceOptions& options);

// Whether numbers and fields written with `marks` read back apart.
bool valid_spreadsheet_marks(SpreadsheetMarks marks);

// The CSV of `options` for a spreadsheet, handed to `sink` in whole rows:
// the labels' header, then the rows of write_trace_csv with each decimal
// point and each comma between fields replaced by `spreadsheet.marks`.
// Returns false, having written nothing, if the marks are not valid or the
// labels are not one for each column; otherwise as write_trace_csv does.
bool write_spreadsheet_csv(const TraceOptions& options,
                           const SpreadsheetOptions& spreadsheet,
                           TraceSink& sink);

// What turns the trace's CSV of `options`' columns into the spreadsheet's
// as it goes to `sink`: with the labels' header for the trace's where
// `header` (the rows then begin with the trace's header), otherwise rows
// alone, as the parts of a CSV written apart come (lesson/csv_parts.h).
// nullptr where write_spreadsheet_csv would write nothing.
std::unique_ptr<TraceSink> make_spreadsheet_sink(
    const SpreadsheetOptions& spreadsheet, const TraceOptions& options,
    bool header, TraceSink& sink);

// The same as one string; empty where nothing would be written.
std::string spreadsheet_csv(const TraceOptions& options,
                            const SpreadsheetOptions& spreadsheet);
