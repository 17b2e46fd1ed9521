// Everything written to a temporary file, from its start, as one string.
#pragma once

#include <cstdio>
#include <string>

inline std::string read_from_start(std::FILE* file) {
  std::rewind(file);
  std::string text;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    text.append(buffer, n);
  }
  return text;
}
