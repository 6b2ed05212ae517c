// The log line, its numbers, and the log window's rule at the hand-over.
#include "receiver/log_line.h"

#include <gtest/gtest.h>

#include <string>

#include "receiver/log_buffer.h"
#include "support/case_name.h"

namespace velmora {
namespace {

TEST(LogLineTest, DateSpaceTimeInBracketsBeforeTheMessage) {
  EXPECT_EQ(FormatLogLine({"2024/05/01", "9:05:07", false}, "Open COM"),
            "[2024/05/01 9:05:07] Open COM");
}

// The third member decides: when it is true the time is left out, although "0:00:00" is handed
// over.
TEST(LogLineTest, FirstSecondAfterMidnightLeavesTheTimeOut) {
  EXPECT_EQ(FormatLogLine({"2024/05/02", "0:00:00", true}, "Dummy Wait"),
            "[2024/05/02] Dummy Wait");
}

struct NumberCase {
  double value;
  const char* separator;
  const char* text;
};

class LogNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(LogNumberTest, GeneralFormatWithFifteenDigits) {
  EXPECT_EQ(FormatLogNumber(GetParam().value, GetParam().separator), GetParam().text);
}

// The values cover dropped trailing zeros as well as rounding: 53.13010235415598 has sixteen
// digits, rounds to 53.1301023541560 at fifteen, and loses its last zero. The separator replaces
// only the decimal point, so 83.25 with "," gives "83,25".
INSTANTIATE_TEST_SUITE_P(Values, LogNumberTest,
                         ::testing::Values(NumberCase{1.0, ".", "1"}, NumberCase{0.5, ".", "0.5"},
                                           NumberCase{0.0, ".", "0"}, NumberCase{100.0, ".", "100"},
                                           // 690 of 700 positions equal, as a percentage
                                           NumberCase{690.0 / 700.0 * 100, ".", "98.5714285714286"},
                                           NumberCase{100.0 / 3, ".", "33.3333333333333"},
                                           // the angle of the least similar patterns
                                           NumberCase{53.13010235415598, ".", "53.130102354156"},
                                           NumberCase{90.0, ".", "90"}, NumberCase{0.5, ",", "0,5"},
                                           NumberCase{83.25, ",", "83,25"}),
                         [](const auto& testInfo) {
                           // Googletest takes only letters, digits and underscores in a case name
                           // and needs each name to be unique, so the number cannot be used as it
                           // stands.
                           return testing::Spelled(testInfo.param.text);
                         });

TEST(LogBufferTest, KeepsTheLastFiveHundredLines) {
  LogBuffer buffer;
  for (int i = 0; i < 600; ++i)
    buffer.Append("line " + std::to_string(i));
  ASSERT_EQ(buffer.Lines().size(), 500U);
  EXPECT_EQ(buffer.Lines().front(), "line 100");
  EXPECT_EQ(buffer.Lines().back(), "line 599");
}

}  // namespace
}  // namespace velmora
