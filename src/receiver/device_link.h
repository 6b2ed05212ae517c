#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "common/clock.h"
#include "common/wake_signal.h"
#include "matching/remote_data.h"
#include "receiver/serial_port.h"

namespace velmora {

// The link to the infrared receiver/transmitter on a serial port: the one-byte commands, the
// replies, the 240-byte signal exchange with its end marker, the LED flash and the transmit
// exchange, with their exact pauses and time-outs. Pauses go through the clock.
//
// One thread at a time runs the exchanges; AbortReceive() and RequestWaitAbort() may be
// called from any thread while an exchange or a wait is blocked. Errors of the serial layer
// (SerialError) propagate out of the exchanges. Each exchange (LED flash, receive, transmit)
// first throws away what is left on the line, so that bytes the device sent unasked (line
// noise, a reset) cannot be taken for its replies.
class DeviceLink {
 public:
  // `serialDevice` is read at every opening: the "SerialDevice" setting.
  DeviceLink(ISerialPort& port, IClock& clock, std::function<std::string()> serialDevice);

  bool MyComOpen(int number);
  bool MyComClose();
  bool MyComSetTimeOut(int milliseconds);
  void MyComDummySend();
  // True when the device answered the request; false when it stayed silent (nothing
  // attached, or not this kind of device).
  bool MyComLedFlash();
  bool MyComReceiveAsync(RemoteDataBlock& buffer);
  bool MyComReceive(RemoteDataBlock& buffer);
  void MyComWaitAsync();
  bool MyComTransmit(int channel, const RemoteDataBlock& data);

  void MyCom_SendCommand(std::uint8_t command);
  bool MyCom_WaitForReplyFromDevice(std::uint8_t expected, std::uint8_t& reply,
                                    SerialAsyncOperation* pending);
  bool MyCom_DataReceiveFromDevice(std::uint8_t* buffer, int count);
  bool MyCom_DataTransmitToDevice(const std::uint8_t* buffer, int count);

  // Reception's exchanges run between BeginReceiving() and EndReceiving(): the LED flash and
  // the receive exchange of a cycle, and the preparation of a freshly opened port.
  void BeginReceiving();
  void EndReceiving();
  // True between BeginReceiving() and EndReceiving().
  bool Receiving() const { return receiving_.load(); }
  // True when AbortReceive() cut the current exchange short.
  bool ReceiveAborted() const { return aborted_.load(); }

  // While Receiving: fails the rest of the exchange wherever it is. A blocked read ends at
  // once, and every later step raises SerialError (checked before each write and read and
  // after each pause), so the abort is never lost between two steps. At any time it also
  // ends the pause in progress (Pause), so that the loop looks at the stop request and the
  // reception button at once; the caller changes those before it aborts.
  void AbortReceive();
  // A pause of the exchanges or of the receive loop, which AbortReceive() ends early; true
  // when it did.
  bool Pause(int milliseconds);

  // The end-marker waiter's work: waits for PendingEndRead, ignoring any error. It neither
  // releases the record nor reads the byte: the loop releases it once the waiter has ended.
  void KThdComp4Execute();
  // Sets the abort request of the wait in progress (the end-marker wait that ran too long).
  void RequestWaitAbort();
  bool HasPendingEndRead() const;
  void ReleasePendingEndRead();

 private:
  // Steps shared by both receive exchanges: "r", "Y", "S" and the 240 data bytes.
  bool ReceiveBlock(RemoteDataBlock& buffer);
  // A pause inside an exchange: an abort during it ends the exchange.
  void ExchangePause(int milliseconds);
  void ThrowIfAborted() const;

  ISerialPort& port_;
  IClock& clock_;
  std::function<std::string()> serialDevice_;
  std::atomic<bool> receiving_{false};
  std::atomic<bool> aborted_{false};
  WakeSignal wake_;
  mutable std::mutex pendingMutex_;
  std::unique_ptr<SerialAsyncOperation> PendingEndRead;
  std::uint8_t EndMarkerByte = 0;
};

}  // namespace velmora
