#include "receiver/pulse_ir_device.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>

#include "infrared/capture_parser.h"
#include "infrared/converted_block.h"
#include "infrared/pulse_sample.h"

namespace velmora {
namespace {

constexpr std::size_t kReadChunk = 4096;
constexpr std::size_t kFedSamples = 4096;
// A recording larger than this is no remote's; it is refused rather than read.
constexpr std::size_t kLargestCapture = 64u << 20;

const char* KindText(PulseSource source) {
  switch (source) {
    case PulseSource::kKernel:
      return "kernel IR device";
    case PulseSource::kSampleStream:
      return "pulse sample stream";
    case PulseSource::kCaptureFile:
      return "capture file";
  }
  return "kernel IR device";
}

}  // namespace

PulseIrDevice::PulseIrDevice(PulseSource source, std::unique_ptr<IPulsePort> port,
                             std::function<IrDeviceChoice()> choice, const IrDeviceContext& context)
    : source_(source),
      port_(std::move(port)),
      choice_(std::move(choice)),
      log_(context.Log),
      converted_(context.Converted) {}

PulseIrDevice::~PulseIrDevice() {
  Close();
}

std::string PulseIrDevice::Path() const {
  const IrDeviceChoice choice = choice_();
  return PortDevicePath(choice.COMPort, choice.Path);
}

std::optional<PulseFeatures> PulseIrDevice::Features() const {
  if (source_ != PulseSource::kKernel)
    return PulseFeatures{};
  if (port_->IsOpen())
    return features_;
  // Asked before an opening: a look at the device, which is closed again at once.
  return port_->LookAt(Path());
}

IrDeviceCapabilities PulseIrDevice::Capabilities() const {
  IrDeviceCapabilities can;
  can.Kind = KindText(source_);
  // A device that cannot be looked at (missing, denied) is not taken for one without a
  // transmitter: the opening that follows says why it cannot be used.
  const std::optional<PulseFeatures> features = Features();
  can.CanTransmit = !features || features->SendPulses;
  can.Channels = can.CanTransmit ? 1 : 0;
  can.CanFlashLed = false;
  can.ComPort = false;
  return can;
}

void PulseIrDevice::OpenFailed(const std::string& path, const PulseOpenFailure& failure) const {
  std::string message = path + ": ";
  switch (failure.Fault) {
    case PulseOpenFault::kMissing:
      message += source_ == PulseSource::kKernel
                     ? "no such device (is the receiver plugged in? see `velmora-remote-cli "
                       "devices`)"
                     : "no such file";
      break;
    case PulseOpenFault::kDenied:
      message += "permission denied";
      if (!failure.GroupName.empty() && failure.GroupName != "root")
        message += " (the device belongs to group '" + failure.GroupName +
                   "': add the user to it, then log in again)";
      break;
    case PulseOpenFault::kBusy:
      throw IrDeviceError(message + "the device is busy (held by another program)", true);
    case PulseOpenFault::kNotRegularFile:
      message += "not a regular file";
      break;
    case PulseOpenFault::kOther:
      message += failure.Reason;
      break;
  }
  throw IrDeviceError(message);
}

bool PulseIrDevice::Open() {
  if (IsOpen())
    return true;
  const std::string path = Path();
  if (path.empty())
    throw IrDeviceError("no device named");
  if (source_ == PulseSource::kCaptureFile)
    OpenCapture(path);
  else
    OpenStream(path);
  openPath_ = path;
  inputEnded_ = source_ == PulseSource::kCaptureFile;
  return true;
}

void PulseIrDevice::OpenStream(const std::string& path) {
  // A user allowed only to read a kernel device still receives; sending then says why not.
  if (const std::optional<PulseOpenFailure> failure = port_->Open(path, source_))
    OpenFailed(path, *failure);
  converter_.Reset();
  carry_.clear();
  features_ = {};
  if (source_ == PulseSource::kKernel) {
    if (const PulsePortResult asked = port_->ReadFeatures(features_); !asked.Ok()) {
      port_->Close();
      throw IrDeviceError(path + ": not a kernel IR (lirc) device: " + *asked.Failure);
    }
    if (features_.ReceiveRaw) {
      if (const PulsePortResult set = port_->SetRawReceiveMode(); !set.Ok()) {
        port_->Close();
        throw IrDeviceError(path + ": cannot receive raw pulses: " + *set.Failure);
      }
    }
  }
}

void PulseIrDevice::SetReceiveTimeout() {
  if (source_ != PulseSource::kKernel || !port_->IsOpen() || setTimeout_ ||
      !features_.SetReceiveTimeout)
    return;
  // The time-out belongs to the device, not to our descriptor: every other reader and the
  // kernel's own decoders live with it, so what we found is put back when we close.
  const std::optional<std::uint32_t> found = port_->ReceiveTimeout();
  if (!found)
    return;  // a kernel that cannot say it: better its own than one we cannot undo
  // Within what the driver allows; a driver that refuses keeps its own.
  std::uint32_t timeout = kKernelReceiveTimeout;
  if (const auto range = port_->ReceiveTimeoutRange(); range && range->first <= range->second)
    timeout = std::clamp(timeout, range->first, range->second);
  if (timeout == *found || !port_->SetReceiveTimeout(timeout))
    return;
  foundTimeout_ = *found;
  setTimeout_ = timeout;
}

void PulseIrDevice::RestoreReceiveTimeout() {
  if (!setTimeout_ || !port_->IsOpen())
    return;
  // Another program that set its own since (ir-keytable, a second reader of ours that found
  // ours) keeps it; only ours is taken back.
  if (port_->ReceiveTimeout() == setTimeout_)
    port_->SetReceiveTimeout(foundTimeout_);
  setTimeout_.reset();
}

void PulseIrDevice::OpenCapture(const std::string& path) {
  if (const std::shared_ptr<const ConvertedRecording> given = converted_ ? converted_() : nullptr;
      given && given->Path == path) {
    givenBlocks_.assign(given->Blocks.begin(), given->Blocks.end());
    captureOpen_ = true;
    return;
  }
  // Judged by what was opened (the port refuses what is no regular file): the path may have
  // been changed since it was chosen (a link turned to a FIFO), and a FIFO would be read as a
  // file that never ends.
  if (const std::optional<PulseOpenFailure> failure = port_->Open(path, source_))
    OpenFailed(path, *failure);
  std::string bytes;
  std::uint8_t chunk[kReadChunk];
  for (;;) {
    if (abortRequested_) {
      port_->Close();
      throw IrDeviceError(path + ": the reading was aborted");
    }
    // A regular file never asks to wait: that is a failure, not a reason to spin.
    const PulseRead got = port_->Read(chunk, sizeof chunk);
    if (got.Result == PulseRead::What::kInterrupted)
      continue;
    if (got.Result == PulseRead::What::kWouldBlock || got.Result == PulseRead::What::kFailed) {
      port_->Close();
      throw IrDeviceError(path + ": " + got.Reason);
    }
    if (got.Result == PulseRead::What::kEnd)
      break;
    bytes.append(reinterpret_cast<const char*>(chunk), got.Count);
    if (bytes.size() > kLargestCapture) {
      port_->Close();
      throw IrDeviceError(path + ": larger than any recording of a remote (over 64 MiB)");
    }
  }
  port_->Close();
  const CaptureParse parsed = ParseCapture(bytes);
  if (!parsed.Ok())
    throw IrDeviceError(path + ": " + parsed.Error->Text());
  converter_.Reset();
  // In pieces, so that a stop is heeded within a fraction of a second however long the
  // recording.
  const std::span<const PulseSample> samples(parsed.Capture.Samples);
  for (std::size_t at = 0; at < samples.size(); at += kFedSamples) {
    if (abortRequested_) {
      converter_.Reset();
      throw IrDeviceError(path + ": the reading was aborted");
    }
    converter_.Feed(samples.subspan(at, std::min(kFedSamples, samples.size() - at)));
  }
  converter_.Finish();
  captureOpen_ = true;
}

void PulseIrDevice::Close() {
  RestoreReceiveTimeout();
  port_->Close();
  captureOpen_ = false;
  inputEnded_ = false;
  carry_.clear();
  converter_.Reset();
  givenBlocks_.clear();
}

void PulseIrDevice::PrepareReception() {
  if (abortRequested_)
    throw IrDeviceError("The preparation of the infrared device was aborted");
  if (source_ == PulseSource::kKernel && !features_.ReceiveRaw)
    throw IrDeviceError(openPath_ + ": this device cannot receive raw pulses (mode2)");
  SetReceiveTimeout();
  // A recording or a sample stream stands in for a receiver: an LED was never to be had.
  if (source_ == PulseSource::kKernel && !ledNoted_) {
    ledNoted_ = true;
    Log("No LED on " + openPath_ + ": the " + KindText(source_) + " has none to flash");
  }
}

PulseIrDevice::ReadResult PulseIrDevice::ReadSamples(std::string& reason) {
  std::uint8_t chunk[kReadChunk];
  const PulseRead got = port_->Read(chunk, sizeof chunk);
  switch (got.Result) {
    case PulseRead::What::kWouldBlock:
    case PulseRead::What::kInterrupted:
      return ReadResult::kNothing;
    case PulseRead::What::kFailed:
      reason = openPath_ + ": " + got.Reason;
      return ReadResult::kGone;
    case PulseRead::What::kEnd:
      if (source_ == PulseSource::kSampleStream)
        return ReadResult::kEnd;
      reason = openPath_ + ": the device is gone";
      return ReadResult::kGone;
    case PulseRead::What::kData:
      break;
  }
  // A pipe may cut a sample in two; the kernel never does.
  carry_.insert(carry_.end(), chunk, chunk + got.Count);
  const std::size_t whole = carry_.size() / 4;
  std::vector<PulseSample> samples;
  samples.reserve(whole);
  for (std::size_t i = 0; i < whole; ++i) {
    std::uint32_t word = 0;
    std::memcpy(&word, carry_.data() + 4 * i, 4);
    if (const std::optional<PulseSample> sample = DecodeMode2(word))
      samples.push_back(*sample);
  }
  carry_.erase(carry_.begin(), carry_.begin() + static_cast<std::ptrdiff_t>(4 * whole));
  converter_.Feed(samples);
  return ReadResult::kData;
}

IrReceiveOutcome PulseIrDevice::Receive(RemoteDataBlock& block) {
  int idleLeft = kIdleReceiveLimit;
  for (;;) {
    if (abortRequested_)
      return {IrReceiveResult::kAborted, {}};
    if (!givenBlocks_.empty()) {
      block = givenBlocks_.front();
      givenBlocks_.pop_front();
      return {IrReceiveResult::kSignal, {}};
    }
    if (const std::optional<RemoteDataBlock> next = converter_.TakeBlock()) {
      block = *next;
      return {IrReceiveResult::kSignal, {}};
    }
    if (inputEnded_ || !IsOpen())
      return {IrReceiveResult::kEndOfInput, {}};
    const std::optional<int> wanted = converter_.QuietWantedMilliseconds();
    const int wait = wanted ? *wanted : idleLeft;
    const PulseWait polled = port_->Wait(wait);
    if (polled.Interrupted)
      continue;
    if (!polled.Error.empty())
      return {IrReceiveResult::kDeviceGone, openPath_ + ": " + polled.Error};
    if (polled.Aborted)
      return {IrReceiveResult::kAborted, {}};
    if (polled.Readable || polled.HangUp) {
      std::string reason;
      switch (ReadSamples(reason)) {
        case ReadResult::kData:
          idleLeft = kIdleReceiveLimit;
          continue;
        case ReadResult::kNothing:
          if (!polled.HangUp)
            continue;
          if (source_ != PulseSource::kSampleStream)
            return {IrReceiveResult::kDeviceGone, openPath_ + ": the device is gone"};
          [[fallthrough]];
        case ReadResult::kEnd:
          converter_.Finish();
          inputEnded_ = true;
          continue;
        case ReadResult::kGone:
          return {IrReceiveResult::kDeviceGone, reason};
      }
    }
    if (polled.Failed)
      return {IrReceiveResult::kDeviceGone, openPath_ + ": the device failed"};
    if (wanted) {
      converter_.Quiet(static_cast<std::uint32_t>(wait) * 1000);
      continue;
    }
    return {IrReceiveResult::kNothing, {}};
  }
}

void PulseIrDevice::Abort() {
  abortRequested_ = true;
  port_->AbortWait();
}

void PulseIrDevice::ResetAbort() {
  abortRequested_ = false;
  port_->ResetWaitAbort();
}

bool PulseIrDevice::Transmit(int channel, const RemoteDataBlock& block) {
  if (channel != 0 || !port_->IsOpen())
    return false;
  const std::optional<TransmitSignal> signal = SignalForSending(block);
  if (!signal) {
    throw IrDeviceError(openPath_ +
                        ": this signal was learned from the serial infrared device; only "
                        "signals learned from a kernel IR receiver or a capture can be sent "
                        "as pulses");
  }
  if (!port_->Writable())
    throw IrDeviceError(openPath_ + ": no permission to write to the device (sending needs it)");
  if (const PulsePortResult set = port_->SetPulseSendMode(); !set.Ok())
    throw IrDeviceError(openPath_ + ": cannot send pulses: " + *set.Failure);
  if (features_.SetCarrier) {
    if (const PulsePortResult set = port_->SetCarrier(signal->CarrierHz); !set.Ok())
      throw IrDeviceError(openPath_ + ": carrier " + std::to_string(signal->CarrierHz) +
                          " Hz refused: " + *set.Failure);
  }
  // The kernel sends all of a write or none of it: less means the signal was cut short.
  bool whole = false;
  if (const PulsePortResult sent = port_->Send(signal->Durations, whole); !sent.Ok())
    throw IrDeviceError(openPath_ + ": " + *sent.Failure);
  return whole;
}

void PulseIrDevice::Log(std::string_view message) {
  if (log_)
    log_(message);
}

}  // namespace velmora
