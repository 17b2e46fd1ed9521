// The trace's CSV for a spreadsheet, read back as a spreadsheet of its
// country reads it: the tool's numbers digit for digit under the labels'
// header, whatever the run and whatever the marks; the header's cells
// quoted where the separator or a quote would split them; and nothing at
// all where the marks or the labels would not read back.
#include "trace/spreadsheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tests/trace_fixture.h"

namespace {

using namespace trace_testing;

// English labels: each column's name and its unit. The angle is the
// model's ball's turn, vthetao t, in radians; the drawing turns the ball by
// as many degrees.
const std::map<std::string, std::string> english_labels = {
    {"step", "step"},
    {"phase", "phase (1 flight, 2 contact)"},
    {"sim_clock", "sim_clock (s)"},
    {"ball_x", "ball_x (m)"},
    {"ball_y", "ball_y (m)"},
    {"ball_angle", "ball_angle (rad, drawn as degrees)"},
    {"vxo", "vxo (m/s)"},
    {"vyo", "vyo (m/s)"},
    {"vthetao", "vthetao (rad/s)"},
    {"flight_time", "flight_time (s)"},
    {"contact_time", "contact_time (s)"},
    {"vx (m/s)", "vx (m/s)"},
    {"vy (m/s)", "vy (m/s)"},
    {"omega (rad/s)", "omega (rad/s)"},
    {"R*omega (m/s)", "R*omega (m/s)"},
    {"E horizontal (J/kg)", "E horizontal (J/kg)"},
    {"E spin (J/kg)", "E spin (J/kg)"},
    {"E vertical (J/kg)", "E vertical (J/kg)"},
    {"E grip (J/kg)", "E grip (J/kg)"},
    {"E squeeze (J/kg)", "E squeeze (J/kg)"},
    {"E sum (J/kg)", "E sum (J/kg)"},
    {"bounces", "bounces"},
    {"real phase", "real phase (1 flight, 2 contact)"},
    {"real clock (s)", "real clock (s)"},
    {"real x (m)", "real x (m)"},
    {"real y (m)", "real y (m)"},
    {"real angle (rad)", "real angle (rad)"},
    {"real vx (m/s)", "real vx (m/s)"},
    {"real vy (m/s)", "real vy (m/s)"},
    {"real omega (rad/s)", "real omega (rad/s)"},
    {"real F_n (N)", "real F_n (N)"},
    {"real F_t (N)", "real F_t (N)"},
    {"real sliding", "real sliding (1 sliding, 0 not)"},
};

std::vector<std::string> labels_for(bool derived, bool real = false) {
  std::vector<std::string> labels;
  for (const std::string& column : trace_csv_columns(derived, real)) {
    labels.push_back(english_labels.at(column));
  }
  return labels;
}

TraceOptions options_of(const std::vector<std::string>& args) {
  TraceCommandLine options;
  EXPECT_EQ(check_trace_arguments(args, options), "");
  return options;
}

// RFC 4180 as a spreadsheet reads it: fields split at the separator and
// rows at line ends, outside quotes; in a quoted field a doubled quote is
// one quote.
std::vector<std::vector<std::string>> read_rows(const std::string& text,
                                                char separator) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c != '"') {
        field += c;
      } else if (i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == separator || c == '\n') {
      row.push_back(field);
      field.clear();
      if (c == '\n') {
        rows.push_back(row);
        row.clear();
      }
    } else {
      field += c;
    }
  }
  EXPECT_FALSE(quoted || !row.empty() || !field.empty())
      << "the text ends inside a row";
  return rows;
}

// A cell as a spreadsheet with the decimal mark `decimal` reads a number,
// written again with a decimal point; empty if it reads no number there.
std::string number_in_tool_form(const std::string& cell, char decimal) {
  std::string text;
  for (char c : cell) {
    if (c == decimal) {
      text += '.';
    } else if (c == '.' || c == ',') {
      return {};
    } else {
      text += c;
    }
  }
  char* end = nullptr;
  std::strtod(text.c_str(), &end);
  return text.empty() || *end != '\0' ? std::string() : text;
}

constexpr const char* byte_order_mark = "\xEF\xBB\xBF";

