#pragma once

#include <locale.h>
#include <ctime>
#include <string>

#include "receiver/log_line.h"

namespace velmora {

// The local date and time and the decimal separator of the user's locale, for log lines:
// strftime's "%x" (short date) and "%X" (long time) and the locale's radix character. The
// locale is the environment's (LC_ALL, LC_TIME, LC_NUMERIC, LANG), taken once and used
// through its own handle, so the process-wide locale stays as it is; when the environment
// names a locale that is not installed, the "C" locale is used. Texts are converted from the
// locale's character set to code page 932, like every text of a log line.
class LocaleLogClock final : public ILogClock {
 public:
  // `localeName` "" means the environment's locale.
  explicit LocaleLogClock(const std::string& localeName = "");
  ~LocaleLogClock() override;
  LocaleLogClock(const LocaleLogClock&) = delete;
  LocaleLogClock& operator=(const LocaleLogClock&) = delete;

  LocalTimestamp Now() override;
  std::string DecimalSeparator() override { return separator_; }

  // The timestamp of a given moment, in local time.
  LocalTimestamp At(std::time_t moment) const;
  // False when the requested locale was not installed and "C" stands in.
  bool UsesRequestedLocale() const { return requested_; }

 private:
  std::string ToCp932(const std::string& text) const;

  locale_t locale_;
  bool requested_ = true;
  std::string codeset_;
  std::string separator_;
};

}  // namespace velmora
