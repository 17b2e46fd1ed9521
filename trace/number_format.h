// The trace CSV's number fields, formatted exactly as printf's "%.*g"
// would format them, but without printf's per-call cost.
#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// "00" to "99": the digits are written two at a time.
struct DigitPairs {
  char text[200];
  constexpr DigitPairs() : text() {
    for (int i = 0; i < 100; ++i) {
      text[2 * i] = static_cast<char>('0' + i / 10);
      text[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
};
inline constexpr DigitPairs digit_pairs{};

inline void put_pair(char* out, std::uint32_t pair) {
  out[0] = digit_pairs.text[2 * pair];
  out[1] = digit_pairs.text[2 * pair + 1];
}

// 0 < |value|; nine significant digits with the value scaled by a power of
// ten that a double holds exactly. Returns nullptr where that cannot decide
// the rounding.
inline char* nine_digits(char* first, double value) {
  const double magnitude = std::fabs(value);
  std::uint64_t bits;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const int biased = static_cast<int>(bits >> 52);
  // A subnormal lies far beyond the exact powers' reach.
  if (biased == 0) return nullptr;
  const int exponent = biased - 1022;  // magnitude in [2^(exponent-1), 2^exponent)
  // (exponent - 1) log10 2 rounded down (the shift an arithmetic one):
  // the leading digit's exponent or one under it, which the loop settles.
  int decimal = (exponent - 1) * 78913 >> 18;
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
  const std::uint32_t whole = static_cast<std::uint32_t>(scaled);
  const double fraction = scaled - whole;
  if (std::fabs(fraction - 0.5) < doubt) return nullptr;
  std::uint32_t digits = whole + (fraction > 0.5);
  if (digits == 1000000000u) {
    digits = 100000000u;
    ++decimal;
  }
  // The nine digits, with room behind them for the fixed-size copies below.
  char text[18] = {};
  text[0] = static_cast<char>('0' + digits / 100000000u);
  const std::uint32_t high = digits % 100000000u / 10000u;
  const std::uint32_t low = digits % 10000u;
  put_pair(text + 1, high / 100u);
  put_pair(text + 3, high % 100u);
  put_pair(text + 5, low / 100u);
  put_pair(text + 7, low % 100u);
  int length = 9;
  while (length > 1 && text[length - 1] == '0') --length;
  // %g: the fixed form for decimal exponents -4 to 8, trailing zeros cut.
  // Whole runs of digits are copied at their fixed sizes; what lands past
  // the number's end stays within the 32 bytes and is not counted.
  char* out = first;
  if (value < 0) *out++ = '-';
  if (decimal >= 0 && decimal < 9) {
    std::memcpy(out, text, 9);
    const int whole_digits = decimal + 1;
    if (length <= whole_digits) return out + whole_digits;
    out[whole_digits] = '.';
    std::memcpy(out + whole_digits + 1, text + whole_digits, 8);
    return out + length + 1;
  }
  if (decimal < 0 && decimal >= -4) {
    std::memcpy(out, "0.0000", 6);
    std::memcpy(out + 1 - decimal, text, 9);
    return out + 1 - decimal + length;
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
// always enough for a precision of up to 17; [first, last) holds at least
// that many, since bytes past the end may be written too.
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