TEST(SpreadsheetCsv, ReadsBackAsTheToolsNumbers) {
  const std::vector<std::vector<std::string>> runs = {
      {},
      {"--steps", "7000", "--every", "13", "@3000:keep-modified", "@3000:vyo=6",
       "@2:speed=5", "@4500:mass=2", "@4500:speed=1", "@6000:keep-original"},
      {"--derived", "--steps", "5000", "--every", "7", "@1:vthetao=1",
       "@2400:keep-modified", "@2400:radius=6", "@3100:speed=2",
       "@4000:keep-original", "@4000:gravity=7"},
      {"--derived", "--steps", "2400", "@1:vthetao=7", "@1:speed=7"},
      // The real ball's columns, empty until it sets off, then after the
      // derived ones.
      {"--steps", "3000", "--every", "11", "@101:real=steel/0.40",
       "@101:keep-original"},
      {"--derived", "--steps", "4000", "--every", "9", "@1:real=superball",
       "@2400:keep-modified", "@2400:real=off", "@2400:vthetao=3"},
  };
  struct Marks {
    SpreadsheetMarks marks;
    bool byte_order_mark;
  };
  const Marks all_marks[] = {{decimal_point_marks, true},
                             {decimal_comma_marks, true},
                             {{'.', ';'}, false},
                             {{',', '\t'}, true}};
  for (const std::vector<std::string>& args : runs) {
    const TraceOptions options = options_of(args);
    const std::vector<std::string> tool_rows = lines(trace(args).out);
    ASSERT_GT(tool_rows.size(), 1u);
    for (const Marks& m : all_marks) {
      SCOPED_TRACE(std::string("decimal ") + m.marks.decimal + " separator " +
                   m.marks.separator + " after " + std::to_string(args.size()) +
                   " arguments");
      SpreadsheetOptions spreadsheet;
      spreadsheet.marks = m.marks;
      spreadsheet.labels = labels_for(options.derived, real_columns(options));
      spreadsheet.byte_order_mark = m.byte_order_mark;
      std::string text = spreadsheet_csv(options, spreadsheet);
      ASSERT_EQ(text.rfind(byte_order_mark, 0) == 0, m.byte_order_mark);
      if (m.byte_order_mark) text.erase(0, std::strlen(byte_order_mark));

      const auto rows = read_rows(text, m.marks.separator);
      ASSERT_EQ(rows.size(), tool_rows.size());
      EXPECT_EQ(rows[0], spreadsheet.labels);
      for (std::size_t r = 1; r < rows.size(); ++r) {
        const auto tool_fields = read_rows(tool_rows[r] + "\n", ',').at(0);
        ASSERT_EQ(rows[r].size(), tool_fields.size()) << tool_rows[r];
        for (std::size_t f = 0; f < tool_fields.size(); ++f) {
          EXPECT_EQ(number_in_tool_form(rows[r][f], m.marks.decimal),
                    tool_fields[f])
              << "row " << r << ": " << tool_rows[r];
        }
      }
    }
  }
}

// With the tool's own marks and its column names for labels, the
// spreadsheet's CSV is the tool's byte for byte.
TEST(SpreadsheetCsv, ToolsMarksAndNamesGiveTheToolsBytes) {
  for (bool derived : {false, true}) {
    TraceOptions options = options_of(
        {"--steps", "3000", "--every", "3", "@1:vthetao=1", "@2331:Y=7"});
    options.derived = derived;
    SpreadsheetOptions spreadsheet;
    spreadsheet.labels = trace_csv_columns(derived);
    spreadsheet.byte_order_mark = false;
    EXPECT_EQ(spreadsheet_csv(options, spreadsheet), trace_csv(options))
        << "derived " << derived;
  }
}

