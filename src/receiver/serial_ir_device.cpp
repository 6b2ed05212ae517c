#include "receiver/serial_ir_device.h"

#include <exception>
#include <utility>

namespace velmora {
namespace {

// Time-outs of the port: short while a freshly opened port is prepared, then long enough for
// a remote-control button to be pressed; a transmission's replies come at once or not at all.
constexpr int kPrepareTimeOut = 1000;
constexpr int kReceiveTimeOut = 10000;
constexpr int kTransmitTimeOut = 1000;

constexpr int kTransmitChannels = 4;

// The end-marker wait: polled, limited, and a pause after the port was reopened.
constexpr int kEndMarkerPoll = 50;
constexpr std::uint32_t kEndMarkerLimit = 1000;
constexpr int kAfterAbortPause = 100;
constexpr int kWaiterEndPoll = 10;

}  // namespace

// Reception's exchanges run inside one: an abort acts on them from the moment it begins, and
// one that came before it is not lost.
class SerialIrDevice::ReceptionStep {
 public:
  explicit ReceptionStep(SerialIrDevice& device) : link_(device.link_) {
    link_.BeginReceiving();
    aborted_ = device.abortRequested_.load();
  }
  ~ReceptionStep() { link_.EndReceiving(); }
  ReceptionStep(const ReceptionStep&) = delete;
  ReceptionStep& operator=(const ReceptionStep&) = delete;

  // An abort came before the step began.
  bool AbortedBefore() const { return aborted_; }

 private:
  DeviceLink& link_;
  bool aborted_ = false;
};

SerialIrDevice::SerialIrDevice(std::unique_ptr<ISerialPort> port,
                               std::function<IrDeviceChoice()> choice,
                               const IrDeviceContext& context)
    : port_(std::move(port)),
      choice_(std::move(choice)),
      clock_(context.Clock),
      log_(context.Log),
      link_(*port_, context.Clock, [this] { return choice_().Path; }),
      endMarkerWaiter_(context.Ui) {
  endMarkerWaiter_.OnExecute = [this](TKThdComp&) { link_.KThdComp4Execute(); };
}

SerialIrDevice::~SerialIrDevice() {
  // Ends a wait for the end marker; the waiter is joined, and its record released, after.
  ClosePortQuietly();
}

IrDeviceCapabilities SerialIrDevice::Capabilities() const {
  return {"serial infrared device", true, kTransmitChannels, true};
}

std::string SerialIrDevice::Path() const {
  const IrDeviceChoice choice = choice_();
  return PortDevicePath(choice.COMPort, choice.Path);
}

bool SerialIrDevice::Open() {
  return link_.MyComOpen(choice_().COMPort);
}

void SerialIrDevice::Close() {
  link_.MyComClose();
  // Nobody waits for an end marker outside FinishReceive: its record can go.
  link_.ReleasePendingEndRead();
}

void SerialIrDevice::ClosePortQuietly() {
  try {
    link_.MyComClose();
  } catch (const std::exception&) {
    // The port is given up either way.
  }
}

void SerialIrDevice::PrepareReception() {
  // The preparation reads for a whole second: an abort cuts it short like an exchange.
  const ReceptionStep step(*this);
  if (step.AbortedBefore())
    throw IrDeviceError("The preparation of the infrared device was aborted");
  link_.MyComSetTimeOut(kPrepareTimeOut);
  link_.MyComDummySend();
  link_.MyComSetTimeOut(kReceiveTimeOut);
}

IrReceiveOutcome SerialIrDevice::Receive(RemoteDataBlock& block) {
  // An end-marker read left by an exchange cut short before its wait.
  link_.ReleasePendingEndRead();
  const ReceptionStep step(*this);
  if (step.AbortedBefore())
    return {IrReceiveResult::kAborted, {}};
  try {
    link_.MyComLedFlash();
    // The result does not count: the block is judged by its content.
    link_.MyComReceiveAsync(block);
  } catch (const std::exception& error) {
    // An exchange cut short on purpose is no failure of the device.
    if (link_.ReceiveAborted() || abortRequested_)
      return {IrReceiveResult::kAborted, error.what()};
    return {IrReceiveResult::kDeviceGone, error.what()};
  }
  return {block == RemoteDataBlock{} ? IrReceiveResult::kNothing : IrReceiveResult::kSignal, {}};
}

bool SerialIrDevice::FinishReceive() {
  if (!link_.HasPendingEndRead())
    return true;
  return WaitForEndMarker();
}

bool SerialIrDevice::WaitForEndMarker() {
  bool open = true;
  bool started = false;
  try {
    Log("Waiting Start");
    const std::uint32_t start = clock_.TickCount();
    endMarkerWaiter_.Start();
    started = true;
    while (endMarkerWaiter_.Running() && !abortRequested_) {
      if (clock_.TickCount() - start > kEndMarkerLimit) {
        link_.RequestWaitAbort();
        link_.MyComClose();
        bool reopened = false;
        try {
          reopened = Open();
        } catch (const std::exception&) {
          // Reception tries again every second.
        }
        if (!reopened)
          ClosePortQuietly();
        open = reopened;
        Log("Waiting Abort");
        Pause(kAfterAbortPause);
        break;
      }
      Pause(kEndMarkerPoll);
    }
    EndWaiter(false);
    link_.ReleasePendingEndRead();
    Log("Waiting End");
  } catch (const std::exception&) {
    // The pending read must not be released while the waiter still waits for it.
    if (started)
      EndWaiter(true);
  }
  return open;
}

void SerialIrDevice::EndWaiter(bool abortWait) {
  // After a close the waiter ends at once. An abort (or an error) does not wait for the end
  // marker: the request is repeated, since a wait that only begins now clears it.
  while (endMarkerWaiter_.Running()) {
    if (abortWait || abortRequested_)
      link_.RequestWaitAbort();
    link_.Pause(kWaiterEndPoll);
  }
}

void SerialIrDevice::Pause(int milliseconds) {
  // The raise that came with an abort may have been taken by another pause already.
  if (!abortRequested_)
    link_.Pause(milliseconds);
}

void SerialIrDevice::Abort() {
  abortRequested_ = true;
  link_.AbortReceive();
}

void SerialIrDevice::FlashLed() {
  // A port with nothing attached takes the request as willingly as a device does: only the
  // answer tells that the LED flashed.
  if (!link_.MyComLedFlash())
    throw IrDeviceError(Path() +
                        ": no answer to the LED flash request (is the infrared device "
                        "attached to this port?)");
}

bool SerialIrDevice::Transmit(int channel, const RemoteDataBlock& block) {
  // Reception's time-outs come back afterwards, whatever happens.
  struct Restore {
    ISerialPort& port;
    SerialTimeouts timeouts;
    ~Restore() { port.SetTimeouts(timeouts); }
  } restore{*port_, port_->Timeouts()};
  link_.MyComSetTimeOut(kTransmitTimeOut);
  return link_.MyComTransmit(channel, block);
}

void SerialIrDevice::Log(std::string_view message) {
  if (log_)
    log_(message);
}

}  // namespace velmora
