#include "session/status_model.h"

#include <algorithm>

namespace velmora {

namespace {
constexpr const char* kLearningReadyText = "Learning Ready";
constexpr const char* kFindReadyText = "Find Ready";
constexpr const char* kSafeText = "Safe!";
}  // namespace

LampColor ColorOf(LampState state) {
  switch (state) {
    case LampState::kIdle:
      return {255, 255, 255};
    case LampState::kLearningReady:
      return {0, 255, 0};
    case LampState::kFindReady:
      return {0, 255, 255};
    case LampState::kLearned:
      return {255, 128, 255};
    case LampState::kPassingOver:
      return {0, 0, 255};
    case LampState::kReceived:
      return {255, 0, 0};
    case LampState::kMatched:
      return {255, 128, 64};
    case LampState::kLearnedReceive:
      return {128, 255, 64};
  }
  // Reached only by a value outside the enumerators; without a default case, a compiler can warn
  // when a new state is left out.
  return {255, 255, 255};
}

std::string_view MeaningOf(LampState state) {
  switch (state) {
    case LampState::kIdle:
      return "idle";
    case LampState::kLearningReady:
      return "learning ready";
    case LampState::kFindReady:
      return "find ready";
    case LampState::kLearned:
    case LampState::kLearnedReceive:
      return "learned";
    case LampState::kPassingOver:
      return "passing over";
    case LampState::kReceived:
      return "received";
    case LampState::kMatched:
      return "matched";
  }
  return "idle";
}

StatusModel::StatusModel(IClock& clock) : clock_(clock) {
  // Timer 5 runs from the start.
  Start(kTimer5, kTimer5StartInterval);
}

void StatusModel::PortOpened() {
  view_.AnimationRunning = true;
  view_.DeviceProblem.clear();
  Changed();
}

void StatusModel::PortClosed() {
  view_.AnimationRunning = false;
  Changed();
}

void StatusModel::PortOpenFailed(std::string reason) {
  view_.DeviceProblem = std::move(reason);
  Changed();
}

// An interval of 0 or less stops timer 5, so the lamp then stays until timer 2 or a later event
// changes it.
void StatusModel::PassingOver(int interval) {
  view_.ReceiveLamp = LampState::kPassingOver;
  Start(kTimer5, interval);
  Changed();
}

void StatusModel::SignalLearned() {
  // Taken before the lamp is overwritten: learning ready turns to learned, and timer 1 brings
  // learning ready back after 2000 ms.
  rememberedStatusLamp_ = view_.StatusLamp;
  view_.StatusLamp = LampState::kLearned;
  view_.ReceiveLamp = LampState::kLearnedReceive;
  view_.TrayImage = kTrayLearned;
  Start(kTimer2, kTimer2Interval);
  Start(kTimer1, kTimer1Interval);
  Changed();
}

void StatusModel::MatchingStarted() {
  view_.ReceiveLamp = LampState::kReceived;
  view_.Unmatched = false;
  view_.TrayImage = kTrayReceiving;
  Start(kTimer2, kTimer2Interval);
  Changed();
}

// Starts no timer: it relies on timer 2 from MatchingStarted(), so the 2000 ms count from the
// start of matching. NoMatch() and SafeMatch() rely on it too.
void StatusModel::CommandMatched() {
  view_.ReceiveLamp = LampState::kMatched;
  view_.TrayImage = kTrayMatched;
  Changed();
}

void StatusModel::NoMatch() {
  view_.Unmatched = true;
  Changed();
}

void StatusModel::SafeMatch() {
  view_.StatusText = kSafeText;
  Changed();
}

void StatusModel::LearningStarted() {
  view_.StatusLamp = LampState::kLearningReady;
  view_.TrayImage = kTrayLearningReady;
  view_.StatusText = kLearningReadyText;
  Changed();
}

void StatusModel::FindStarted() {
  view_.StatusLamp = LampState::kFindReady;
  view_.TrayImage = kTrayFindReady;
  view_.StatusText = kFindReadyText;
  Changed();
}

void StatusModel::ModesEnded() {
  view_.StatusLamp = LampState::kIdle;
  view_.StatusText.clear();
  view_.TrayImage = kTrayIdle;
  Changed();
}

void StatusModel::ListFocusLost() {
  view_.StatusLamp = LampState::kIdle;
  Changed();
}

std::optional<std::uint32_t> StatusModel::MillisecondsToNextTimer() const {
  const std::uint32_t now = clock_.TickCount();
  std::optional<std::uint32_t> next;
  for (const TimerState& timer : timers_) {
    if (!timer.Running)
      continue;
    // Unsigned subtraction stays right when the tick count wraps: started at 0xFFFFFF00 and read
    // at 0x100, it gives 512 ms.
    const std::uint32_t elapsed = now - timer.Started;
    // An overdue timer gives 0; subtracting would wrap to a huge wait.
    const std::uint32_t left = elapsed >= timer.Interval ? 0 : timer.Interval - elapsed;
    next = next ? std::min(*next, left) : left;
  }
  return next;
}

void StatusModel::Tick() {
  const std::uint32_t now = clock_.TickCount();
  bool fired = false;
  for (int timer = 0; timer < static_cast<int>(timers_.size()); ++timer) {
    const TimerState& state = timers_[static_cast<std::size_t>(timer)];
    if (state.Running && now - state.Started >= state.Interval) {
      Expire(static_cast<Timer>(timer));
      fired = true;
    }
  }
  // Told after the loop, so a listener that starts a timer cannot disturb the round.
  if (fired)
    Changed();
}

void StatusModel::Start(Timer timer, int interval) {
  TimerState& state = timers_[timer];
  state.Started = clock_.TickCount();
  // A timer of interval 0 or less never fires, like a window-system timer given none.
  state.Running = interval > 0;
  // Without the clamp, a negative interval would become a huge unsigned one.
  state.Interval = static_cast<std::uint32_t>(std::max(interval, 0));
}

void StatusModel::Expire(Timer timer) {
  // Makes the timer single-shot; left running, it would fire on every Tick() and hold the next
  // wait at 0.
  timers_[timer].Running = false;
  switch (timer) {
    case kTimer1:
      // A lamp turned white meanwhile (the learning key let go) stays white.
      if (view_.StatusLamp != LampState::kIdle)
        view_.StatusLamp = rememberedStatusLamp_;
      break;
    case kTimer2:
      // The status lamp is not touched here; only timer 1 and the mode events change it back.
      view_.ReceiveLamp = LampState::kIdle;
      view_.Unmatched = false;
      view_.StatusText.clear();
      view_.TrayImage = kTrayIdle;
      break;
    case kTimer5:
      view_.ReceiveLamp = LampState::kIdle;
      break;
  }
}

void StatusModel::Changed() {
  if (OnChanged)
    OnChanged();
}

}  // namespace velmora
