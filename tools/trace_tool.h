// quindarvex-trace: the model run without a window, one CSV row per step.
// The program over the trace library: its command line, its usage text,
// its complaints, and its output to a file descriptor or a stream.
#pragma once

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "trace/csv.h"
#include "trace/events.h"

// What a command line asks for.
struct TraceCommandLine : TraceOptions {
  bool help = false;  // --help: the usage text, no run
};

// The line the tool prints for a complaint, without its newline:
// "quindarvex-trace: REASON 'ARGUMENT'; accepted: ...".
std::string trace_complaint_line(const TraceComplaint& complaint);

// Checks a command line of the tool, without the program's name. Returns an
// empty string and fills `command_line` if it is good; otherwise the
// complaint that the tool prints for it, one line without its newline, and
// `command_line` is left alone.
std::string check_trace_arguments(const std::vector<std::string>& args,
                                  TraceCommandLine& command_line);

// Runs the tool on a command line; returns the exit status: 0, 1 when `out`
// cannot be written, 2 for bad input. Rows go to `out`, the one-line
// complaint to `err`. A row waits at most a twentieth of a second before it
// is written, and every write ends at the end of a row. If `stop` is given
// and becomes nonzero, the run ends early (status 0): the rows computed so
// far are written as far as the output takes them without waiting.
int trace_main(int argc, const char* const* argv, std::FILE* out,
               std::FILE* err,
               const volatile std::sig_atomic_t* stop = nullptr);
