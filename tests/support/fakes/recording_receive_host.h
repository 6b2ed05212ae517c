/*
 * Turns the receive loop's display requests into text entries stamped with the clock's tick, so
 * that a test can compare order and timing as plain strings. The requests go through Record into
 * one list, from which Messages, TicksOf and Count are derived; find results are kept in a list of
 * their own and do not appear in Calls(). One mutex guards the lists, the settings and the hold
 * flag, and the queries return copies, so a test may look while the loop runs on another thread.
 */
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "common/clock.h"
#include "receiver/receive_host.h"
#include "receiver/receive_state.h"

namespace velmora::testing {

// The main window as the receive loop sees it: every request is recorded, in the order it
// ran, with the virtual tick at which it ran. Log lines are recorded as "Log " + message
// (the bracketed date and time taken off; FullLogLines() keeps them). The key-release
// handling ends find mode and learning, as the command list does.
class RecordingReceiveHost final : public IReceiveHost {
 public:
  struct Call {
    std::uint32_t tick;
    std::string what;
  };

  RecordingReceiveHost(IClock& clock, ReceiveState& state) : clock_(clock), state_(state) {}

  // Atomic because the loop reads these switches without taking the mutex.
  std::atomic<bool> ButtonDown{true};
  std::atomic<bool> Logging{true};
  // Runs on the user-interface thread after each log line has been recorded.
  std::function<void(const std::string& message)> OnLog;

  void SetSettings(const ReceiveSettings& settings) {
    std::lock_guard lock(mutex_);
    settings_ = settings;
  }
  // While held, ShowFindResult waits for DismissFindResult().
  void HoldFindResult(bool hold) {
    std::lock_guard lock(mutex_);
    holdFindResult_ = hold;
  }
  void DismissFindResult() {
    std::lock_guard lock(mutex_);
    // Cleared under the mutex, so a waiter cannot test the flag and then miss the notification.
    // Later results also return at once until HoldFindResult(true).
    holdFindResult_ = false;
    dismissed_.notify_all();
  }

  std::vector<Call> Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  // The log messages, in order.
  std::vector<std::string> Messages() const {
    std::vector<std::string> messages;
    for (const Call& call : Calls()) {
      // Searching backwards from position 0 can match only there, which makes this a prefix test.
      if (call.what.rfind("Log ", 0) == 0)
        messages.push_back(call.what.substr(4));
    }
    return messages;
  }
  // Compares the whole entry, arguments included: "Timer5" does not find "Timer5 20".
  std::vector<std::uint32_t> TicksOf(const std::string& what) const {
    std::vector<std::uint32_t> ticks;
    for (const Call& call : Calls()) {
      if (call.what == what)
        ticks.push_back(call.tick);
    }
    return ticks;
  }
  int Count(const std::string& what) const { return static_cast<int>(TicksOf(what).size()); }
  std::vector<std::string> FullLogLines() const {
    std::lock_guard lock(mutex_);
    return fullLines_;
  }
  std::vector<std::string> FindResults() const {
    std::lock_guard lock(mutex_);
    return findResults_;
  }

  // --- IReceiveHost ---
  bool ReceptionButtonDown() override { return ButtonDown; }
  ReceiveSettings CurrentReceiveSettings() override {
    std::lock_guard lock(mutex_);
    return settings_;
  }
  bool LoggingEnabled() override { return Logging; }

  void SetStatusLamp(LampColor color) override { Record("StatusLamp " + Text(color)); }
  void RememberStatusLamp() override { Record("RememberStatusLamp"); }
  void SetReceiveLamp(LampColor color) override { Record("ReceiveLamp " + Text(color)); }
  void SetStatusText(const std::string& text) override { Record("StatusText " + text); }
  void ShowTrayImage(int index) override { Record("Tray " + std::to_string(index)); }
  void StartTimer1() override { Record("Timer1"); }
  void StartTimer2() override { Record("Timer2"); }
  void StartTimer5(int interval) override { Record("Timer5 " + std::to_string(interval)); }
  void StartAnimation() override { Record("StartAnimation"); }
  void StopAnimation() override { Record("StopAnimation"); }
  void SelectListItem() override { Record("SelectListItem"); }
  void ListKeyUp() override {
    state_.FindMode = false;
    state_.SetLearningTarget(nullptr);
    Record("ListKeyUp");
  }
  void RepaintList() override { Record("RepaintList"); }
  void AppendLogLine(const std::string& line) override {
    // For "[12:00] ready" the separator is found at 6 and the message starts at 8, giving "ready".
    // A line without a separator is kept whole.
    const auto close = line.find("] ");
    const std::string message = close == std::string::npos ? line : line.substr(close + 2);
    {
      // This lock must end before Record, which takes the same non-recursive mutex.
      std::lock_guard lock(mutex_);
      fullLines_.push_back(line);
    }
    Record("Log " + message);
    // Called with the mutex free, so the hook may query this object.
    if (OnLog)
      OnLog(message);
  }
  void ShowFindResult(const std::string& message) override {
    std::unique_lock lock(mutex_);
    // Stored before the wait, so a test can read the result while the call is still held; the wait
    // releases the mutex meanwhile.
    findResults_.push_back(message);
    dismissed_.wait(lock, [&] { return !holdFindResult_; });
  }

 private:
  static std::string Text(LampColor color) {
    return std::to_string(color.Red) + "," + std::to_string(color.Green) + "," +
           std::to_string(color.Blue);
  }
  void Record(std::string what) {
    // Read before locking, so the clock is never called with the mutex held.
    const std::uint32_t tick = clock_.TickCount();
    std::lock_guard lock(mutex_);
    calls_.push_back({tick, std::move(what)});
  }

  // Both are borrowed and must outlive this object.
  IClock& clock_;
  ReceiveState& state_;
  mutable std::mutex mutex_;
  std::condition_variable dismissed_;
  ReceiveSettings settings_;
  bool holdFindResult_ = false;
  std::vector<Call> calls_;
  std::vector<std::string> fullLines_;
  std::vector<std::string> findResults_;
};

}  // namespace velmora::testing
