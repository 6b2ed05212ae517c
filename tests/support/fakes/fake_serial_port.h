#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "receiver/serial_port.h"
#include "support/fakes/fake_clock.h"

namespace velmora::testing {

// A scripted serial port in virtual time. Input bytes are queued in order of the tick at
// which they arrive; a blocking read takes what has arrived by its deadline and moves the clock on
// to the moment it returns (the last byte it needed, or its deadline). Every call is recorded with
// the tick it happened at. A responder sees each byte written and may queue replies: that is how a
// scripted device (FakeIrDevice) answers.
//
// Threads: AbortAll, ResumeTransfers, RequestWaitAbort and Close may come from another thread. A
// blocking read that starves waits in real time only when SetBlockWhenStarved(true) was asked for
// (to let a test abort it); WaitAsync never moves the clock: it waits in real time until
// another thread's pauses bring virtual time to the byte or the deadline, or until an
// abort, and gives up with SerialError after kStallLimit of real time without either.
class FakeSerialPort final : public ISerialPort {
 public:
  enum class Call {
    kOpen,  // a real opening (not the no-op on an open port)
    kClose,
    kWrite,
    kRead,  // bytes: what the read returned; count: what it asked for
    kStartAsyncRead,
    kWaitAsync,  // bytes: what the asynchronous read got
    kAbortAll,
    kResumeTransfers,
    kRequestWaitAbort,
    kSetTimeouts,
    kDiscardInput,  // bytes: what was thrown away
  };
  struct Event {
    Call call;
    std::uint32_t tick;
    std::vector<std::uint8_t> bytes;
    int count = 0;
  };
  using Responder = std::function<void(FakeSerialPort&, std::uint8_t written)>;

  static constexpr auto kStallLimit = std::chrono::seconds(10);

  explicit FakeSerialPort(FakeClock& clock) : clock_(clock) {}

  // --- Script -------------------------------------------------------------------------
  // Bytes that arrive `delay` ms after the current tick.
  void QueueInput(const std::vector<std::uint8_t>& bytes, std::uint32_t delay = 0) {
    std::lock_guard lock(mutex_);
    const std::uint32_t at = clock_.TickCount() + delay;
    // In order of arrival: after everything that arrives at or before `at`.
    auto position = std::find_if(input_.begin(), input_.end(), [&](const Arrival& arrival) {
      return !Reached(arrival.tick, at);
    });
    for (std::uint8_t byte : bytes)
      position = std::next(input_.insert(position, {at, byte}));
    changed_.notify_all();
  }
  void QueueInput(std::string_view text, std::uint32_t delay = 0) {
    QueueInput(std::vector<std::uint8_t>(text.begin(), text.end()), delay);
  }
  void SetResponder(Responder responder) {
    std::lock_guard lock(mutex_);
    responder_ = std::move(responder);
  }
  // Every Open raises SerialError with this text while it is not empty (SerialPortBusyError
  // when `busy`).
  void SetOpenError(std::string message, bool busy = false) {
    std::lock_guard lock(mutex_);
    openError_ = std::move(message);
    openBusy_ = busy;
  }
  // Reported (once) by the next ReadAndClearLineErrors.
  void SetLineErrors(unsigned flags) {
    std::lock_guard lock(mutex_);
    lineErrors_ = flags;
  }
  // The device has gone: every transfer raises SerialError until Close and Open again.
  void Vanish() {
    std::lock_guard lock(mutex_);
    vanished_ = true;
    changed_.notify_all();
  }
  void SetBlockWhenStarved(bool block) {
    std::lock_guard lock(mutex_);
    blockWhenStarved_ = block;
  }
  // Called at the start of every Write, Read and StartAsyncRead, before the port does
  // anything, without the port's lock: a test acts "just before a transfer" here.
  void SetBeforeTransfer(std::function<void(Call call)> hook) {
    std::lock_guard lock(mutex_);
    beforeTransfer_ = std::move(hook);
  }

