/*
 * Joins the IPulsePort interface to a descriptor reached through IIrFileCalls, putting errno
 * values into the port's own results. Open stores the descriptor only after its checks have
 * passed, and the receive, time-out and send methods then act on it. A second descriptor for
 * waking lives from constructor to destructor, across reopenings. Once AbortWait raises it, later
 * waits also report an abort until ResetWaitAbort drains it. The calls object is held by reference
 * and must outlive the port.
 */
#include "platform/lirc/lirc_pulse_port.h"

#include <linux/lirc.h>

#include <cerrno>
#include <cstring>

namespace velmora {
namespace {

std::string SystemText(int error) {
  return std::strerror(error);
}

// 0 or -errno, as the seam answers, in the port's terms.
PulsePortResult ResultOf(int answer) {
  if (answer == 0)
    return {};
  // The sign is turned back because strerror expects the positive errno: -EBUSY is described as
  // EBUSY.
  return {SystemText(-answer)};
}

PulseFeatures FeaturesOf(std::uint32_t bits) {
  PulseFeatures features;
  features.ReceiveRaw = (bits & LIRC_CAN_REC_MODE2) != 0;
  features.SetReceiveTimeout = (bits & LIRC_CAN_SET_REC_TIMEOUT) != 0;
  features.SendPulses = (bits & LIRC_CAN_SEND_PULSE) != 0;
  features.SetCarrier = (bits & LIRC_CAN_SET_SEND_CARRIER) != 0;
  return features;
}

}  // namespace

LircPulsePort::LircPulsePort(IIrFileCalls& calls) : calls_(calls) {
  // A failure leaves a negative value here, which AbortWait and ResetWaitAbort check for before
  // using it.
  wakeFd_ = calls_.MakeWake();
}

LircPulsePort::~LircPulsePort() {
  Close();
  calls_.Close(wakeFd_);
}

PulseOpenFailure LircPulsePort::FailureOf(const std::string& path, int error) {
  PulseOpenFailure failure;
  failure.Reason = SystemText(error);
  switch (error) {
    case ENOENT:
      failure.Fault = PulseOpenFault::kMissing;
      break;
    case EACCES:
    case EPERM:
      failure.Fault = PulseOpenFault::kDenied;
      // The failed opening left no descriptor, so the group is looked up by path; if that fails
      // too, the fault is still reported as denied, without a group.
      if (const std::optional<IrFileStatus> status = calls_.Stat(path))
        failure.GroupName = status->GroupName;
      break;
    case EBUSY:
      failure.Fault = PulseOpenFault::kBusy;
      break;
    default:
      failure.Fault = PulseOpenFault::kOther;
      break;
  }
  return failure;
}

std::optional<PulseOpenFailure> LircPulsePort::Open(const std::string& path, PulseSource source) {
  // The former device is let go first, so a failed Open leaves the port closed and not still on
  // the old one.
  Close();
  int fd = -1;
  if (source == PulseSource::kKernel) {
    // Sending needs the device open for writing; a user allowed only to read still receives.
    fd = calls_.Open(path, true);
    // Settled by the first attempt: when writing is denied and the read-only opening succeeds,
    // this stays false. Errors outside the three below, such as EBUSY, are not tried again and
    // keep their own reason.
    writable_ = fd >= 0;
    if (fd == -EACCES || fd == -EPERM || fd == -EROFS)
      fd = calls_.Open(path, false);
  } else {
    fd = calls_.Open(path, false);
  }
  if (fd < 0) {
    writable_ = false;
    return FailureOf(path, -fd);
  }
  if (source == PulseSource::kCaptureFile) {
    // Asks about the descriptor, not the path, which may name something else by now. A status that
    // cannot be had counts as not regular.
    if (const std::optional<IrFileStatus> status = calls_.StatOpen(fd);
        !status || !status->RegularFile) {
      calls_.Close(fd);
      PulseOpenFailure failure;
      failure.Fault = PulseOpenFault::kNotRegularFile;
      return failure;
    }
  }
  // IsOpen turns true only here, so the failure returns above leave no half-open port.
  fd_ = fd;
  return std::nullopt;
}

void LircPulsePort::Close() {
  if (fd_ >= 0)
    calls_.Close(fd_);
  // Forgetting the number keeps a second Close, such as the destructor's, from closing a
  // descriptor that has since been given to another file.
  fd_ = -1;
  writable_ = false;
}

PulsePortResult LircPulsePort::ReadFeatures(PulseFeatures& features) {
  std::uint32_t bits = 0;
  const int error = calls_.Ioctl(fd_, LIRC_GET_FEATURES, bits);
  // On failure the caller's features are left as they were.
  if (error == 0)
    features = FeaturesOf(bits);
  return ResultOf(error);
}

// Uses a descriptor of its own, so the port's open device stays as it is. No value means the path
// could not be opened; a file that opens but does not answer the request gives features that are
// all false.
std::optional<PulseFeatures> LircPulsePort::LookAt(const std::string& path) {
  const int fd = calls_.Open(path, false);
  if (fd < 0)
    return std::nullopt;
  std::uint32_t bits = 0;
  if (calls_.Ioctl(fd, LIRC_GET_FEATURES, bits) != 0)
    bits = 0;
  calls_.Close(fd);
  return FeaturesOf(bits);
}

PulsePortResult LircPulsePort::SetRawReceiveMode() {
  std::uint32_t mode = LIRC_MODE_MODE2;
  return ResultOf(calls_.Ioctl(fd_, LIRC_SET_REC_MODE, mode));
}

std::optional<std::uint32_t> LircPulsePort::ReceiveTimeout() {
  std::uint32_t micros = 0;
  if (calls_.Ioctl(fd_, LIRC_GET_REC_TIMEOUT, micros) != 0)
    return std::nullopt;
  return micros;
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> LircPulsePort::ReceiveTimeoutRange() {
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  // Both limits are needed: if either request fails, no range is given.
  if (calls_.Ioctl(fd_, LIRC_GET_MIN_TIMEOUT, low) != 0 ||
      calls_.Ioctl(fd_, LIRC_GET_MAX_TIMEOUT, high) != 0)
    return std::nullopt;
  return std::pair{low, high};
}

bool LircPulsePort::SetReceiveTimeout(std::uint32_t micros) {
  return calls_.Ioctl(fd_, LIRC_SET_REC_TIMEOUT, micros) == 0;
}

PulseRead LircPulsePort::Read(std::uint8_t* buffer, std::size_t size) {
  const long got = calls_.Read(fd_, buffer, size);
  PulseRead read;
  if (got > 0) {
    read.Count = static_cast<std::size_t>(got);
    return read;
  }
  if (got == 0) {
    read.Result = PulseRead::What::kEnd;
    return read;
  }
  const int error = static_cast<int>(-got);
  read.Reason = SystemText(error);
  // EAGAIN means the non-blocking descriptor has no data yet, and EINTR that a signal came first;
  // both are kept apart from real failures so that the caller can go on.
  read.Result = error == EAGAIN  ? PulseRead::What::kWouldBlock
                : error == EINTR ? PulseRead::What::kInterrupted
                                 : PulseRead::What::kFailed;
  return read;
}

PulseWait LircPulsePort::Wait(int milliseconds) {
  const IrPollResult polled = calls_.Poll(fd_, wakeFd_, milliseconds);
  PulseWait wait;
  // A signal during the poll sets Interrupted and leaves Error empty, so it does not look like a
  // broken device.
  wait.Interrupted = polled.Error == EINTR;
  if (polled.Error != 0 && !wait.Interrupted)
    wait.Error = SystemText(polled.Error);
  wait.Readable = polled.Readable;
  wait.Aborted = polled.Woken;
  wait.HangUp = polled.HangUp;
  wait.Failed = polled.Failed;
  return wait;
}

void LircPulsePort::AbortWait() {
  if (wakeFd_ >= 0)
    calls_.RaiseWake(wakeFd_);
}

void LircPulsePort::ResetWaitAbort() {
  if (wakeFd_ >= 0)
    calls_.DrainWake(wakeFd_);
}

PulsePortResult LircPulsePort::SetPulseSendMode() {
  std::uint32_t mode = LIRC_MODE_PULSE;
  // A driver that can only send pulses may not know the request.
  const int error = calls_.Ioctl(fd_, LIRC_SET_SEND_MODE, mode);
  // ENOTTY is the answer to an unknown request and counts as success here; other errors are passed
  // on.
  return ResultOf(error == -ENOTTY ? 0 : error);
}

PulsePortResult LircPulsePort::SetCarrier(std::uint32_t hertz) {
  return ResultOf(calls_.Ioctl(fd_, LIRC_SET_SEND_CARRIER, hertz));
}

PulsePortResult LircPulsePort::Send(std::span<const std::uint32_t> durations, bool& whole) {
  const std::size_t bytes = durations.size_bytes();
  long put = 0;
  // Only a write interrupted before it took any data is repeated, so no part of the signal is sent
  // twice.
  do {
    put = calls_.Write(fd_, durations.data(), bytes);
  } while (put == -EINTR);
  // A short write still returns an empty, successful result: of 67 durations (268 bytes), 200
  // bytes written gives whole = false and no error text. The caller has to look at both.
  whole = put >= 0 && static_cast<std::size_t>(put) == bytes;
  if (put < 0)
    return {SystemText(static_cast<int>(-put))};
  return {};
}

}  // namespace velmora