TEST(SpreadsheetCsv, HeaderCellQuotedOnlyWhereItWouldSplit) {
  struct Case {
    const char* label;
    SpreadsheetMarks marks;
    const char* written;
  };
  const Case cases[] = {
      {"phase (1 flight, 2 contact)", decimal_point_marks,
       "\"phase (1 flight, 2 contact)\""},
      {"Phase (1 Flug, 2 Kontakt)", decimal_comma_marks,
       "Phase (1 Flug, 2 Kontakt)"},
      {"fase (1 vuelo; 2 contacto)", decimal_comma_marks,
       "\"fase (1 vuelo; 2 contacto)\""},
      {"fase (1 vuelo; 2 contacto)", decimal_point_marks,
       "fase (1 vuelo; 2 contacto)"},
      {"x\ty", {',', '\t'}, "\"x\ty\""},
      {"R\xC2\xB7\xCF\x89 \"rim\" (m/s)", decimal_comma_marks,
       "\"R\xC2\xB7\xCF\x89 \"\"rim\"\" (m/s)\""},
      {"two\nlines", decimal_point_marks, "\"two\nlines\""},
      {"ball_x (m)", decimal_point_marks, "ball_x (m)"},
      {"", decimal_comma_marks, ""},
  };
  const TraceOptions options = options_of({"--steps", "2"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SpreadsheetOptions spreadsheet;
    spreadsheet.marks = c.marks;
    spreadsheet.labels = labels_for(false);
    spreadsheet.labels[1] = c.label;
    spreadsheet.byte_order_mark = false;
    const std::string text = spreadsheet_csv(options, spreadsheet);
    const std::string before = spreadsheet.labels[0] + c.marks.separator;
    EXPECT_EQ(text.substr(before.size(), std::strlen(c.written) + 1),
              c.written + std::string(1, c.marks.separator));
    const auto rows = read_rows(text, c.marks.separator);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], spreadsheet.labels);
  }
}

// Marks that a spreadsheet could not read apart, and labels that are not one
// for each column, write nothing.
TEST(SpreadsheetCsv, RefusesWhatWouldNotReadBack) {
  struct Case {
    const char* what;
    SpreadsheetMarks marks;
    bool derived;
    int label_change;  // labels added (removed if negative)
    bool real = false;
  };
  const Case cases[] = {
      {"comma for both", {',', ','}, false, 0},
      {"point for both", {'.', '.'}, false, 0},
      {"point as separator", {',', '.'}, false, 0},
      {"quote as separator", {',', '"'}, false, 0},
      {"digit as separator", {'.', '1'}, false, 0},
      {"no such decimal mark", {';', ','}, false, 0},
      {"a label short", decimal_point_marks, false, -1},
      {"a label over", decimal_comma_marks, false, 1},
      {"derived without their labels", decimal_point_marks, true, -11},
      {"real without their labels", decimal_comma_marks, true, -11, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TraceOptions options = options_of({"--steps", "5"});
    if (c.real) options.events = options_of({"@1:real=steel"}).events;
    options.derived = c.derived;
    SpreadsheetOptions spreadsheet;
    spreadsheet.marks = c.marks;
    spreadsheet.labels = labels_for(c.derived, c.real);
    spreadsheet.labels.resize(spreadsheet.labels.size() + c.label_change, "x");
    std::string text;
    StringTraceSink sink(text);
    EXPECT_FALSE(write_spreadsheet_csv(options, spreadsheet, sink));
    EXPECT_EQ(text, "");
  }
}

// The sink's clock and its stop reach the run: the rows that have waited
// handed on, whole, at each poll (every 1024 steps), and the run ended at
// the poll where the sink asks.
class StoppingSink : public TraceSink {
 public:
  bool write(const char* data, std::size_t size) override {
    chunks.emplace_back(data, size);
    return true;
  }
  std::chrono::steady_clock::duration max_wait() const override {
    return std::chrono::nanoseconds(1);
  }
  bool stop_requested() const override { return ++polls > 2; }
  std::vector<std::string> chunks;
  mutable int polls = 0;
};

TEST(SpreadsheetCsv, SinksClockAndStopReachTheRun) {
  const TraceOptions options = options_of({"--steps", "20000"});
  SpreadsheetOptions spreadsheet;
  spreadsheet.marks = decimal_comma_marks;
  spreadsheet.labels = labels_for(false);
  const std::string whole = spreadsheet_csv(options, spreadsheet);
  StoppingSink sink;
  EXPECT_FALSE(write_spreadsheet_csv(options, spreadsheet, sink));
  std::string part;
  std::vector<std::size_t> handed_on;  // the rows so far at each chunk's end
  for (const std::string& chunk : sink.chunks) {
    ASSERT_FALSE(chunk.empty());
    EXPECT_EQ(chunk.back(), '\n') << "a chunk ends inside a row";
    part += chunk;
    handed_on.push_back(lines(part).size() - 1);
  }
  for (std::size_t polled : {1024u, 2048u}) {
    EXPECT_NE(std::find(handed_on.begin(), handed_on.end(), polled),
              handed_on.end())
        << "rows waiting at step " << polled;
  }
  EXPECT_EQ(handed_on.back(), 3u * 1024);
  EXPECT_EQ(whole.rfind(part, 0), 0u);
}

}  // namespace
