#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "common/clock.h"
#include "receiver/log_writer.h"
#include "receiver/receive_events.h"
#include "receiver/receive_state.h"

namespace velmora::testing {

// The program around the receive loop: every event and log line is recorded, in the order it
// was handled, with the virtual tick at which it was handled. Log lines are recorded as
// "Log " + message (the bracketed date and time taken off; FullLogLines() keeps them); events
// as "PortOpened", "PortClosed", "InputEnded", "PassingOver N", "SignalLearned", "MatchingStarted",
// "SafeMatch" and "FindPassEnded". The end of a find pass ends find mode and learning, as the
// command list does, and keeps the result pending until DismissFindResult().
class RecordingReception final : public IReceiveInputs, public IReceiveEvents, public ILogSink {
 public:
  struct Call {
    std::uint32_t tick;
    std::string what;
  };

  RecordingReception(IClock& clock, ReceiveState& state) : clock_(clock), state_(state) {}

  std::atomic<bool> ButtonDown{true};
  std::atomic<bool> Logging{true};
  // Runs on the user-interface thread after each log line has been recorded.
  std::function<void(const std::string& message)> OnLog;

  void SetSettings(const ReceiveSettings& settings) {
    std::lock_guard lock(mutex_);
    settings_ = settings;
  }
  // The user dismisses the find result.
  void DismissFindResult() { state_.FindResultPending = false; }

  std::vector<Call> Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  // The log messages, in order.
  std::vector<std::string> Messages() const {
    std::vector<std::string> messages;
    for (const Call& call : Calls()) {
      if (call.what.rfind("Log ", 0) == 0)
        messages.push_back(call.what.substr(4));
    }
    return messages;
  }
  std::vector<std::uint32_t> TicksOf(const std::string& what) const {
    std::vector<std::uint32_t> ticks;
    for (const Call& call : Calls()) {
      if (call.what == what)
        ticks.push_back(call.tick);
    }
    return ticks;
  }
  int Count(const std::string& what) const { return static_cast<int>(TicksOf(what).size()); }
  // At most `count` messages from the first `from` on; the first `count` messages.
  std::vector<std::string> MessagesFrom(const std::string& from, std::size_t count) const {
    const std::vector<std::string> all = Messages();
    const auto start = std::find(all.begin(), all.end(), from);
    const auto left = static_cast<std::size_t>(all.end() - start);
    return {start, start + static_cast<std::ptrdiff_t>(std::min(count, left))};
  }
  std::vector<std::string> FirstMessages(std::size_t count) const {
    const std::vector<std::string> all = Messages();
    return {all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(count, all.size()))};
  }
  // The events, in order (the log lines left out).
  std::vector<std::string> Events() const {
    std::vector<std::string> events;
    for (const Call& call : Calls()) {
      if (call.what.rfind("Log ", 0) != 0)
        events.push_back(call.what);
    }
    return events;
  }
  std::vector<std::string> FullLogLines() const {
    std::lock_guard lock(mutex_);
    return fullLines_;
  }
  std::vector<std::string> FindResults() const {
    std::lock_guard lock(mutex_);
    return findResults_;
  }
  // The records that learned a signal, in order.
  std::vector<CommandPtr> Learned() const {
    std::lock_guard lock(mutex_);
    return learned_;
  }

  // --- IReceiveInputs ---
  bool ReceptionButtonDown() override { return ButtonDown; }
  ReceiveSettings CurrentReceiveSettings() override {
    std::lock_guard lock(mutex_);
    return settings_;
  }

  // --- IReceiveEvents ---
  void OnReceiveEvent(const ReceiveEvent& event) override {
    using Kind = ReceiveEvent::Kind;
    switch (event.What) {
      case Kind::kPortOpened:
        return Record("PortOpened");
      case Kind::kPortClosed:
        return Record("PortClosed");
      case Kind::kPortOpenFailed:
        return Record("PortOpenFailed " + event.Reason);
      case Kind::kInputEnded:
        return Record("InputEnded");
      case Kind::kPassingOver:
        return Record("PassingOver " + std::to_string(event.Interval));
      case Kind::kSignalLearned: {
        std::lock_guard lock(mutex_);
        learned_.push_back(event.Record);
      }
        return Record("SignalLearned");
      case Kind::kMatchingStarted:
        return Record("MatchingStarted");
      case Kind::kSafeMatch:
        return Record("SafeMatch");
      case Kind::kNoMatch:
        return Record("NoMatch");
      case Kind::kFindPassEnded: {
        state_.FindMode = false;
        state_.SetLearningTarget(nullptr);
        std::lock_guard lock(mutex_);
        findResults_.push_back(event.Message);
      }
        return Record("FindPassEnded");
    }
  }

  // --- ILogSink ---
  bool Enabled() override { return Logging; }
  void Append(const std::string& line) override {
    const auto close = line.find("] ");
    const std::string message = close == std::string::npos ? line : line.substr(close + 2);
    {
      std::lock_guard lock(mutex_);
      fullLines_.push_back(line);
    }
    Record("Log " + message);
    if (OnLog)
      OnLog(message);
  }

 private:
  void Record(std::string what) {
    const std::uint32_t tick = clock_.TickCount();
    std::lock_guard lock(mutex_);
    calls_.push_back({tick, std::move(what)});
  }

  IClock& clock_;
  ReceiveState& state_;
  mutable std::mutex mutex_;
  ReceiveSettings settings_;
  std::vector<Call> calls_;
  std::vector<CommandPtr> learned_;
  std::vector<std::string> fullLines_;
  std::vector<std::string> findResults_;
};

}  // namespace velmora::testing
