#include "session/reception_control.h"

#include <utility>

namespace velmora {

ReceptionControl::ReceptionControl(IrDevices& devices, IClock& clock, CommandTable& table,
                                   ReceiveState& state, const SettingsHolder& settings,
                                   ICommandRunner& runner, IUiDispatcher& ui, LogWriter& log,
                                   StatusModel& status, CommandListModes& modes)
    : devices_(devices), state_(state), settings_(settings), status_(status), modes_(modes) {
  device_ = devices_.MakeDevice([this] { return Device(); });
  IReceiveInputs& inputs = *this;
  IReceiveEvents& events = *this;
  loop_ = std::make_unique<ReceiveLoop>(*device_, clock, table, state_, inputs, events, runner, ui,
                                        log);
}

void ReceptionControl::Start(std::string deviceOverride) {
  deviceOverride_ = std::move(deviceOverride);
  inputEnded_ = false;
  openedSinceStart_ = false;
  openFailure_.reset();
  loop_->KThdComp1().Start();
}

void ReceptionControl::SetButton(bool down) {
  button_ = down;
  // Released while the loop waits for a signal: the wait ends at once. The button is up
  // before the abort, so the loop takes the cut exchange for the release it is.
  if (!down)
    loop_->Abort();
}

void ReceptionControl::RequestStop() {
  loop_->KThdComp1().RequestStop();
  loop_->Abort();
}

bool ReceptionControl::Running() {
  // The loop does not end while the device still waits for something of its own.
  return loop_->KThdComp1().Running();
}

ReceiveSettings ReceptionControl::CurrentReceiveSettings() {
  const auto s = settings_.Snapshot();
  return {s->App.MatchLength, s->App.MatchThreshold, s->App.SafeMatch, s->App.SafeMatchThreshold,
          s->App.ResvThrough};
}

void ReceptionControl::OnReceiveEvent(const ReceiveEvent& event) {
  using Kind = ReceiveEvent::Kind;
  switch (event.What) {
    case Kind::kPortOpened:
      openedSinceStart_ = true;
      status_.PortOpened();
      break;
    case Kind::kPortOpenFailed:
      if (!openedSinceStart_ && !openFailure_)
        openFailure_ = event.Reason;
      status_.PortOpenFailed(event.Reason);
      break;
    case Kind::kPortClosed:
      status_.PortClosed();
      break;
    case Kind::kInputEnded:
      // The closing has been shown; nothing more comes from this device.
      inputEnded_ = true;
      break;
    case Kind::kPassingOver:
      status_.PassingOver(event.Interval);
      break;
    case Kind::kSignalLearned:
      modes_.SignalLearned(event.Record);
      break;
    case Kind::kMatchingStarted:
      status_.MatchingStarted();
      break;
    case Kind::kSafeMatch:
      status_.SafeMatch();
      break;
    case Kind::kNoMatch:
      status_.NoMatch();
      break;
    case Kind::kFindPassEnded:
      modes_.FindPassEnded(event.Message, event.Hits);
      break;
  }
}

}  // namespace velmora