  // --- Inspection ----------------------------------------------------------------------
  std::vector<Event> Events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::vector<Event> EventsOf(Call call) const {
    std::lock_guard lock(mutex_);
    std::vector<Event> found;
    for (const Event& event : events_) {
      if (event.call == call)
        found.push_back(event);
    }
    return found;
  }
  // Every byte written, in order.
  std::vector<std::uint8_t> Written() const {
    std::lock_guard lock(mutex_);
    std::vector<std::uint8_t> bytes;
    for (const Event& event : events_) {
      if (event.call == Call::kWrite)
        bytes.insert(bytes.end(), event.bytes.begin(), event.bytes.end());
    }
    return bytes;
  }
  int OpenCount() const { return static_cast<int>(EventsOf(Call::kOpen).size()); }
  std::size_t UnreadInput() const {
    std::lock_guard lock(mutex_);
    return input_.size();
  }
  bool HasBlockedRead() const {
    std::lock_guard lock(mutex_);
    return blockedReads_ > 0;
  }

  // --- ISerialPort ----------------------------------------------------------------------
  void SetDevice(const std::string& path) override {
    bool mustClose = false;
    {
      std::lock_guard lock(mutex_);
      mustClose = open_ && path != device_;
    }
    if (mustClose)
      Close();
    std::lock_guard lock(mutex_);
    device_ = path;
  }
  const std::string& Device() const override { return device_; }

  void Open() override {
    std::lock_guard lock(mutex_);
    if (open_)
      return;
    if (!openError_.empty() && openBusy_)
      throw SerialPortBusyError(openError_);
    if (!openError_.empty())
      throw SerialError(openError_);
    open_ = true;
    vanished_ = false;
    aborted_ = false;
    Record(Call::kOpen, {}, 0);
  }
  void Close() override {
    std::lock_guard lock(mutex_);
    FailPendingReads("fake: the port was closed");
    ++abortGeneration_;
    changed_.notify_all();
    if (!open_)
      return;
    open_ = false;
    Record(Call::kClose, {}, 0);
  }
  bool IsOpen() const override {
    std::lock_guard lock(mutex_);
    return open_;
  }
  unsigned ReadAndClearLineErrors() override {
    std::lock_guard lock(mutex_);
    const unsigned flags = open_ ? lineErrors_ : 0;
    lineErrors_ = 0;
    return flags;
  }
  void SetTimeouts(const SerialTimeouts& timeouts) override {
    std::lock_guard lock(mutex_);
    timeouts_ = timeouts;
    Record(Call::kSetTimeouts, {}, timeouts.ReadTotalConstant);
  }
  SerialTimeouts Timeouts() const override {
    std::lock_guard lock(mutex_);
    return timeouts_;
  }

  int Write(const std::uint8_t* data, int count) override {
    BeforeTransfer(Call::kWrite);
    Responder responder;
    {
      std::lock_guard lock(mutex_);
      CheckUsable();
      Record(Call::kWrite, std::vector<std::uint8_t>(data, data + count), count);
      responder = responder_;
    }
    if (responder) {
      for (int i = 0; i < count; ++i)
        responder(*this, data[i]);
    }
    return count;
  }

  int Read(std::uint8_t* buffer, int count) override {
    BeforeTransfer(Call::kRead);
    std::unique_lock lock(mutex_);
    CheckUsable();
    const std::uint64_t generation = abortGeneration_;
    const int total = timeouts_.ReadTotalConstant + timeouts_.ReadTotalMultiplier * count;
    const std::uint32_t deadline =
        clock_.TickCount() + static_cast<std::uint32_t>(std::max(total, 0));
    ServeAsyncReads(deadline);
    std::vector<std::uint8_t> got;
    std::uint32_t lastArrival = clock_.TickCount();
    for (;;) {
      while (static_cast<int>(got.size()) < count && !input_.empty() &&
             Reached(input_.front().tick, deadline)) {
        if (!Reached(input_.front().tick, lastArrival))
          lastArrival = input_.front().tick;
        got.push_back(input_.front().byte);
        input_.pop_front();
      }
      if (static_cast<int>(got.size()) == count || !blockWhenStarved_ || total <= 0)
        break;
      ++blockedReads_;
      changed_.wait(lock);
      --blockedReads_;
      if (abortGeneration_ != generation || vanished_ || aborted_) {
        Record(Call::kRead, got, count);
        throw SerialError(vanished_ ? "fake: the device has gone" : "fake: the read was aborted");
      }
    }
    std::copy(got.begin(), got.end(), buffer);
    clock_.AdvanceTo(static_cast<int>(got.size()) == count ? lastArrival : deadline);
    Record(Call::kRead, got, count);
    return static_cast<int>(got.size());
  }

