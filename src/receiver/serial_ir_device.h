#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/thread_component.h"
#include "receiver/device_link.h"
#include "receiver/ir_device.h"
#include "receiver/serial_port.h"

namespace velmora {

// The infrared receiver/transmitter of the original kind, on a serial port: the device link's
// exchanges behind the device interface, with reception's rules for them.
// - A freshly opened port is prepared: the dummy send under 1000 ms time-outs, then 10000 ms,
//   long enough for a remote-control button to be pressed.
// - Every receive flashes the LED first (the device answers "Y" to ask again), then asks for
//   a signal: "r", "Y", "S", the 240 bytes, and the end marker read started.
// - After the signal has been dealt with, the end-marker waiter (KThdComp4) waits for the end
//   marker; 1000 ms after "Waiting Start" the wait is cut short and the port closed and
//   opened again, not prepared again ("Waiting Abort"). An abort ends the wait at once.
// - A transmission waits 1000 ms for each of the device's replies.
// The port number and the device path are read at every opening, the reopening included.
class SerialIrDevice final : public IIrDevice {
 public:
  SerialIrDevice(std::unique_ptr<ISerialPort> port, std::function<IrDeviceChoice()> choice,
                 const IrDeviceContext& context);
  ~SerialIrDevice() override;
  SerialIrDevice(const SerialIrDevice&) = delete;
  SerialIrDevice& operator=(const SerialIrDevice&) = delete;

  IrDeviceCapabilities Capabilities() const override;
  std::string Path() const override;
  bool Open() override;
  // Not while FinishReceive runs: it lets the end-marker read go.
  void Close() override;
  bool IsOpen() const override { return port_->IsOpen(); }

  void PrepareReception() override;
  IrReceiveOutcome Receive(RemoteDataBlock& block) override;
  bool FinishReceive() override;
  void Abort() override;
  void ResetAbort() override { abortRequested_ = false; }

  void FlashLed() override;
  bool Transmit(int channel, const RemoteDataBlock& block) override;

  // The protocol underneath and the end-marker waiter, for tests.
  DeviceLink& Link() { return link_; }
  TKThdComp& KThdComp4() { return endMarkerWaiter_; }

 private:
  class ReceptionStep;

  void Log(std::string_view message);
  // The end-marker wait after a signal; false when the port could not be opened again.
  bool WaitForEndMarker();
  // Waits until the end-marker waiter has ended (its end is noticed on the user-interface
  // thread), cutting its wait short when `abortWait` or an abort says so.
  void EndWaiter(bool abortWait);
  // A pause of the wait: none once an abort came, and an abort cuts it short.
  void Pause(int milliseconds);
  // Closes the port alone, without a word: the waiter may still hold the end-marker read.
  void ClosePortQuietly();

  std::unique_ptr<ISerialPort> port_;
  std::function<IrDeviceChoice()> choice_;
  IClock& clock_;
  std::function<void(std::string_view)> log_;
  DeviceLink link_;
  std::atomic<bool> abortRequested_{false};
  // Declared last: its worker uses everything above, and the destructor joins it first.
  TKThdComp endMarkerWaiter_;
};

}  // namespace velmora
