// The trace tool run in the test's own process, and the model's state as
// text, for the tests of the trace library and of the tool.
#pragma once

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "menus/menu_logic.h"
#include "tests/support/read_stream.h"
#include "tools/trace_tool.h"

namespace trace_testing {

// Runs the trace tool's entry point inside the calling process and turns its output, and model
// states, into strings that tests can compare. trace() hands trace_main two temporary files in
// place of its output streams, then read_all empties and closes them into the returned strings.
// The text helpers stand apart from that run: state_text and csv_row render a model state
// directly, and the line splitters cut output into rows to hold against them.
struct TraceRun {
  int status;
  std::string out;
  std::string err;
};

// Takes over the file: it is closed here, which also deletes one made by tmpfile, so the caller
// must not use it again.
inline std::string read_all(std::FILE* file) {
  std::string text = read_from_start(file);
  std::fclose(file);
  return text;
}

inline TraceRun trace(std::vector<std::string> args) {
  args.insert(args.begin(), "quindarvex-trace");
  std::vector<const char*> argv;
  // These pointers lead into the strings of args, so args must not change from here until
  // trace_main returns; the program name is therefore inserted first.
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  // The null ends argv as it does for main but is not counted: {"--steps", "1"} gives a count of 3
  // and four pointers.
  argv.push_back(nullptr);
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  const int status =
      trace_main(static_cast<int>(args.size()), argv.data(), out, err);
  return {status, read_all(out), read_all(err)};
}

// Newlines are dropped and a last line without one still counts: "a\nb" and "a\nb\n" both give two
// lines, empty text none.
inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) result.push_back(line);
  return result;
}

// The column order is that of the values in csv_row; change both together.
inline const char* const header =
    "step,phase,sim_clock,ball_x,ball_y,ball_angle,vxo,vyo,vthetao,"
    "flight_time,contact_time";

// Every field of the state, exactly (hexadecimal floats), for comparing two
// runs with a readable difference.
inline std::string state_text(const Animation& a) {
  const ModelState& m = a.model;
  std::string text = "keep_mode " + std::to_string(a.keep_mode) + " phase " +
                     std::to_string(m.ball_phase) + " relaunch " +
                     std::to_string(m.relaunch_pending);
  // Widening a float to double is exact, so no difference is lost; 0 and -0 also print
  // differently, though == calls them equal.
  auto add = [&text](const char* name, double value) {
    char field[64];
    std::snprintf(field, sizeof field, " %s %a", name, value);
    text += field;
  };
  for (int k = 0; k < param_count; ++k) {
    add("param", param_field(m.current_params, k));
    add("ratio", m.param_ratio[k]);
  }
  // Only what is listed here or added above is compared, so a new state field needs its own entry.
  const std::pair<const char*, double> fields[] = {
      {"flight_dt", m.flight_dt},
      {"flight_time", m.flight_time},
      {"flight_duration", m.flight_duration},
      {"contact_dt", m.contact_dt},
      {"contact_time", m.contact_time},
      {"contact_duration", m.contact_duration},
      {"sim_clock", m.sim_clock},
      {"ball_x", m.ball_x},
      {"ball_y", m.ball_y},
      {"ball_angle", m.ball_angle},
      {"ball_vx", m.ball_vx},
      {"ball_vtheta", m.ball_vtheta},
      {"phase_start_x", m.phase_start_x},
      {"contact_stiffness", m.contact_stiffness},
      {"moment_of_inertia", m.moment_of_inertia},
      {"effective_stiffness", m.effective_stiffness},
      {"normal_omega", m.normal_omega},
      {"stiffness_per_mass", m.stiffness_per_mass},
      {"tangential_omega_sq", m.tangential_omega_sq},
      {"spin_coupling", m.spin_coupling},
      {"shear_amplitude", m.shear_amplitude},
      {"drift_vx", m.drift_vx},
      {"drift_vtheta", m.drift_vtheta},
  };
  for (const auto& [name, value] : fields) add(name, value);
  return text;
}

// The CSV row of a state, as the tool prints it ("%.9g" for the floats,
// "%.17g" for the contact clock).
inline std::string csv_row(std::uint64_t step, const ModelState& m) {
  const BallParams& p = m.current_params;
  char row[512];
  // The casts make each argument the type its conversion expects, whatever uint64_t is on the
  // platform. The row carries no newline, so it can equal an element of csv_rows.
  std::snprintf(row, sizeof row,
                "%llu,%d,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.17g",
                static_cast<unsigned long long>(step), m.ball_phase,
                static_cast<double>(m.sim_clock), static_cast<double>(m.ball_x),
                static_cast<double>(m.ball_y), static_cast<double>(m.ball_angle),
                static_cast<double>(p.vxo), static_cast<double>(p.vyo),
                static_cast<double>(p.vthetao),
                static_cast<double>(m.flight_time), m.contact_time);
  return row;
}

inline std::vector<std::string> csv_rows(const std::string& csv) {
  std::vector<std::string> rows;
  std::istringstream stream(csv);
  for (std::string row; std::getline(stream, row);) rows.push_back(row);
  return rows;
}

}  // namespace trace_testing
