#pragma once

#include <string>
#include <string_view>

namespace velmora {

// The current local date and time, written in the user's locale.
struct LocalTimestamp {
  std::string ShortDate;
  std::string LongTime;
  // Hours, minutes and seconds are all zero: the first second after midnight.
  bool AtMidnight = false;
};

// The local clock and the number format of the user's locale, for log lines. Texts are code
// page 932 bytes, like the rest of a log line.
class ILogClock {
 public:
  virtual ~ILogClock() = default;
  virtual LocalTimestamp Now() = 0;
  virtual std::string DecimalSeparator() = 0;
};

inline constexpr std::size_t kLogWindowLines = 500;

// "[" + short date + " " + long time + "] " + message; in the first second after midnight
// the space and the time are left out.
std::string FormatLogLine(const LocalTimestamp& now, std::string_view message);

// A number in general format: at most 15 significant digits, no trailing zeros (1 for 1.0,
// 0.5 for one half), `decimalSeparator` in place of the point.
std::string FormatLogNumber(double value, std::string_view decimalSeparator);

}  // namespace velmora
