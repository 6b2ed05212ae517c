/*
 * Checks the number notations of INI values in both directions: ParseIniInteger and ParseIniReal
 * turn a text into an optional number, and FormatIniReal turns a double into text. Each function
 * has its own table of cases, and the last test feeds what the writer gives back to the reader.
 * The parsers take the whole text or nothing, so an empty text, a leftover character or a number
 * out of range gives nullopt and not a partial value.
 */
#include "command_table/ini_value.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/case_name.h"

namespace velmora {
namespace {

struct IntegerCase {
  std::string_view text;
  std::optional<std::int32_t> value;
};

class ParseIniIntegerTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(ParseIniIntegerTest, ReadsDecimalAndHexadecimal) {
  EXPECT_EQ(ParseIniInteger(GetParam().text), GetParam().value) << GetParam().text;
}

// Decimal numbers must fit a signed 32-bit integer, while hexadecimal ones may fill all 32 bits
// and are then taken as a bit pattern. So 0xFF00000F, which is 4278190095, becomes 4278190095 -
// 4294967296 = -16777201, although the decimal 2147483648 is refused. A sign stands before the
// prefix: -$10 is -16, but $-1 is no number. The lowest value is spelled -2147483647 - 1 because
// 2147483648 alone does not fit a 32-bit int.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseIniIntegerTest,
    ::testing::Values(IntegerCase{"0", 0}, IntegerCase{"700", 700}, IntegerCase{"-1", -1},
                      IntegerCase{"+12", 12}, IntegerCase{"007", 7},
                      IntegerCase{"2147483647", 2147483647},        // both ends of the range
                      IntegerCase{"-2147483648", -2147483647 - 1},  //
                      IntegerCase{"2147483648", std::nullopt},      // one past them
                      IntegerCase{"-2147483649", std::nullopt},     //
                      IntegerCase{"99999999999999999999999999", std::nullopt},
                      IntegerCase{"$1F", 31}, IntegerCase{"$1f", 31}, IntegerCase{"0x1F", 31},
                      IntegerCase{"0X1f", 31}, IntegerCase{"-$10", -16}, IntegerCase{"-0x10", -16},
                      IntegerCase{"$7FFFFFFF", 2147483647},
                      IntegerCase{"$FFFFFFFF", -1},             // a 32-bit pattern
                      IntegerCase{"0xFF00000F", -16777201},     // the button face colour
                      IntegerCase{"$100000000", std::nullopt},  // more than 32 bits
                      IntegerCase{"$000000000001", 1},          // leading zeros do not count
                      IntegerCase{"", std::nullopt}, IntegerCase{"-", std::nullopt},
                      IntegerCase{"$", std::nullopt}, IntegerCase{"0x", std::nullopt},
                      IntegerCase{"12a", std::nullopt}, IntegerCase{"1 2", std::nullopt},
                      IntegerCase{"1.5", std::nullopt}, IntegerCase{"--1", std::nullopt},
                      IntegerCase{"+-1", std::nullopt}, IntegerCase{"$-1", std::nullopt},
                      IntegerCase{"0x$1", std::nullopt}, IntegerCase{"1e3", std::nullopt},
                      IntegerCase{"$G", std::nullopt}, IntegerCase{"x10", std::nullopt}),
    [](const auto& testInfo) { return testing::Spelled(testInfo.param.text); });

struct RealCase {
  std::string_view text;
  std::optional<double> value;
};

class ParseIniRealTest : public ::testing::TestWithParam<RealCase> {};

TEST_P(ParseIniRealTest, ReadsDecimalNumbersWithAPoint) {
  EXPECT_EQ(ParseIniReal(GetParam().text), GetParam().value) << GetParam().text;
}

// The comparison is exact, so the parser has to give the same double as the compiler does for the
// literal. The words for infinity and not-a-number and the hexadecimal form are refused, though
// strtod would take them. A leading blank is refused too, so blanks must be stripped before the
// call.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseIniRealTest,
    ::testing::Values(RealCase{"83", 83.0}, RealCase{"0.993999963042977", 0.993999963042977},
                      RealCase{"-2.5", -2.5}, RealCase{"+2.5", 2.5}, RealCase{".5", 0.5},
                      RealCase{"5.", 5.0}, RealCase{"1e-05", 1e-05}, RealCase{"1E3", 1000.0},
                      RealCase{"1e308", 1e308}, RealCase{"", std::nullopt},
                      RealCase{"1,5", std::nullopt},  // never a locale's decimal comma
                      RealCase{"1.5x", std::nullopt}, RealCase{"x1.5", std::nullopt},
                      RealCase{"1e400", std::nullopt},  // beyond a double
                      RealCase{"inf", std::nullopt}, RealCase{"-infinity", std::nullopt},
                      RealCase{"nan", std::nullopt}, RealCase{"0x1p3", std::nullopt},
                      RealCase{"+-1", std::nullopt}, RealCase{"++1", std::nullopt},
                      RealCase{"$10", std::nullopt}, RealCase{" 1", std::nullopt}),
    [](const auto& testInfo) { return testing::Spelled(testInfo.param.text); });

struct FormatCase {
  double value;
  std::string_view text;
};

class FormatIniRealTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatIniRealTest, WritesAtMostFifteenSignificantDigitsWithoutTrailingZeros) {
  EXPECT_EQ(FormatIniReal(GetParam().value), GetParam().text);
}

// The expected texts are those of printf with %.15g. The exponent form starts below 0.0001 and at
// 1e15, so 100000000000000 with its fifteen digits is still written out, while 123456789012345678
// is rounded to 1.23456789012346e+17. The sine may differ from the literal before it in its last
// bits, which fifteen digits do not show.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatIniRealTest,
    ::testing::Values(FormatCase{83.0, "83"}, FormatCase{0.993999963042977, "0.993999963042977"},
                      FormatCase{std::sin(1.4611966310866607), "0.993999963042977"},
                      FormatCase{0.5, "0.5"}, FormatCase{-2.25, "-2.25"}, FormatCase{0.0, "0"},
                      FormatCase{0.1 + 0.2, "0.3"},  // 0.30000000000000004 rounds away
                      FormatCase{1.0 / 3.0, "0.333333333333333"},
                      FormatCase{123456789012345678.0, "1.23456789012346e+17"},
                      FormatCase{1e-05, "1e-05"}, FormatCase{0.0001, "0.0001"},
                      FormatCase{100000000000000.0, "100000000000000"}),
    // Two values give the same text: the index tells them apart.
    [](const auto& testInfo) {
      return std::to_string(testInfo.index) + "_" + testing::Spelled(testInfo.param.text);
    });

TEST(FormatIniReal, WhatItWritesReadsBackToTheSameText) {
  for (const double value : {83.0, 0.993999963042977, 1.0 / 7.0, -1e-300, 6.02214076e23}) {
    const std::string text = FormatIniReal(value);
    const auto back = ParseIniReal(text);
    // Stops the test here on failure, because an empty optional must not be dereferenced below.
    ASSERT_TRUE(back.has_value()) << text;
    EXPECT_EQ(FormatIniReal(*back), text);
  }
}

}  // namespace
}  // namespace velmora
