#include "trace/spreadsheet.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

// The names of a header's columns, which it parts with commas.
void add_columns(std::vector<std::string>& columns, std::string_view header) {
  while (!header.empty()) {
    const std::size_t end = std::min(header.find(','), header.size());
    columns.emplace_back(header.substr(0, end));
    header.remove_prefix(std::min(end + 1, header.size()));
  }
}

// A header cell as RFC 4180 writes it: quoted, its quotes doubled, only if
// it holds the separator, a quote or a line break.
void add_cell(std::string& line, const std::string& cell, char separator) {
  const char special[] = {separator, '"', '\r', '\n'};
  if (cell.find_first_of(special, 0, sizeof special) == std::string::npos) {
    line += cell;
    return;
  }
  line += '"';
  for (char c : cell) {
    if (c == '"') line += '"';
    line += c;
  }
  line += '"';
}

std::string header_line(const SpreadsheetOptions& spreadsheet) {
  std::string line = spreadsheet.byte_order_mark ? "\xEF\xBB\xBF" : "";
  for (std::size_t i = 0; i < spreadsheet.labels.size(); ++i) {
    if (i > 0) line += spreadsheet.marks.separator;
    add_cell(line, spreadsheet.labels[i], spreadsheet.marks.separator);
  }
  line += '\n';
  return line;
}

// [data, data + size) copied to `out` with each point a decimal mark and
// each comma a separator. Blocks of a size known here, which the compiler
// turns into vector code, then the bytes after the last whole block.
void replace_marks(const char* __restrict data, std::size_t size,
                   char* __restrict out, SpreadsheetMarks marks) {
  const auto replaced = [decimal = marks.decimal,
                         separator = marks.separator](char c) {
    return c == ',' ? separator : c == '.' ? decimal : c;
  };
  constexpr std::size_t block = 64;
  std::size_t i = 0;
  for (; i + block <= size; i += block) {
    for (std::size_t j = i; j < i + block; ++j) out[j] = replaced(data[j]);
  }
  for (; i < size; ++i) out[i] = replaced(data[i]);
}

// Takes the trace's CSV and hands on the spreadsheet's: the header line
// given for the trace's own, then the rows with their marks replaced, byte
// for byte (the trace's rows hold a point only as a decimal mark and a
// comma only between fields). Rows that already have the spreadsheet's
// marks go on as they came.
class SpreadsheetSink : public TraceSink {
 public:
  SpreadsheetSink(std::string header, SpreadsheetMarks marks, TraceSink& sink)
      : header_(std::move(header)),
        marks_(marks),
        same_marks_(marks.decimal == '.' && marks.separator == ','),
        sink_(sink) {}

  bool write(const char* data, std::size_t size) override {
    std::size_t used = 0;
    if (!header_.empty()) {
      // The first rows begin with the trace's header.
      const char* end =
          static_cast<const char*>(std::memchr(data, '\n', size)) + 1;
      size -= static_cast<std::size_t>(end - data);
      data = end;
      rows_ = std::move(header_);
      header_.clear();
      used = rows_.size();
    } else if (same_marks_) {
      return sink_.write(data, size);
    }
    rows_.resize(used + size);
    replace_marks(data, size, &rows_[used], marks_);
    return sink_.write(rows_.data(), rows_.size());
  }
  std::chrono::steady_clock::duration max_wait() const override {
    return sink_.max_wait();
  }
  bool stop_requested() const override { return sink_.stop_requested(); }

 private:
  std::string header_;  // empty once written
  const SpreadsheetMarks marks_;
  const bool same_marks_;
  TraceSink& sink_;
  std::string rows_;
};

}  // namespace

std::vector<std::string> trace_csv_columns(bool derived, bool real) {
  std::vector<std::string> columns;
  const std::string_view header = trace_csv_header;
  add_columns(columns, header.substr(0, header.size() - 1));
  if (derived) add_columns(columns, std::string_view(derived_csv_header + 1));
  if (real) add_columns(columns, std::string_view(real_csv_header + 1));
  return columns;
}

std::vector<std::string> trace_csv_columns(const TraceOptions& options) {
  return trace_csv_columns(options.derived, real_columns(options));
}

bool valid_spreadsheet_marks(SpreadsheetMarks marks) {
  const bool decimal = marks.decimal == '.' || marks.decimal == ',';
  const bool separator = marks.separator == ',' || marks.separator == ';' ||
                         marks.separator == '\t';
  return decimal && separator && marks.decimal != marks.separator;
}

std::unique_ptr<TraceSink> make_spreadsheet_sink(
    const SpreadsheetOptions& spreadsheet, const TraceOptions& options,
    bool header, TraceSink& sink) {
  if (!valid_spreadsheet_marks(spreadsheet.marks) ||
      spreadsheet.labels.size() != trace_csv_columns(options).size()) {
    return nullptr;
  }
  return std::make_unique<SpreadsheetSink>(
      header ? header_line(spreadsheet) : std::string(), spreadsheet.marks,
      sink);
}

bool write_spreadsheet_csv(const TraceOptions& options,
                           const SpreadsheetOptions& spreadsheet,
                           TraceSink& sink) {
  const std::unique_ptr<TraceSink> spreadsheet_sink =
      make_spreadsheet_sink(spreadsheet, options, true, sink);
  return spreadsheet_sink != nullptr &&
         write_trace_csv(options, *spreadsheet_sink);
}

std::string spreadsheet_csv(const TraceOptions& options,
                            const SpreadsheetOptions& spreadsheet) {
  std::string text;
  StringTraceSink sink(text);
  write_spreadsheet_csv(options, spreadsheet, sink);
  return text;
}
