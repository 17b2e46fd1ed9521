// The trace tool's number fields, formatted exactly as printf's "%.*g"
// would format them, but without printf's per-call cost.
#pragma once

#include <charconv>

// Writes `value` in the general format with `precision` significant digits
// into [first, last) and returns the end of what was written. 32 bytes are
// always enough for a precision of up to 17.
inline char* format_general(char* first, char* last, double value,
                            int precision) {
  return std::to_chars(first, last, value, std::chars_format::general,
                       precision)
      .ptr;
}
