#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "matching/remote_data.h"
#include "receiver/clock.h"
#include "receiver/serial_port.h"

namespace velmora {

// The device path for a port number: COM n is /dev/ttyS(n - 1); a non-empty `serialDevice`
// setting names the device directly and wins. Port 0 (and below) names no device.
std::string PortDevicePath(int number, const std::string& serialDevice);

// The link to the infrared receiver/transmitter on a serial port: the one-byte commands, the
// replies, the 240-byte signal exchange with its end marker, the LED flash and the transmit
// exchange, with their exact pauses and time-outs. Pauses go through the clock.
//
// One thread at a time runs the exchanges; AbortReceive() and RequestWaitAbort() may be
// called from any thread while an exchange or a wait is blocked. Errors of the serial layer
// (SerialError) propagate out of the exchanges.
class DeviceLink {
 public:
  // `serialDevice` is read at every opening: the "SerialDevice" setting.
  DeviceLink(ISerialPort& port, IClock& clock, std::function<std::string()> serialDevice);

  bool MyComOpen(int number);
  bool MyComClose();
  bool MyComSetTimeOut(int milliseconds);
  void MyComDummySend();
  void MyComLedFlash();
  bool MyComReceiveAsync(RemoteDataBlock& buffer);
  bool MyComReceive(RemoteDataBlock& buffer);
  void MyComWaitAsync();
  bool MyComTransmit(int channel, const RemoteDataBlock& data);

  void MyCom_SendCommand(std::uint8_t command);
  bool MyCom_WaitForReplyFromDevice(std::uint8_t expected, std::uint8_t& reply,
                                    SerialAsyncOperation* pending);
  bool MyCom_DataReceiveFromDevice(std::uint8_t* buffer, int count);
  bool MyCom_DataTransmitToDevice(const std::uint8_t* buffer, int count);

  // Cuts the exchange in progress short while Receiving is set; otherwise does nothing.
  void AbortReceive();

  // The end-marker waiter's work: waits for PendingEndRead, ignoring any error. It neither
  // releases the record nor reads the byte: the loop releases it once the waiter has ended.
  void KThdComp4Execute();
  // Sets the abort request of the wait in progress (the end-marker wait that ran too long).
  void RequestWaitAbort();
  bool HasPendingEndRead() const;
  void ReleasePendingEndRead();

  // True while the LED flash and the receive exchange of a cycle run; set by the loop.
  std::atomic<bool> Receiving{false};

 private:
  // Steps shared by both receive exchanges: "r", "Y", "S" and the 240 data bytes.
  bool ReceiveBlock(RemoteDataBlock& buffer);

  ISerialPort& port_;
  IClock& clock_;
  std::function<std::string()> serialDevice_;
  mutable std::mutex pendingMutex_;
  std::unique_ptr<SerialAsyncOperation> PendingEndRead;
  std::uint8_t EndMarkerByte = 0;
};

}  // namespace velmora
