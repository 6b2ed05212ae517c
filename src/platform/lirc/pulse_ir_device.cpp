#include "platform/lirc/pulse_ir_device.h"

#include <linux/lirc.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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

std::string SystemText(int error) {
  return std::strerror(error);
}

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

PulseIrDevice::PulseIrDevice(PulseSource source, IIrFileCalls& calls,
                             std::function<IrDeviceChoice()> choice, const IrDeviceContext& context)
    : source_(source), calls_(calls), choice_(std::move(choice)), log_(context.Log) {
  wakeFd_ = calls_.MakeWake();
}

PulseIrDevice::~PulseIrDevice() {
  Close();
  calls_.Close(wakeFd_);
}

std::string PulseIrDevice::Path() const {
  const IrDeviceChoice choice = choice_();
  return PortDevicePath(choice.COMPort, choice.Path);
}

std::optional<std::uint32_t> PulseIrDevice::Features() const {
  if (source_ != PulseSource::kKernel)
    return 0;
  if (fd_ >= 0)
    return features_;
  // Asked before an opening: a look at the device, which is closed again at once.
  const std::string path = Path();
  const int fd = calls_.Open(path, false);
  if (fd < 0)
    return std::nullopt;
  std::uint32_t features = 0;
  if (calls_.Ioctl(fd, LIRC_GET_FEATURES, features) != 0)
    features = 0;
  calls_.Close(fd);
  return features;
}

IrDeviceCapabilities PulseIrDevice::Capabilities() const {
  IrDeviceCapabilities can;
  can.Kind = KindText(source_);
  // A device that cannot be looked at (missing, denied) is not taken for one without a
  // transmitter: the opening that follows says why it cannot be used.
  can.CanTransmit = (Features().value_or(LIRC_CAN_SEND_PULSE) & LIRC_CAN_SEND_PULSE) != 0;
  can.Channels = can.CanTransmit ? 1 : 0;
  can.CanFlashLed = false;
  can.ComPort = false;
  return can;
}

