#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/clock.h"
#include "common/ui_dispatcher.h"
#include "matching/remote_data.h"

namespace velmora {

// A device that cannot be opened, or that failed while in use (unplugged, a broken line, an
// exchange cut short). The text names the device and the reason in the system's words.
class IrDeviceError : public std::runtime_error {
 public:
  explicit IrDeviceError(const std::string& what, bool busy = false)
      : std::runtime_error(what), busy_(busy) {}
  // The device is there but held by another program (or by this one, elsewhere).
  bool Busy() const { return busy_; }

 private:
  bool busy_;
};

// What a device can do, known from its kind before it is opened, so that the program offers
// only what it can do and says so where it cannot.
struct IrDeviceCapabilities {
  std::string Kind;  // what the device is, for messages: "serial infrared device"
  bool CanTransmit = false;
  int Channels = 0;  // transmit channels 0 to Channels - 1 (the user counts from 1)
  bool CanFlashLed = false;
  // A serial receiver is a COM port to its users, and its log says "Open COM" and every
  // wait of the pass-over after a signal, as the receiver's own program always has; other
  // devices are named by their path and log the pass-over once.
  bool ComPort = true;
};

// How a receive ended.
enum class IrReceiveResult {
  kSignal,      // the block holds a signal (all of it, or as much as came)
  kNothing,     // no signal within the device's time-out; the block is all zero
  kAborted,     // Abort() cut it short; the block holds whatever came before
  kDeviceGone,  // the device failed (unplugged, a broken line); Reason says why
  kEndOfInput,  // the device has nothing more to give (a recording at its end)
};

struct IrReceiveOutcome {
  IrReceiveResult What = IrReceiveResult::kNothing;
  std::string Reason;
};

// Which device the user named: COMPort n is /dev/ttyS(n - 1), and a path (the SerialDevice
// setting as the system spells it, or one given on the command line) wins when not empty.
struct IrDeviceChoice {
  int COMPort = 1;
  std::string Path;
};

// The device file of a choice: COM n is /dev/ttyS(n - 1), a non-empty path wins; empty when
// the port number names no device (0 and below).
std::string PortDevicePath(int number, const std::string& path);

// An infrared receiver (and perhaps transmitter) as reception, learning, find, sending and
// the LED test use it. Each kind of receiver is one implementation; the program meets them
// only here.
//
// Reception calls, per signal: Receive, then (unless it ended with kAborted, kDeviceGone or
// kEndOfInput) FinishReceive once the signal has been dealt with. A freshly opened device is
// made ready for reception by PrepareReception.
//
// Threads: one thread at a time calls everything but Abort(). Abort() may come from any
// thread, while another is blocked in PrepareReception, Receive or FinishReceive: they end
// at once, and so does every such call that begins later, until ResetAbort(). Whoever aborts
// changes first what the receiving thread looks at next (a stop request, the reception
// button); the receiving thread calls ResetAbort() before it looks, so no abort is lost.
class IIrDevice {
 public:
  virtual ~IIrDevice() = default;

  virtual IrDeviceCapabilities Capabilities() const = 0;
  // The device file that an opening takes now, for messages; empty when there is none.
  virtual std::string Path() const = 0;

  // Opens the device; on an open device it only looks at it again. False when it opened but
  // is not ready (the serial device had line errors pending): it stays open, and the caller
  // may go on or close it and try again later. Raises IrDeviceError with the reason when the
  // device cannot be opened (Busy() when it is held elsewhere); nothing stays open then.
  virtual bool Open() = 0;
  // Closes; nothing when closed. Raises IrDeviceError when a vanished device fails to close;
  // it counts as closed all the same.
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;

  // --- Reception ---
  // Makes a freshly opened device ready to receive. Raises IrDeviceError when the device
  // fails or an abort cuts it short.
  virtual void PrepareReception() = 0;
  // Waits for the next signal, at most the device's own time-out, and puts it into `block`,
  // which is all zero when called. Errors of the device come back as kDeviceGone.
  virtual IrReceiveOutcome Receive(RemoteDataBlock& block) = 0;
  // After a receive that ended with kSignal or kNothing, once its signal has been dealt
  // with: whatever the device needs before the next receive (the serial device waits for
  // its end marker, and reopens its port when the marker does not come). Writes its own log
  // lines. False when it left the device closed; reception then opens it again later.
  virtual bool FinishReceive() = 0;
  // Any thread: see above.
  virtual void Abort() = 0;
  virtual void ResetAbort() = 0;

  // --- Sending ---
  // Flashes the device's LED (a device without one does nothing). Raises IrDeviceError when
  // the device fails.
  virtual void FlashLed() = 0;
  // Sends `block` on `channel` (0 to Channels - 1). False when the channel does not exist or
  // the device did not confirm the transmission; raises IrDeviceError when the device fails.
  virtual bool Transmit(int channel, const RemoteDataBlock& block) = 0;
};

// A recording that whoever chose it has read and converted already (the command-line
// program must count its presses before reception starts): the blocks the capture file at
// Path gives.
struct ConvertedRecording {
  std::string Path;
  std::vector<RemoteDataBlock> Blocks;
};

// What every device is made with: the program's clock, its hand-over to the user-interface
// thread, and where the device writes the log lines that belong to it (may be empty).
struct IrDeviceContext {
  IClock& Clock;
  IUiDispatcher& Ui;
  std::function<void(std::string_view message)> Log;
  // Looked at as a capture file opens, on the device's thread: a recording of that path
  // given here is taken as it is instead of being read and converted again. May be empty.
  std::function<std::shared_ptr<const ConvertedRecording>()> Converted = {};
};

// Makes the device for a choice: the one place where a choice becomes a kind of device. The
// kind is chosen as the device is made; the device asks the choice again at every opening,
// so a setting changed meanwhile applies at the next one.
using IrDeviceFactory = std::function<std::unique_ptr<IIrDevice>(
    std::function<IrDeviceChoice()> choice, const IrDeviceContext& context)>;

}  // namespace velmora
