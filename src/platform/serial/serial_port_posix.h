#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "receiver/serial_port.h"

struct termios;

namespace velmora {

// The serial port over termios. Reads, including the asynchronous ones, form one queue in
// the order they were started, as a serial driver serves them: a read gets its bytes only
// after every read started before it has finished. Reads are carried out by whoever waits
// (a blocking Read, or WaitAsync), so an asynchronous read that nobody waits for leaves its
// bytes on the line until a later read or its release.
//
// A wait blocks on the device and on an eventfd until bytes come, its time-out passes or
// another thread wakes it (AbortAll, Close, RequestWaitAbort): a port that waits for a button
// costs no wake-ups, and an abort is acted on at once.
class PosixSerialPort final : public ISerialPort {
 public:
  PosixSerialPort();
  ~PosixSerialPort() override;
  PosixSerialPort(const PosixSerialPort&) = delete;
  PosixSerialPort& operator=(const PosixSerialPort&) = delete;

  void SetDevice(const std::string& path) override;
  const std::string& Device() const override;
  void Open() override;
  void Close() override;
  bool IsOpen() const override;
  unsigned ReadAndClearLineErrors() override;

  void SetTimeouts(const SerialTimeouts& timeouts) override;
  SerialTimeouts Timeouts() const override;

  int Write(const std::uint8_t* data, int count) override;
  int Read(std::uint8_t* buffer, int count) override;
  void DiscardInput() override;

  std::unique_ptr<SerialAsyncOperation> CreateAsync() override;
  void StartAsyncRead(SerialAsyncOperation& operation, std::uint8_t* buffer, int count) override;
  int WaitAsync(SerialAsyncOperation& operation) override;

  void AbortAll() override;
  void ResumeTransfers() override;
  void RequestWaitAbort() override;

 private:
  struct ReadRequest;
  class AsyncOperation;
  struct LineCounters {
    int frame = 0;
    int overrun = 0;
    int parity = 0;
    int brk = 0;
    int bufferOverrun = 0;
  };

  int OpenFd() const;
  // Queues a read of `count` bytes behind the reads started before it.
  std::shared_ptr<ReadRequest> QueueRead(std::uint8_t* buffer, int count);
  int WaitForRead(const std::shared_ptr<ReadRequest>& target);
  // Moves available bytes into the oldest unfinished read; false when nothing was there.
  bool ServeOldestRead(int fd);
  std::shared_ptr<ReadRequest> OldestRead();
  // Blocks until `events` on the device, a wake-up or `milliseconds` (-1: no limit).
  void WaitForEvent(int fd, short events, int milliseconds);
  [[noreturn]] void FailAborted(const std::string& what);
  [[noreturn]] void FailVanished(int error);
  // Fails every queued read with `reason`; mutex_ is held.
  void CancelReads(const std::string& reason);
  void WakeWaiter();
  bool ReadLineCounters(int fd, LineCounters& counters) const;

  const int wakeFd_;
  // Held by the one thread that reads or writes the device, for the whole transfer; Close
  // takes it after waking that thread, so the descriptor is never closed under it.
  std::mutex ioMutex_;
  // Guards the fields below; never held while blocking.
  mutable std::mutex mutex_;
  std::string device_;
  int fd_ = -1;
  // The line settings found at the opening, put back at the close.
  std::unique_ptr<termios> savedSettings_;
  SerialTimeouts timeouts_;
  std::deque<std::shared_ptr<ReadRequest>> reads_;
  bool lineCountersSupported_ = false;
  LineCounters lineCounters_;
  // Raised by AbortAll and Close, so that a write in progress notices them.
  std::atomic<std::uint64_t> abortGeneration_{0};
  // Set by AbortAll: transfers are refused until ResumeTransfers or a fresh opening.
  std::atomic<bool> transfersAborted_{false};
  std::atomic<bool> waitAbortRequested_{false};
};

}  // namespace velmora
