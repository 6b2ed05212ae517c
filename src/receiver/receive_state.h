#pragma once

#include <atomic>
#include <mutex>
#include <utility>

#include "command_table/command_table.h"

namespace velmora {

// The flags that the receive loop shares with the main window. Each is read and written
// whole; a reader may see a change one cycle late.
class ReceiveState {
 public:
  // The loop holds the serial port open and has prepared it.
  std::atomic<bool> PortOpen{false};
  // Find mode is armed: matching marks every matching record instead of running one.
  std::atomic<bool> FindMode{false};
  // The find result has not been dismissed yet; the mode keys are ignored meanwhile.
  std::atomic<bool> FindResultPending{false};

  // The record that the next received signal is learned into, or null. Read once per signal;
  // the shared pointer keeps the record alive while the loop writes into it.
  CommandPtr LearningTarget() const {
    std::lock_guard lock(mutex_);
    return learningTarget_;
  }
  void SetLearningTarget(CommandPtr record) {
    std::lock_guard lock(mutex_);
    learningTarget_ = std::move(record);
  }

 private:
  mutable std::mutex mutex_;
  CommandPtr learningTarget_;
};

}  // namespace velmora
