#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace velmora {

// Where the pulses come from.
enum class PulseSource {
  // A kernel IR receiver (/dev/lircN): features, receive mode and time-out set on the device,
  // 32-bit mode2 samples read, sending in pulse mode where the device can.
  kKernel,
  // A pipe or FIFO of the same 32-bit samples (the device simulator serves one): read as the
  // kernel device is, without setting anything; the other end closing ends the input.
  kSampleStream,
  // A recording (a regular file: mode2 text, ir-ctl text or binary samples), read whole at the
  // opening; its end ends the input.
  kCaptureFile,
};

// What a receiver of pulses says it can do.
struct PulseFeatures {
  bool ReceiveRaw = false;         // mode2 samples
  bool SetReceiveTimeout = false;  // the time-out sample's quiet can be chosen
  bool SendPulses = false;
  bool SetCarrier = false;
};

// Why an opening failed.
enum class PulseOpenFault {
  kMissing,         // nothing at the path
  kDenied,          // no permission
  kBusy,            // held by another program
  kNotRegularFile,  // a recording that turned out to be something else once opened
  kOther,
};

struct PulseOpenFailure {
  PulseOpenFault Fault = PulseOpenFault::kOther;
  std::string Reason;     // the system's words
  std::string GroupName;  // the group that owns a device we may not open; empty if unknown
};

// A call that failed, in the system's words; empty when it succeeded.
struct PulsePortResult {
  std::optional<std::string> Failure;
  bool Ok() const { return !Failure; }
};

// What a read came to.
struct PulseRead {
  enum class What {
    kData,         // Count bytes came
    kWouldBlock,   // nothing there yet (a device or a pipe); a recording never says this
    kInterrupted,  // a signal cut the read short: ask again
    kEnd,          // the end of a pipe or a file; a kernel device that says it has vanished
    kFailed,
  };
  What Result = What::kData;
  std::size_t Count = 0;
  std::string Reason;  // the system's words for kWouldBlock, kInterrupted and kFailed
};

// What a wait for the port came to.
struct PulseWait {
  bool Interrupted = false;  // a signal cut the wait short
  std::string Error;         // the system's words for a wait that failed
  bool Readable = false;
  bool Aborted = false;  // AbortWait() was called
  bool HangUp = false;   // the other end closed (a pipe) or the device vanished
  bool Failed = false;   // the device reports an error condition
};

// The descriptor of a receiver that delivers pulses and spaces, for the kernel IR device: the
// system's calls behind the operations the device needs, each answered in the device's terms
// so that what to do about it (and what to say) is decided by the device. One thread at a time
// calls everything but AbortWait, which may come from any thread while Wait blocks.
class IPulsePort {
 public:
  virtual ~IPulsePort() = default;

  // Opens without blocking and never as a controlling terminal: a kernel device for reading
  // and writing where the user may write to it (else for reading only), anything else for
  // reading only; a recording is refused when what was opened is no regular file. Nothing
  // stays open when it fails. Opening an open port first closes it.
  virtual std::optional<PulseOpenFailure> Open(const std::string& path, PulseSource source) = 0;
  // Nothing when closed.
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // The opening allows sending.
  virtual bool Writable() const = 0;

  // What the open device says it can do; a failure when it does not answer (no such device).
  virtual PulsePortResult ReadFeatures(PulseFeatures& features) = 0;
  // A look at a closed device: its features, all false when it does not answer, none when it
  // cannot be opened; it is closed again at once.
  virtual std::optional<PulseFeatures> LookAt(const std::string& path) = 0;
  virtual PulsePortResult SetRawReceiveMode() = 0;
  // The device's receive time-out in microseconds (shared with every other reader of it), the
  // range its driver allows, and setting it: empty or false when the device does not say or
  // refuses.
  virtual std::optional<std::uint32_t> ReceiveTimeout() = 0;
  virtual std::optional<std::pair<std::uint32_t, std::uint32_t>> ReceiveTimeoutRange() = 0;
  virtual bool SetReceiveTimeout(std::uint32_t micros) = 0;

  // Bytes of the stream: 32-bit samples from a device or a pipe (a pipe may cut one in two),
  // the file's bytes from a recording.
  virtual PulseRead Read(std::uint8_t* buffer, std::size_t size) = 0;
  // Waits up to `milliseconds` (-1: without limit) for something to read or an abort.
  virtual PulseWait Wait(int milliseconds) = 0;
  // Ends the wait in progress, and every wait after it until ResetWaitAbort(). Any thread.
  virtual void AbortWait() = 0;
  virtual void ResetWaitAbort() = 0;

  // Sending: pulse mode (a driver that knows no other mode accepts it), the carrier, and the
  // durations (an odd count, starting and ending with a pulse) in one write that the device
  // takes whole or not at all. Send gives whether all of it was taken.
  virtual PulsePortResult SetPulseSendMode() = 0;
  virtual PulsePortResult SetCarrier(std::uint32_t hertz) = 0;
  virtual PulsePortResult Send(std::span<const std::uint32_t> durations, bool& whole) = 0;
};

}  // namespace velmora