  void DiscardInput() override {
    std::lock_guard lock(mutex_);
    std::vector<std::uint8_t> dropped;
    const std::uint32_t now = clock_.TickCount();
    while (!input_.empty() && Reached(input_.front().tick, now)) {
      dropped.push_back(input_.front().byte);
      input_.pop_front();
    }
    Record(Call::kDiscardInput, std::move(dropped), 0);
  }

  std::unique_ptr<SerialAsyncOperation> CreateAsync() override {
    return std::make_unique<Operation>();
  }
  void StartAsyncRead(SerialAsyncOperation& operation, std::uint8_t* buffer, int count) override {
    BeforeTransfer(Call::kStartAsyncRead);
    std::lock_guard lock(mutex_);
    CheckUsable();
    auto& op = dynamic_cast<Operation&>(operation);
    op.state = std::make_shared<AsyncState>();
    op.state->buffer = buffer;
    op.state->count = count;
    const int total = timeouts_.ReadTotalConstant + timeouts_.ReadTotalMultiplier * count;
    op.state->deadline = clock_.TickCount() + static_cast<std::uint32_t>(std::max(total, 0));
    pending_.push_back(op.state);
    Record(Call::kStartAsyncRead, {}, count);
  }
  int WaitAsync(SerialAsyncOperation& operation) override {
    auto& op = dynamic_cast<Operation&>(operation);
    std::unique_lock lock(mutex_);
    waitAbortRequested_ = false;
    if (!op.state)
      return 0;
    const auto stallLimit = std::chrono::steady_clock::now() + kStallLimit;
    for (;;) {
      if (op.state->failed) {
        Record(Call::kWaitAsync, op.state->got, op.state->count);
        throw SerialError(op.state->error);
      }
      ServeAsyncReads(clock_.TickCount());
      if (op.state->done)
        break;
      if (vanished_) {
        FailPendingReads("fake: the device has gone");
        continue;
      }
      // The slices of a real wait, in real time: the abort request ends the wait.
      changed_.wait_for(lock, std::chrono::milliseconds(1));
      if (waitAbortRequested_) {
        waitAbortRequested_ = false;
        Record(Call::kWaitAsync, op.state->got, op.state->count);
        throw SerialError("fake: the wait was aborted");
      }
      if (std::chrono::steady_clock::now() > stallLimit) {
        throw SerialError("fake: WaitAsync stalled: no thread moved virtual time on");
      }
    }
    Record(Call::kWaitAsync, op.state->got, op.state->count);
    return static_cast<int>(op.state->got.size());
  }

  void AbortAll() override {
    std::lock_guard lock(mutex_);
    FailPendingReads("fake: the read was aborted");
    ++abortGeneration_;
    aborted_ = true;
    Record(Call::kAbortAll, {}, 0);
    changed_.notify_all();
  }
  void ResumeTransfers() override {
    std::lock_guard lock(mutex_);
    aborted_ = false;
    Record(Call::kResumeTransfers, {}, 0);
  }
  void RequestWaitAbort() override {
    std::lock_guard lock(mutex_);
    waitAbortRequested_ = true;
    Record(Call::kRequestWaitAbort, {}, 0);
    changed_.notify_all();
  }

 private:
  struct Arrival {
    std::uint32_t tick;
    std::uint8_t byte;
  };
  struct AsyncState {
    std::uint8_t* buffer = nullptr;
    int count = 0;
    std::uint32_t deadline = 0;
    std::vector<std::uint8_t> got;
    bool done = false;
    bool failed = false;
    std::string error;
  };
  struct Operation final : SerialAsyncOperation {
    std::shared_ptr<AsyncState> state;
  };

