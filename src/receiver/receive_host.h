#pragma once

#include <cstdint>
#include <string>

namespace velmora {

struct LampColor {
  std::uint8_t Red = 0;
  std::uint8_t Green = 0;
  std::uint8_t Blue = 0;
  friend bool operator==(const LampColor&, const LampColor&) = default;
};

// The settings the receive loop reads, each when it is used (so a change made in the options
// dialog applies from the next use on).
struct ReceiveSettings {
  std::int32_t COMPort = 1;
  std::int32_t MatchLength = 700;
  double MatchThreshold = 0.993999963042977;
  bool SafeMatch = true;
  double SafeMatchThreshold = 83;
  std::int32_t ResvThrough = 200;
};

// What the receive loop asks of the main window. The loop calls the first group on the
// receive thread; the second group runs on the user-interface thread, where the loop hands
// it over (queued in order, or waited for where the loop needs it done); ShowFindResult runs
// on the find-result worker.
class IReceiveHost {
 public:
  virtual ~IReceiveHost() = default;

  // --- Any thread ---
  // The reception button ("リモコン受信開始") is down. A click that releases it changes this
  // before it aborts the receive in progress, so that the loop takes the aborted exchange
  // for the release it is (and closes the port) rather than for a device that vanished.
  virtual bool ReceptionButtonDown() = 0;
  virtual ReceiveSettings CurrentReceiveSettings() = 0;
  // The log window keeps lines ("ログ有効"); lines nobody keeps are not even formed.
  virtual bool LoggingEnabled() = 0;

  // --- User-interface thread ---
  virtual void SetStatusLamp(LampColor color) = 0;
  // Remembers the status lamp's colour; timer 1 gives it back.
  virtual void RememberStatusLamp() = 0;
  virtual void SetReceiveLamp(LampColor color) = 0;
  virtual void SetStatusText(const std::string& text) = 0;
  virtual void ShowTrayImage(int index) = 0;
  virtual void StartTimer1() = 0;
  virtual void StartTimer2() = 0;
  virtual void StartTimer5(int interval) = 0;
  virtual void StartAnimation() = 0;
  // Stops the animation box and rewinds it to its first frame.
  virtual void StopAnimation() = 0;
  // The list's selection handling for the selected row: shows that record again.
  virtual void SelectListItem() = 0;
  // The list's key-release handling: ends learning and find mode.
  virtual void ListKeyUp() = 0;
  virtual void RepaintList() = 0;
  // Appends a log line to the log window (which keeps at most 500).
  virtual void AppendLogLine(const std::string& line) = 0;

  // --- Find-result worker ---
  // Shows the find result with one OK button and returns when the user has dismissed it.
  virtual void ShowFindResult(const std::string& message) = 0;
};

}  // namespace velmora