void PulseIrDevice::OpenFailed(const std::string& path, int error) const {
  std::string message = path + ": ";
  switch (error) {
    case ENOENT:
      message += source_ == PulseSource::kKernel
                     ? "no such device (is the receiver plugged in? see `velmora-remote-cli "
                       "devices`)"
                     : "no such file";
      break;
    case EACCES:
    case EPERM: {
      message += "permission denied";
      if (const std::optional<IrFileStatus> status = calls_.Stat(path)) {
        if (!status->GroupName.empty() && status->GroupName != "root")
          message += " (the device belongs to group '" + status->GroupName +
                     "': add the user to it, then log in again)";
      }
      break;
    }
    case EBUSY:
      throw IrDeviceError(message + "the device is busy (held by another program)", true);
    default:
      message += SystemText(error);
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
    OpenKernel(path);
  openPath_ = path;
  inputEnded_ = source_ == PulseSource::kCaptureFile;
  return true;
}

void PulseIrDevice::OpenKernel(const std::string& path) {
  int fd = -1;
  writable_ = false;
  if (source_ == PulseSource::kKernel) {
    // Sending needs the device open for writing; a user allowed only to read still receives.
    fd = calls_.Open(path, true);
    writable_ = fd >= 0;
    if (fd == -EACCES || fd == -EPERM || fd == -EROFS)
      fd = calls_.Open(path, false);
  } else {
    fd = calls_.Open(path, false);
  }
  if (fd < 0)
    OpenFailed(path, -fd);
  converter_.Reset();
  carry_.clear();
  features_ = 0;
  if (source_ == PulseSource::kKernel) {
    const int error = calls_.Ioctl(fd, LIRC_GET_FEATURES, features_);
    if (error != 0) {
      calls_.Close(fd);
      throw IrDeviceError(path + ": not a kernel IR (lirc) device: " + SystemText(-error));
    }
    if ((features_ & LIRC_CAN_REC_MODE2) != 0) {
      std::uint32_t mode = LIRC_MODE_MODE2;
      if (const int failed = calls_.Ioctl(fd, LIRC_SET_REC_MODE, mode); failed != 0) {
        calls_.Close(fd);
        throw IrDeviceError(path + ": cannot receive raw pulses: " + SystemText(-failed));
      }
    }
  }
  fd_ = fd;
}

void PulseIrDevice::SetReceiveTimeout() {
  if (source_ != PulseSource::kKernel || fd_ < 0 || setTimeout_ ||
      (features_ & LIRC_CAN_SET_REC_TIMEOUT) == 0)
    return;
  // The time-out belongs to the device, not to our descriptor: every other reader and the
  // kernel's own decoders live with it, so what we found is put back when we close.
  std::uint32_t found = 0;
  if (calls_.Ioctl(fd_, LIRC_GET_REC_TIMEOUT, found) != 0)
    return;  // a kernel that cannot say it: better its own than one we cannot undo
  // Within what the driver allows; a driver that refuses keeps its own.
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  std::uint32_t timeout = kKernelReceiveTimeout;
  if (calls_.Ioctl(fd_, LIRC_GET_MIN_TIMEOUT, low) == 0 &&
      calls_.Ioctl(fd_, LIRC_GET_MAX_TIMEOUT, high) == 0 && low <= high)
    timeout = std::clamp(timeout, low, high);
  if (timeout == found || calls_.Ioctl(fd_, LIRC_SET_REC_TIMEOUT, timeout) != 0)
    return;
  foundTimeout_ = found;
  setTimeout_ = timeout;
}

void PulseIrDevice::RestoreReceiveTimeout() {
  if (!setTimeout_ || fd_ < 0)
    return;
  // Another program that set its own since (ir-keytable, a second reader of ours that found
  // ours) keeps it; only ours is taken back.
  std::uint32_t now = 0;
  if (calls_.Ioctl(fd_, LIRC_GET_REC_TIMEOUT, now) == 0 && now == *setTimeout_)
    calls_.Ioctl(fd_, LIRC_SET_REC_TIMEOUT, foundTimeout_);
  setTimeout_.reset();
}

void PulseIrDevice::OpenCapture(const std::string& path) {
  const int fd = calls_.Open(path, false);
  if (fd < 0)
    OpenFailed(path, -fd);
  // Judged by what was opened: the path may have been changed since it was chosen (a link
  // turned to a FIFO), and a FIFO would be read as a file that never ends.
  if (const std::optional<IrFileStatus> status = calls_.StatOpen(fd);
      !status || !status->RegularFile) {
    calls_.Close(fd);
    throw IrDeviceError(path + ": not a regular file");
  }
  std::string bytes;
  char chunk[kReadChunk];
  for (;;) {
    if (abortRequested_) {
      calls_.Close(fd);
      throw IrDeviceError(path + ": the reading was aborted");
    }
    // A regular file never asks to wait (EAGAIN): that is a failure, not a reason to spin.
    const long got = calls_.Read(fd, chunk, sizeof chunk);
    if (got == -EINTR)
      continue;
    if (got < 0) {
      calls_.Close(fd);
      throw IrDeviceError(path + ": " + SystemText(static_cast<int>(-got)));
    }
    if (got == 0)
      break;
    bytes.append(chunk, static_cast<std::size_t>(got));
    if (bytes.size() > kLargestCapture) {
      calls_.Close(fd);
      throw IrDeviceError(path + ": larger than any recording of a remote (over 64 MiB)");
    }
  }
  calls_.Close(fd);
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
  if (fd_ >= 0)
    calls_.Close(fd_);
  fd_ = -1;
  captureOpen_ = false;
  inputEnded_ = false;
  writable_ = false;
  carry_.clear();
  converter_.Reset();
}

void PulseIrDevice::PrepareReception() {
  if (abortRequested_)
    throw IrDeviceError("The preparation of the infrared device was aborted");
  if (source_ == PulseSource::kKernel && (features_ & LIRC_CAN_REC_MODE2) == 0)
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
  const long got = calls_.Read(fd_, chunk, sizeof chunk);
  if (got == -EAGAIN || got == -EINTR)
    return ReadResult::kNothing;
  if (got < 0) {
    reason = openPath_ + ": " + SystemText(static_cast<int>(-got));
    return ReadResult::kGone;
  }
  if (got == 0) {
    if (source_ == PulseSource::kSampleStream)
      return ReadResult::kEnd;
    reason = openPath_ + ": the device is gone";
    return ReadResult::kGone;
  }
  // A pipe may cut a sample in two; the kernel never does.
  carry_.insert(carry_.end(), chunk, chunk + got);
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
    if (const std::optional<RemoteDataBlock> next = converter_.TakeBlock()) {
      block = *next;
      return {IrReceiveResult::kSignal, {}};
    }
    if (inputEnded_ || !IsOpen())
      return {IrReceiveResult::kEndOfInput, {}};
    const std::optional<int> wanted = converter_.QuietWantedMilliseconds();
    const int wait = wanted ? *wanted : idleLeft;
    const IrPollResult polled = calls_.Poll(fd_, wakeFd_, wait);
    if (polled.Error == EINTR)
      continue;
    if (polled.Error != 0)
      return {IrReceiveResult::kDeviceGone, openPath_ + ": " + SystemText(polled.Error)};
    if (polled.Woken)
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
  if (wakeFd_ >= 0)
    calls_.RaiseWake(wakeFd_);
}

void PulseIrDevice::ResetAbort() {
  abortRequested_ = false;
  if (wakeFd_ >= 0)
    calls_.DrainWake(wakeFd_);
}

bool PulseIrDevice::Transmit(int channel, const RemoteDataBlock& block) {
  if (channel != 0 || fd_ < 0)
    return false;
  const std::optional<TransmitSignal> signal = SignalForSending(block);
  if (!signal) {
    throw IrDeviceError(openPath_ +
                        ": this signal was learned from the serial infrared device; only "
                        "signals learned from a kernel IR receiver or a capture can be sent "
                        "as pulses");
  }
  if (!writable_)
    throw IrDeviceError(openPath_ + ": no permission to write to the device (sending needs it)");
  std::uint32_t mode = LIRC_MODE_PULSE;
  if (const int error = calls_.Ioctl(fd_, LIRC_SET_SEND_MODE, mode); error != 0 && error != -ENOTTY)
    throw IrDeviceError(openPath_ + ": cannot send pulses: " + SystemText(-error));
  if ((features_ & LIRC_CAN_SET_SEND_CARRIER) != 0) {
    std::uint32_t carrier = signal->CarrierHz;
    if (const int error = calls_.Ioctl(fd_, LIRC_SET_SEND_CARRIER, carrier); error != 0)
      throw IrDeviceError(openPath_ + ": carrier " + std::to_string(carrier) +
                          " Hz refused: " + SystemText(-error));
  }
  const std::size_t bytes = signal->Durations.size() * sizeof(std::uint32_t);
  long put = 0;
  do {
    put = calls_.Write(fd_, signal->Durations.data(), bytes);
  } while (put == -EINTR);
  if (put < 0)
    throw IrDeviceError(openPath_ + ": " + SystemText(static_cast<int>(-put)));
  // The kernel sends all of a write or none of it: less means the signal was cut short.
  return static_cast<std::size_t>(put) == bytes;
}

void PulseIrDevice::Log(std::string_view message) {
  if (log_)
    log_(message);
}

}  // namespace velmora