  // Wrap-safe "tick is at or before limit".
  static bool Reached(std::uint32_t tick, std::uint32_t limit) {
    return static_cast<std::int32_t>(limit - tick) >= 0;
  }

  void BeforeTransfer(Call call) {
    std::function<void(Call)> hook;
    {
      std::lock_guard lock(mutex_);
      hook = beforeTransfer_;
    }
    if (hook)
      hook(call);
  }

  void CheckUsable() const {
    if (!open_)
      throw SerialError("fake: the port is not open");
    if (vanished_)
      throw SerialError("fake: the device has gone");
    if (aborted_)
      throw SerialError("fake: transfers were aborted");
  }

  // Reads started earlier are served first, as a driver does; `now` is how far the caller's
  // time reaches. Finished ones leave the queue.
  void ServeAsyncReads(std::uint32_t now) {
    while (!pending_.empty()) {
      AsyncState& state = *pending_.front();
      while (static_cast<int>(state.got.size()) < state.count && !input_.empty() &&
             Reached(input_.front().tick, now) && Reached(input_.front().tick, state.deadline)) {
        state.buffer[state.got.size()] = input_.front().byte;
        state.got.push_back(input_.front().byte);
        input_.pop_front();
      }
      if (static_cast<int>(state.got.size()) < state.count && !Reached(state.deadline, now))
        return;
      state.done = true;
      pending_.pop_front();
    }
  }

  void FailPendingReads(const std::string& reason) {
    for (const auto& state : pending_) {
      state->failed = true;
      state->error = reason;
    }
    pending_.clear();
  }

  void Record(Call call, std::vector<std::uint8_t> bytes, int count) {
    events_.push_back({call, clock_.TickCount(), std::move(bytes), count});
  }

  FakeClock& clock_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::string device_;
  bool open_ = false;
  bool vanished_ = false;
  bool aborted_ = false;  // AbortAll until ResumeTransfers or Open
  bool blockWhenStarved_ = false;
  int blockedReads_ = 0;
  std::string openError_;
  bool openBusy_ = false;
  unsigned lineErrors_ = 0;
  SerialTimeouts timeouts_;
  std::deque<Arrival> input_;
  std::deque<std::shared_ptr<AsyncState>> pending_;
  std::vector<Event> events_;
  Responder responder_;
  std::function<void(Call)> beforeTransfer_;
  std::uint64_t abortGeneration_ = 0;
  bool waitAbortRequested_ = false;
};

// Lends a port that the test keeps to a device that owns its port, so that the test can look
// at the port after the device is gone; a test that watches a call overrides it.
class LentSerialPort : public ISerialPort {
 public:
  explicit LentSerialPort(ISerialPort& port) : port_(port) {}

  void SetDevice(const std::string& path) override { port_.SetDevice(path); }
  const std::string& Device() const override { return port_.Device(); }
  void Open() override { port_.Open(); }
  void Close() override { port_.Close(); }
  bool IsOpen() const override { return port_.IsOpen(); }
  unsigned ReadAndClearLineErrors() override { return port_.ReadAndClearLineErrors(); }
  void SetTimeouts(const SerialTimeouts& timeouts) override { port_.SetTimeouts(timeouts); }
  SerialTimeouts Timeouts() const override { return port_.Timeouts(); }
  int Write(const std::uint8_t* data, int count) override { return port_.Write(data, count); }
  int Read(std::uint8_t* buffer, int count) override { return port_.Read(buffer, count); }
  void DiscardInput() override { port_.DiscardInput(); }
  std::unique_ptr<SerialAsyncOperation> CreateAsync() override { return port_.CreateAsync(); }
  void StartAsyncRead(SerialAsyncOperation& operation, std::uint8_t* buffer, int count) override {
    port_.StartAsyncRead(operation, buffer, count);
  }
  int WaitAsync(SerialAsyncOperation& operation) override { return port_.WaitAsync(operation); }
  void AbortAll() override { port_.AbortAll(); }
  void ResumeTransfers() override { port_.ResumeTransfers(); }
  void RequestWaitAbort() override { port_.RequestWaitAbort(); }

 private:
  ISerialPort& port_;
};

}  // namespace velmora::testing
