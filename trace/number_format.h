// The trace CSV's number fields, formatted exactly as printf's "%.*g"
// would format them, but without printf's per-call cost.
#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#if !defined(__cpp_lib_to_chars)
#include <cstdio>  // snprintf alone, where to_chars has no floating point
#endif

namespace number_format_detail {

// Powers of ten that a double holds exactly.
constexpr double exact_powers[] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int max_exact_power = 22;
// The scaled value carries one rounding of a double, under 1.2e-7 in
// [1e8, 1e9); closer than this to a rounding tie or to the ends of that
// range, the exact conversion decides.
constexpr double doubt = 1e-6;

// 0 < |value|; nine significant digits with the value scaled by a power of
// ten that a double holds exactly. Returns nullptr where that cannot decide
// the rounding.
inline char* nine_digits(char* first, double value) {
  double magnitude = std::fabs(value);
  int exponent;  // of the leading digit
  std::frexp(magnitude, &exponent);
  int decimal = static_cast<int>(std::floor((exponent - 1) * 0.30102999566398120));
  double scaled = 0;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int k = 8 - decimal;
    if (k > max_exact_power || -k > max_exact_power) return nullptr;
    scaled = k >= 0 ? magnitude * exact_powers[k] : magnitude / exact_powers[-k];
    if (scaled < 1e8) {
      ++decimal;
      continue;
    }
    if (scaled >= 1e9) {
      --decimal;
      continue;
    }
    break;
  }
  if (!(scaled >= 1e8 + doubt && scaled < 1e9 - doubt)) return nullptr;
  const double whole = std::floor(scaled);
  const double fraction = scaled - whole;
  if (std::fabs(fraction - 0.5) < doubt) return nullptr;
  std::uint32_t digits = static_cast<std::uint32_t>(whole) + (fraction > 0.5);
  if (digits == 1000000000u) {
    digits = 100000000u;
    ++decimal;
  }
  // %g: the fixed form for decimal exponents -4 to 8, trailing zeros cut.
  char text[9];
  for (int i = 8; i >= 0; --i) {
    text[i] = static_cast<char>('0' + digits % 10);
    digits /= 10;
  }
  int length = 9;
  while (length > 1 && text[length - 1] == '0') --length;
  char* out = first;
  if (value < 0) *out++ = '-';
  if (decimal >= -4 && decimal < 9) {
    if (decimal < 0) {
      *out++ = '0';
      *out++ = '.';
      for (int i = -1; i > decimal; --i) *out++ = '0';
      for (int i = 0; i < length; ++i) *out++ = text[i];
    } else {
      for (int i = 0; i <= decimal; ++i) *out++ = i < length ? text[i] : '0';
      if (length > decimal + 1) {
        *out++ = '.';
        for (int i = decimal + 1; i < length; ++i) *out++ = text[i];
      }
    }
    return out;
  }
  *out++ = text[0];
  if (length > 1) {
    *out++ = '.';
    for (int i = 1; i < length; ++i) *out++ = text[i];
  }
  *out++ = 'e';
  *out++ = decimal < 0 ? '-' : '+';
  const int shown = decimal < 0 ? -decimal : decimal;
  if (shown >= 100) *out++ = static_cast<char>('0' + shown / 100);
  *out++ = static_cast<char>('0' + shown / 10 % 10);
  *out++ = static_cast<char>('0' + shown % 10);
  return out;
}

}  // namespace number_format_detail

// Writes `value` in the general format with `precision` significant digits
// into [first, last) and returns the end of what was written. 32 bytes are
// always enough for a precision of up to 17.
inline char* format_general(char* first, char* last, double value,
                            int precision) {
  if (value == 0) {
    // Zero, of either sign, at any precision; the trace's clocks of the
    // other phase hold it at nearly every row.
    if (std::signbit(value)) *first++ = '-';
    *first++ = '0';
    return first;
  }
  if (precision == 9 && std::isfinite(value) && value != 0) {
    // Most values the trace prints take this short road.
    if (char* end = number_format_detail::nine_digits(first, value)) {
      return end;
    }
  }
#if defined(__cpp_lib_to_chars)
  return std::to_chars(first, last, value, std::chars_format::general,
                       precision)
      .ptr;
#else
  // A C++ library without floating-point to_chars (the WebAssembly build's):
  // the C library prints the same bytes, only more slowly.
  const int size = std::snprintf(first, static_cast<std::size_t>(last - first),
                                 "%.*g", precision, value);
  return first + size;
#endif
}
