#pragma once

#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "command_table/command_table.h"
#include "receiver/command_runner.h"

namespace velmora::testing {

// The dispatcher's step for a matched record, as far as the receive loop depends on it: it
// runs unless its caption is refused (another tuner's button). Like the real one it locks the
// table, so a loop that called it with the lock held would deadlock.
class FakeCommandRunner final : public ICommandRunner {
 public:
  explicit FakeCommandRunner(CommandTable& table) : table_(table) {}

  // Called for each record handed over, before it is judged, without any lock held by the
  // runner.
  std::function<void(const CommandPtr&)> OnCall;

  void Refuse(const std::string& caption) {
    std::lock_guard lock(mutex_);
    refused_.insert(caption);
  }
  // Captions handed over, in order, whether to run or only to be shown.
  std::vector<std::string> Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  std::vector<std::string> Runs() const {
    std::lock_guard lock(mutex_);
    return runs_;
  }

  bool RunMatchedCommand(const CommandPtr& command) override {
    const std::string caption = Handed(command);
    std::lock_guard lock(mutex_);
    if (refused_.count(caption) != 0)
      return false;
    runs_.push_back(caption);
    return true;
  }
  void ShowMatched(const CommandPtr& command) override { Handed(command); }

 private:
  std::string Handed(const CommandPtr& command) {
    if (OnCall)
      OnCall(command);
    std::string caption;
    {
      auto access = table_.Lock();
      caption = command->Caption;
    }
    std::lock_guard lock(mutex_);
    calls_.push_back(caption);
    return caption;
  }

  CommandTable& table_;
  mutable std::mutex mutex_;
  std::set<std::string> refused_;
  std::vector<std::string> calls_;
  std::vector<std::string> runs_;
};

}  // namespace velmora::testing
