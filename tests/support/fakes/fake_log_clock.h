#pragma once

#include <mutex>
#include <string>

#include "receiver/log_line.h"

namespace velmora::testing {

// A fixed local date and time, so that log lines read "[2024/05/01 12:34:56] message".
class FakeLogClock final : public ILogClock {
 public:
  LocalTimestamp Now() override {
    std::lock_guard lock(mutex_);
    ++nowCalls_;
    return now_;
  }
  // How often a log line was formed.
  int NowCalls() {
    std::lock_guard lock(mutex_);
    return nowCalls_;
  }
  std::string DecimalSeparator() override {
    std::lock_guard lock(mutex_);
    return separator_;
  }
  void Set(LocalTimestamp now) {
    std::lock_guard lock(mutex_);
    now_ = std::move(now);
  }
  void SetDecimalSeparator(std::string separator) {
    std::lock_guard lock(mutex_);
    separator_ = std::move(separator);
  }

 private:
  std::mutex mutex_;
  LocalTimestamp now_{"2024/05/01", "12:34:56", false};
  std::string separator_ = ".";
  int nowCalls_ = 0;
};

}  // namespace velmora::testing
