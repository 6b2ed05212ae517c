#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "receiver/ir_device.h"

namespace velmora {

// An error of the serial layer: it names the failure and carries the system's error text.
class SerialError : public IrDeviceError {
 public:
  using IrDeviceError::IrDeviceError;
};

// The port is held by another program (or by this one, elsewhere): opening it was refused.
class SerialPortBusyError : public SerialError {
 public:
  explicit SerialPortBusyError(const std::string& what) : SerialError(what, true) {}
};

// Line error flags, as read (and cleared) right after opening.
enum LineError : unsigned {
  kLineErrorFrame = 1U << 0,
  kLineErrorParity = 1U << 1,
  kLineErrorOverrun = 1U << 2,
  kLineErrorBreak = 1U << 3,
  kLineErrorIo = 1U << 4,
  kLineErrorMode = 1U << 5,
  kLineErrorInputOverflow = 1U << 6,
  kLineErrorOutputFull = 1U << 7,
};

// Total time-outs of reads and writes, in milliseconds; no interval time-out. A read whose
// total constant and multiplier are both 0 returns at once with what has come: that, and a
// write taking up to 100 ms per byte plus 1000 ms, are the defaults until they are first set.
struct SerialTimeouts {
  int ReadTotalConstant = 0;
  int ReadTotalMultiplier = 0;
  int WriteTotalConstant = 1000;
  int WriteTotalMultiplier = 100;
};

// A pending asynchronous read, created and released by its owner.
class SerialAsyncOperation {
 public:
  virtual ~SerialAsyncOperation() = default;
};

// The serial port the infrared device hangs on: 115200 bit/s, 8N1, no flow control, DTR and
// RTS inactive, opened exclusively. Every operation but AbortAll, ResumeTransfers,
// RequestWaitAbort and Close is called by one thread at a time; those four may be called from
// any thread while a read or a wait is blocked (Close aborts it first and closes once it has
// ended).
class ISerialPort {
 public:
  virtual ~ISerialPort() = default;

  // The device to open: a path such as /dev/ttyS0 or a pseudo-terminal. Naming another
  // device while the port is open closes it; the next Open opens the new one.
  virtual void SetDevice(const std::string& path) = 0;
  virtual const std::string& Device() const = 0;
  // Opens and applies the line settings and time-outs; does nothing when already open.
  // Raises SerialError when the port cannot be opened. A fresh opening lets transfers run
  // again after AbortAll.
  virtual void Open() = 0;
  // Aborts every read and write in progress, then closes; nothing when closed.
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // The LineError flags that were present; they are cleared.
  virtual unsigned ReadAndClearLineErrors() = 0;

  virtual void SetTimeouts(const SerialTimeouts& timeouts) = 0;
  virtual SerialTimeouts Timeouts() const = 0;

  // Blocking transfers under the total time-outs: the count transferred. Bytes that did
  // arrive are in the buffer either way. An abort or a vanished device raises SerialError.
  virtual int Write(const std::uint8_t* data, int count) = 0;
  virtual int Read(std::uint8_t* buffer, int count) = 0;
  // Throws away the bytes that have arrived and that no read has taken yet.
  virtual void DiscardInput() = 0;

  // Asynchronous read: started at once; WaitAsync waits for it, ends at once with SerialError
  // when RequestWaitAbort() is called during the wait, and gives the count read. The buffer
  // must outlive the operation.
  virtual std::unique_ptr<SerialAsyncOperation> CreateAsync() = 0;
  virtual void StartAsyncRead(SerialAsyncOperation& operation, std::uint8_t* buffer, int count) = 0;
  virtual int WaitAsync(SerialAsyncOperation& operation) = 0;

  // Aborts every read and write in progress, both directions, and refuses every transfer
  // started after it (SerialError) until ResumeTransfers() or the next opening: an abort
  // that lands just before a read begins must not be lost. Safe from any thread.
  virtual void AbortAll() = 0;
  virtual void ResumeTransfers() = 0;
  // Sets the abort request of the wait in progress; every wait clears it when it begins.
  virtual void RequestWaitAbort() = 0;
};

}  // namespace velmora
