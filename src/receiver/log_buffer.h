#pragma once

#include <cstddef>
#include <deque>
#include <string>

#include "receiver/log_line.h"

namespace velmora {

// The lines a log window keeps: appended at the end, the oldest dropped beyond the limit.
// Not shared between threads: it lives on the user-interface thread.
class LogBuffer {
 public:
  explicit LogBuffer(std::size_t limit = kLogWindowLines) : limit_(limit) {}

  void Append(std::string line) {
    lines_.push_back(std::move(line));
    if (lines_.size() > limit_)
      lines_.pop_front();
  }
  void Clear() { lines_.clear(); }
  const std::deque<std::string>& Lines() const { return lines_; }
  std::size_t Limit() const { return limit_; }

 private:
  std::size_t limit_;
  std::deque<std::string> lines_;
};

}  // namespace velmora
