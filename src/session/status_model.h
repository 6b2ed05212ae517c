#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/clock.h"

namespace velmora {

// A colour of the status area, red, green and blue.
struct LampColor {
  std::uint8_t Red = 0;
  std::uint8_t Green = 0;
  std::uint8_t Blue = 0;
  friend bool operator==(const LampColor&, const LampColor&) = default;
};

// What a lamp of the status area stands for. Each state has its exact colour and a meaning
// that a screen reader can say instead of the colour.
enum class LampState : std::uint8_t {
  kIdle,            // white
  kLearningReady,   // status lamp: the next signal is learned into the selected row
  kFindReady,       // status lamp: the next signal marks every row it matches
  kLearned,         // status lamp: a signal has just been learned
  kPassingOver,     // receive lamp: the through time after a signal
  kReceived,        // receive lamp: a signal arrived and is being matched
  kMatched,         // receive lamp: a matched command runs
  kLearnedReceive,  // receive lamp: a signal has just been learned
};

LampColor ColorOf(LampState state);
// "idle", "learning ready", "find ready", "learned", "passing over", "received", "matched".
std::string_view MeaningOf(LampState state);

// The tray icon's images.
enum TrayImage : int {
  kTrayIdle = 0,
  kTrayLearningReady = 1,
  kTrayLearned = 2,
  kTrayMatched = 3,
  kTrayReceiving = 4,
  kTrayFindReady = 5,
};

// What the status area and the tray icon show.
struct StatusView {
  LampState StatusLamp = LampState::kIdle;
  LampState ReceiveLamp = LampState::kIdle;
  std::string StatusText;
  int TrayImage = kTrayIdle;
  bool AnimationRunning = false;
  // The last signal received matched no command; cleared with the receive lamp.
  bool Unmatched = false;
  // Why the device cannot be opened (UTF-8, the device's words); empty once it opens.
  std::string DeviceProblem;
  friend bool operator==(const StatusView&, const StatusView&) = default;
};

// The rules of the status lamp, the receive lamp, the status text, the tray image, the
// animation and the timers 1, 2 and 5 that reset them. Events come in from reception and from
// the command list's modes; the front end paints View() whenever OnChanged tells it, and
// calls Tick() when MillisecondsToNextTimer() has passed (a single-shot timer of its own).
// Everything runs on the user-interface thread; times come from the clock.
class StatusModel {
 public:
  enum Timer : int { kTimer1 = 0, kTimer2 = 1, kTimer5 = 2 };
  static constexpr int kTimer1Interval = 2000;
  static constexpr int kTimer2Interval = 2000;
  static constexpr int kTimer5StartInterval = 1000;

  explicit StatusModel(IClock& clock);

  const StatusView& View() const { return view_; }
  bool TimerRunning(Timer timer) const { return timers_[timer].Running; }

  // Reception.
  void PortOpened();
  void PortClosed();
  void PortOpenFailed(std::string reason);
  void PassingOver(int interval);
  void SignalLearned();
  void MatchingStarted();
  void CommandMatched();
  void SafeMatch();
  // The signal matched no command: the status area says so until timer 2 clears it.
  void NoMatch();
  // The command list's modes.
  void LearningStarted();
  void FindStarted();
  void ModesEnded();
  void ListFocusLost();

  // Milliseconds until the next running timer expires (0 when one is due), or none.
  std::optional<std::uint32_t> MillisecondsToNextTimer() const;
  // Runs the timers that have expired.
  void Tick();

  std::function<void()> OnChanged;

 private:
  struct TimerState {
    bool Running = false;
    std::uint32_t Started = 0;
    std::uint32_t Interval = 0;
  };
  void Start(Timer timer, int interval);
  void Expire(Timer timer);
  void Changed();

  IClock& clock_;
  StatusView view_;
  LampState rememberedStatusLamp_ = LampState::kIdle;
  std::array<TimerState, 3> timers_{};
};

}  // namespace velmora
