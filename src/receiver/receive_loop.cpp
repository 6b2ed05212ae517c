#include "receiver/receive_loop.h"

#include <exception>
#include <utility>

#include "common/core_texts.h"
#include "matching/compare.h"
#include "matching/md5.h"
#include "matching/packed_pattern.h"
#include "receiver/match_pass.h"

namespace velmora {
namespace {

// Time-outs of the port: short while a freshly opened port is prepared, then long enough for
// a remote-control button to be pressed.
constexpr int kPrepareTimeOut = 1000;
constexpr int kReceiveTimeOut = 10000;

// Polling intervals and limits of the loop.
constexpr int kClosedPortPause = 1000;
constexpr int kThroughPause = 10;
constexpr int kEndMarkerPoll = 50;
constexpr std::uint32_t kEndMarkerLimit = 1000;
constexpr int kAfterAbortPause = 100;
constexpr int kWaiterEndPoll = 10;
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

ReceiveLoop::ReceiveLoop(DeviceLink& link, IClock& clock, CommandTable& table, ReceiveState& state,
                         IReceiveInputs& inputs, IReceiveEvents& events, ICommandRunner& runner,
                         IUiDispatcher& ui, LogWriter& log)
    : link_(link),
      clock_(clock),
      table_(table),
      state_(state),
      inputs_(inputs),
      events_(events),
      runner_(runner),
      ui_(ui),
      log_(log),
      endMarkerWaiter_(ui),
      receiveThread_(ui) {
  receiveThread_.OnExecute = [this](TKThdComp& sender) { KThdComp1Execute(sender); };
  endMarkerWaiter_.OnExecute = [this](TKThdComp&) { link_.KThdComp4Execute(); };
}

void ReceiveLoop::KThdComp1Execute(TKThdComp& sender) {
  Run([&sender] { return sender.StopRequested(); });
}

void ReceiveLoop::Run(const std::function<bool()>& stopQuery) {
  lastSignal_ = 0;
  throughLamp_ = false;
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

void ReceiveLoop::Cycle() {
  ManagePort();
  if (!state_.PortOpen) {
    Pause(kClosedPortPause);
    if (!StopRequested())
      LogLine("Dummy Wait");
    return;
  }
  link_.ReleasePendingEndRead();
  if (ThroughCycle())
    return;

  throughLamp_ = false;
  buffer_.fill(0);
  link_.BeginReceiving();
  // A stop or a release of the button just before Receiving was set found no exchange to
  // abort: look again now that an abort can no longer be missed.
  const bool receive = !StopRequested() && inputs_.ReceptionButtonDown();
  bool exchanged = false;
  std::string exchangeError;
  if (receive) {
    try {
      LogLine("Receive Start");
      link_.MyComLedFlash();
      // The result does not count: the buffer is judged by its content.
      link_.MyComReceiveAsync(buffer_);
      LogLine("Receive End");
      exchanged = true;
    } catch (const std::exception& error) {
      exchangeError = error.what();
    }
  }
  const bool aborted = link_.ReceiveAborted();
  link_.EndReceiving();
  if (!receive)
    return;
  if (StopRequested()) {
    // Nothing that comes after a stop request is matched or run; the port closes as the
    // loop ends, and with it the end-marker read.
    link_.ReleasePendingEndRead();
    return;
  }

  try {
    ProcessReceivedBlock(buffer_);
  } catch (const std::exception& error) {
    // A failed command must not leave the end marker unread.
    LogError(error);
  }

  if (!exchanged) {
    if (!aborted && inputs_.ReceptionButtonDown()) {
      // The exchange failed while reception stays on: the device is gone or the line is
      // broken. The port is given up so that the next cycles open it again, every second
      // until the device is back. An exchange cut short on purpose (a stop, a release of
      // the button) ends quietly, and the next cycle closes the port.
      LogLine("Receive Error: " + exchangeError);
      DropPort();
    }
    return;
  }
  if (link_.HasPendingEndRead())
    WaitForEndMarker();
}

void ReceiveLoop::ManagePort() {
  const bool buttonDown = inputs_.ReceptionButtonDown();
  if (!state_.PortOpen && buttonDown)
    OpenPort();
  if (state_.PortOpen && !buttonDown) {
    DropPort();
    LogLine("Close COM");
  }
}

void ReceiveLoop::OpenPort() {
  bool prepared = false;
  // The preparation reads for a whole second: an abort cuts it short like an exchange.
  link_.BeginReceiving();
  try {
    if (!StopRequested() && link_.MyComOpen(inputs_.CurrentReceiveSettings().COMPort)) {
      link_.MyComSetTimeOut(kPrepareTimeOut);
      link_.MyComDummySend();
      link_.MyComSetTimeOut(kReceiveTimeOut);
      prepared = true;
    }
  } catch (const std::exception&) {
    // A missing device or a port in use: "Dummy Wait", and another try in a second.
  }
  link_.EndReceiving();
  if (!prepared) {
    // Line errors, a device gone during the preparation, an abort: the port must not stay
    // open (and locked) unprepared, or the next try would find it open and never recover.
    ClosePortQuietly();
    return;
  }
  Post(Event(Kind::kPortOpened));
  state_.PortOpen = true;
  LogLine("Open COM");
}

void ReceiveLoop::DropPort() {
  try {
    link_.MyComClose();
  } catch (const std::exception& error) {
    // A device that vanished may fail to close; the port counts as closed all the same.
    LogError(error);
  }
  state_.PortOpen = false;
  Post(Event(Kind::kPortClosed));
}

void ReceiveLoop::Pause(int milliseconds) {
  // The abort that came with a stop request may have been taken by an exchange already.
  if (!StopRequested())
    link_.Pause(milliseconds);
}

void ReceiveLoop::ClosePortQuietly() {
  try {
    link_.MyComClose();
  } catch (const std::exception&) {
    // The port is given up either way.
  }
}

bool ReceiveLoop::ThroughCycle() {
  const std::uint32_t elapsed = clock_.TickCount() - lastSignal_;
  const std::int32_t through = inputs_.CurrentReceiveSettings().ResvThrough;
  // Compared as integers: a negative through time never holds.
  if (static_cast<std::int64_t>(elapsed) > through)
    return false;
  LogLine("Receive Through");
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
  if (MD5Digest(buffer.data(), buffer.size()) == EmptyDataHash)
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
  state_.HitCount = 0;
  const ReceiveSettings settings = inputs_.CurrentReceiveSettings();
  const MatchSettings matchSettings{settings.MatchLength, settings.MatchThreshold,
                                    settings.SafeMatch,
                                    SafeMatchLimit(settings.SafeMatchThreshold)};
  PassLog log(*this);
  if (RunMatchPass(table_, received, matchSettings, runner_, log) ==
      MatchPassEnd::kRanByCosineCompare) {
    Post(Event(Kind::kSafeMatch));
  }
  if (state_.FindMode) {
    // Set before the event: the mode keys are ignored until the user has dismissed it.
    state_.FindResultPending = true;
    ReceiveEvent event = Event(Kind::kFindPassEnded);
    event.Message = FindResultText(state_.HitCount);
    Tell(std::move(event));
  }
  LogLine("CommandRun Process End");
}

void ReceiveLoop::WaitForEndMarker() {
  bool started = false;
  try {
    LogLine("Waiting Start");
    const std::uint32_t start = clock_.TickCount();
    endMarkerWaiter_.Start();
    started = true;
    while (endMarkerWaiter_.Running() && !StopRequested()) {
      if (clock_.TickCount() - start > kEndMarkerLimit) {
        link_.RequestWaitAbort();
        link_.MyComClose();
        bool reopened = false;
        try {
          reopened = link_.MyComOpen(inputs_.CurrentReceiveSettings().COMPort);
        } catch (const std::exception&) {
          // The next cycles try again every second.
        }
        if (!reopened)
          ClosePortQuietly();
        state_.PortOpen = reopened;
        LogLine("Waiting Abort");
        Pause(kAfterAbortPause);
        break;
      }
      Pause(kEndMarkerPoll);
    }
    EndWaiter(false);
    link_.ReleasePendingEndRead();
    LogLine("Waiting End");
  } catch (const std::exception&) {
    // The pending read must not be released while the waiter still waits for it.
    if (started)
      EndWaiter(true);
  }
}

void ReceiveLoop::EndWaiter(bool abortWait) {
  // After a close the waiter ends at once. A stop (or an error) does not wait for the end
  // marker: the abort request is repeated, since a wait that only begins now clears it.
  while (endMarkerWaiter_.Running()) {
    if (abortWait || StopRequested())
      link_.RequestWaitAbort();
    link_.Pause(kWaiterEndPoll);
  }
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
