#include "receiver/receive_loop.h"

#include <exception>
#include <string>
#include <utility>

#include "common/core_texts.h"
#include "matching/packed_pattern.h"
#include "receiver/match_pass.h"

namespace velmora {
namespace {

// Polling intervals of the loop.
constexpr int kClosedPortPause = 1000;
constexpr int kThroughPause = 10;
// After an unexpected error, so that an error that repeats cannot make the loop spin.
constexpr int kErrorPause = 1000;

using Kind = ReceiveEvent::Kind;

ReceiveEvent Event(Kind what) {
  ReceiveEvent event;
  event.What = what;
  return event;
}

}  // namespace

// The matching pass's lines go through the loop's log.
class ReceiveLoop::PassLog final : public IMatchLog {
 public:
  explicit PassLog(ReceiveLoop& loop) : loop_(loop) {}
  bool Enabled() override { return loop_.log_.Enabled(); }
  void Write(const std::string& message) override { loop_.LogLine(message); }
  std::string DecimalSeparator() override { return loop_.log_.DecimalSeparator(); }

 private:
  ReceiveLoop& loop_;
};

ReceiveLoop::ReceiveLoop(IIrDevice& device, IClock& clock, CommandTable& table, ReceiveState& state,
                         IReceiveInputs& inputs, IReceiveEvents& events, ICommandRunner& runner,
                         IUiDispatcher& ui, LogWriter& log)
    : device_(device),
      clock_(clock),
      table_(table),
      state_(state),
      inputs_(inputs),
      events_(events),
      runner_(runner),
      ui_(ui),
      log_(log),
      receiveThread_(ui) {
  receiveThread_.OnExecute = [this](TKThdComp& sender) { KThdComp1Execute(sender); };
}

void ReceiveLoop::KThdComp1Execute(TKThdComp& sender) {
  Run([&sender] { return sender.StopRequested(); });
}

void ReceiveLoop::Run(const std::function<bool()>& stopQuery) {
  lastSignal_ = 0;
  throughLamp_ = false;
  inputEnded_ = false;
  openError_.clear();
  stopQuery_ = &stopQuery;
  while (!stopQuery()) {
    try {
      Cycle();
    } catch (const std::exception& error) {
      // Reception must not stop: the error is logged and the next cycle begins.
      LogError(error);
      Pause(kErrorPause);
    }
  }
  stopQuery_ = nullptr;
  const bool wasOpen = state_.PortOpen;
  ClosePortQuietly();
  state_.PortOpen = false;
  if (wasOpen)
    Post(Event(Kind::kPortClosed));
}

void ReceiveLoop::Abort() {
  device_.Abort();
  wake_.Raise();
}

void ReceiveLoop::Cycle() {
  ManagePort();
  if (!state_.PortOpen) {
    Pause(kClosedPortPause);
    if (!StopRequested())
      LogLine("Dummy Wait");
    return;
  }
  if (ThroughCycle())
    return;

  throughLamp_ = false;
  buffer_.fill(0);
  BeginDeviceStep();
  // A stop or a release of the button just before the step began found nothing to abort:
  // look again now that an abort can no longer be missed.
  const bool receive = !StopRequested() && inputs_.ReceptionButtonDown();
  IrReceiveOutcome outcome{IrReceiveResult::kAborted, {}};
  if (receive) {
    try {
      LogLine("Receive Start");
      outcome = device_.Receive(buffer_);
      if (outcome.What == IrReceiveResult::kSignal || outcome.What == IrReceiveResult::kNothing)
        LogLine("Receive End");
    } catch (const std::exception& error) {
      outcome = {IrReceiveResult::kDeviceGone, error.what()};
    }
  }
  EndDeviceStep();
  if (!receive)
    return;
  if (StopRequested()) {
    // Nothing that comes after a stop request is matched or run; the device closes as the
    // loop ends.
    return;
  }
  if (outcome.What == IrReceiveResult::kEndOfInput) {
    InputEnded();
    return;
  }

  try {
    // The block is judged by its content, however the receive ended.
    ProcessReceivedBlock(buffer_);
  } catch (const std::exception& error) {
    // A failed command must not keep the device from finishing the receive.
    LogError(error);
  }

  switch (outcome.What) {
    case IrReceiveResult::kSignal:
    case IrReceiveResult::kNothing:
      if (!device_.FinishReceive())
        state_.PortOpen = false;  // the next cycles open it again every second
      // A raise meant for the device's wait must not cut the loop's next pause short.
      wake_.Take();
      return;
    case IrReceiveResult::kDeviceGone:
      if (inputs_.ReceptionButtonDown()) {
        // The device failed while reception stays on: it is given up so that the next
        // cycles open it again, every second until it is back. A release of the button that
        // came meanwhile ends quietly instead, and the next cycle closes the device.
        LogLine("Receive Error: " + outcome.Reason);
        DropPort();
      }
      return;
    case IrReceiveResult::kAborted:
    case IrReceiveResult::kEndOfInput:
      // Cut short on purpose (a stop, a release of the button): quietly.
      return;
  }
}

void ReceiveLoop::ManagePort() {
  const bool buttonDown = inputs_.ReceptionButtonDown();
  if (!buttonDown)
    inputEnded_ = false;
  if (!state_.PortOpen && buttonDown && !inputEnded_)
    OpenPort();
  if (state_.PortOpen && !buttonDown) {
    DropPort();
    LogLine("Close COM");
  }
}

void ReceiveLoop::OpenPort() {
  bool prepared = false;
  bool opened = false;
  BeginDeviceStep();
  try {
    if (!StopRequested() && device_.Open()) {
      opened = true;
      device_.PrepareReception();
      prepared = true;
    }
  } catch (const std::exception& error) {
    // A missing device or one in use: "Dummy Wait", and another try in a second. Why it
    // cannot be opened is told once, not at every try, and again only when it changes; a
    // device gone during its preparation, or a stop that cut the opening short, is tried
    // again without a word.
    if (!opened && !StopRequested() && openError_ != error.what()) {
      openError_ = error.what();
      LogLine("Open Error: " + openError_);
      ReceiveEvent event = Event(Kind::kPortOpenFailed);
      event.Reason = openError_;
      Post(std::move(event));
    }
  }
  EndDeviceStep();
  if (!prepared) {
    // Not ready, gone during the preparation, an abort: the device must not stay open (and
    // locked) unprepared, or the next try would find it open and never recover.
    ClosePortQuietly();
    return;
  }
  openError_.clear();
  Post(Event(Kind::kPortOpened));
  state_.PortOpen = true;
  comPort_ = device_.Capabilities().ComPort;
  LogLine(comPort_ ? std::string("Open COM") : "Open " + device_.Path());
}

void ReceiveLoop::DropPort() {
  try {
    device_.Close();
  } catch (const std::exception& error) {
    // A device that vanished may fail to close; it counts as closed all the same.
    LogError(error);
  }
  state_.PortOpen = false;
  Post(Event(Kind::kPortClosed));
}

void ReceiveLoop::ClosePortQuietly() {
  try {
    device_.Close();
  } catch (const std::exception&) {
    // The device is given up either way.
  }
}

void ReceiveLoop::InputEnded() {
  ClosePortQuietly();
  state_.PortOpen = false;
  inputEnded_ = true;
  Post(Event(Kind::kPortClosed));
  Post(Event(Kind::kInputEnded));
}

void ReceiveLoop::BeginDeviceStep() {
  device_.ResetAbort();
  receiving_ = true;
}

void ReceiveLoop::EndDeviceStep() {
  receiving_ = false;
  wake_.Take();
}

void ReceiveLoop::Pause(int milliseconds) {
  // The raise that came with a stop request may have been taken by the device's step.
  if (!StopRequested())
    clock_.SleepUnlessWoken(milliseconds, wake_);
}

bool ReceiveLoop::ThroughCycle() {
  const std::uint32_t elapsed = clock_.TickCount() - lastSignal_;
  const std::int32_t through = inputs_.CurrentReceiveSettings().ResvThrough;
  // Compared as integers: a negative through time never holds.
  if (static_cast<std::int64_t>(elapsed) > through)
    return false;
  if (comPort_)
    LogLine("Receive Through");
  else if (!throughLamp_)
    LogLine("Receive Through " + std::to_string(through) + " ms");
  if (!throughLamp_) {
    ReceiveEvent event = Event(Kind::kPassingOver);
    event.Interval = through;
    Post(std::move(event));
    throughLamp_ = true;
  }
  Pause(kThroughPause);
  return true;
}

bool ReceiveLoop::ProcessReceivedBlock(const RemoteDataBlock& buffer) {
  if (HoldsNoSignal(buffer))
    return false;
  LogLine("Receive Success");
  lastSignal_ = clock_.TickCount();
  if (const CommandPtr target = state_.LearningTarget()) {
    Learn(target, buffer);
  } else {
    Match(buffer);
  }
  return true;
}

void ReceiveLoop::Learn(const CommandPtr& target, const RemoteDataBlock& buffer) {
  {
    auto access = table_.Lock();
    target->SetRemoteData(buffer);
    access.MarkChanged(target);
  }
  ReceiveEvent event = Event(Kind::kSignalLearned);
  event.Record = target;
  Tell(std::move(event));
}

void ReceiveLoop::Match(const RemoteDataBlock& buffer) {
  LogLine("CommandRun Process Start");
  Post(Event(Kind::kMatchingStarted));
  const PackedPattern received = PackedPattern::From(buffer);
  const MatchSettings matchSettings = MatchSettingsOf(inputs_.CurrentReceiveSettings());
  // Read once: a key released during the pass ends find mode after it, not halfway through.
  const bool finding = state_.FindMode;
  PassLog log(*this);
  const MatchPassOutcome outcome =
      RunMatchPass(table_, received, matchSettings, runner_, log,
                   finding ? MatchPassMode::kFind : MatchPassMode::kRun);
  if (outcome.End == MatchPassEnd::kRanByCosineCompare) {
    Post(Event(Kind::kSafeMatch));
  } else if (outcome.End == MatchPassEnd::kNothingRan && !finding) {
    // A button nobody has learned yet: the lamp alone would leave the user guessing.
    Post(Event(Kind::kNoMatch));
  }
  if (finding) {
    // Set before the event: the mode keys are ignored until the user has dismissed it.
    state_.FindResultPending = true;
    ReceiveEvent event = Event(Kind::kFindPassEnded);
    event.Message = FindResultText(outcome.Hits);
    event.Hits = outcome.Hits;
    Tell(std::move(event));
  }
  LogLine("CommandRun Process End");
}

void ReceiveLoop::Post(ReceiveEvent event) {
  // Holds the events' receiver, not the loop, which may be gone when the queue runs it.
  ui_.Post([&events = events_, event = std::move(event)] { events.OnReceiveEvent(event); });
}

void ReceiveLoop::Tell(ReceiveEvent event) {
  ui_.Invoke([this, &event] { events_.OnReceiveEvent(event); });
}

std::string ReceiveLoop::FindResultText(int hits) {
  if (hits <= 0)
    return std::string(kTextNoHits);
  std::string message(kTextHitCount);
  message.replace(message.find("%d"), 2, std::to_string(hits));
  return message;
}

void ReceiveLoop::LogError(const std::exception& error) {
  LogLine(std::string("Error: ") + error.what());
}

}  // namespace velmora
