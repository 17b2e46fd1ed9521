// The trace tool's number fields against the C library's "%.9g" (floats,
// widened to double) and "%.17g" (doubles), over float and double bit
// patterns of every kind: normal, subnormal, huge, zeros of both signs,
// infinities and NaNs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "trace/number_format.h"

namespace {

float float_of(std::uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

double double_of(std::uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::string tool_text(double value, int precision) {
  char buffer[64];
  char* const end = format_general(buffer, buffer + sizeof buffer, value,
                                   precision);
  return std::string(buffer, end);
}

std::string printf_text(double value, int precision) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
  return buffer;
}

// Float patterns: a stride through all 2^32 (both signs, every exponent),
// every exponent's edges, the subnormal range's edges, powers of two and
// ten and their neighbours, and the special values.
std::vector<std::uint32_t> float_patterns() {
  std::vector<std::uint32_t> bits;
  constexpr std::uint32_t stride = 4099;  // prime: every low-bit pattern
  for (std::uint64_t b = 0; b <= 0xffffffffu; b += stride) {
    bits.push_back(static_cast<std::uint32_t>(b));
  }
  for (std::uint32_t sign : {0u, 0x80000000u}) {
    for (std::uint32_t exponent = 0; exponent <= 0xff; ++exponent) {
      for (std::uint32_t mantissa :
           {0u, 1u, 2u, 0x400000u, 0x7ffffeu, 0x7fffffu}) {
        bits.push_back(sign | exponent << 23 | mantissa);
      }
    }
    for (std::uint32_t m = 0; m < 4096; ++m) bits.push_back(sign | m);
  }
  for (int e = -45; e <= 38; ++e) {
    const float power = static_cast<float>(std::pow(10.0, e));
    std::uint32_t b;
    std::memcpy(&b, &power, sizeof b);
    for (std::uint32_t d = 0; d < 5; ++d) {
      bits.push_back(b + d);
      bits.push_back(b - d);
    }
  }
  return bits;
}

TEST(NumberFormat, FloatsAsNineDigits) {
  int compared = 0;
  for (std::uint32_t bits : float_patterns()) {
    const double value = float_of(bits);
    ASSERT_EQ(tool_text(value, 9), printf_text(value, 9))
        << "float bits 0x" << std::hex << bits;
    ++compared;
  }
  RecordProperty("patterns", compared);
}

TEST(NumberFormat, SpecialValues) {
  struct Case {
    double value;
    const char* nine;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {0.0, "0"},           {-0.0, "-0"},
      {inf, "inf"},         {-inf, "-inf"},
      {nan, "nan"},         {-nan, "-nan"},
      {40.0, "40"},         {0.0001, "0.0001"},
      {0.00001, "1e-05"},   {123456789.0, "123456789"},
      {1234567890.0, "1.23456789e+09"},
      {static_cast<double>(0.1f), "0.100000001"},
      {static_cast<double>(std::numeric_limits<float>::denorm_min()),
       "1.40129846e-45"},
      {static_cast<double>(std::numeric_limits<float>::max()),
       "3.40282347e+38"},
      // An exact tie at the ninth digit rounds to even.
      {0.00006103515625, "6.10351562e-05"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tool_text(c.value, 9), c.nine) << c.nine;
    EXPECT_EQ(tool_text(c.value, 9), printf_text(c.value, 9)) << c.nine;
    EXPECT_EQ(tool_text(c.value, 17), printf_text(c.value, 17)) << c.nine;
  }
}

// Doubles: random bit patterns over the whole range, every exponent's
// edges, and values near the contact clock's scale.
TEST(NumberFormat, DoublesAsSeventeenDigits) {
  std::mt19937_64 random(20240917);
  std::vector<std::uint64_t> bits;
  for (int i = 0; i < 300000; ++i) bits.push_back(random());
  for (std::uint64_t sign : {0ull, 1ull << 63}) {
    for (std::uint64_t exponent = 0; exponent <= 0x7ff; ++exponent) {
      for (std::uint64_t mantissa :
           {0ull, 1ull, 0x8000000000000ull, 0xfffffffffffffull}) {
        bits.push_back(sign | exponent << 52 | mantissa);
      }
    }
  }
  for (int i = 0; i < 100000; ++i) {
    const double tau = 3.04713997e-10 * (1 + 5 * (i % 16)) *
                       (1 + 1e-3 * std::uniform_real_distribution<>()(random));
    std::uint64_t b;
    std::memcpy(&b, &tau, sizeof b);
    bits.push_back(b);
  }
  for (std::uint64_t b : bits) {
    const double value = double_of(b);
    ASSERT_EQ(tool_text(value, 17), printf_text(value, 17))
        << "double bits 0x" << std::hex << b;
  }
}

}  // namespace
