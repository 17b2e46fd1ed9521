// quindarvex-trace: the model run without a window, one CSV row per step.
#pragma once

#include <cstdio>

// Runs the tool on a command line; returns the exit status: 0, 1 when `out`
// cannot be written, 2 for bad input. Rows go to `out`, the one-line
// complaint to `err`.
int trace_main(int argc, const char* const* argv, std::FILE* out,
               std::FILE* err);
