#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "receiver/ir_device.h"
#include "support/fakes/fake_clock.h"

namespace velmora::testing {

// An infrared device as reception sees it, in virtual time, with no exchange of its own: each
// Receive takes the next scripted receive (a signal, nothing, the device gone, the end of the
// input), lasting the virtual time it says; with the script empty a receive waits IdleTakes
// and brings nothing, or, with BlockWhenIdle, waits in real time until an abort. Aborts behave
// as the interface says: sticky until ResetAbort, and every reception call then ends at once.
//
// Every call is recorded by name ("Open", "Prepare", "Receive", "Finish", "Close", "Abort",
// "ResetAbort", "FlashLed", "Transmit"). A test acts in the middle of a call through
// BeforeCall (before the call does anything) and AfterCall (once its time has passed, before
// it looks for an abort and returns).
class ScriptedIrDevice final : public IIrDevice {
 public:
  struct Step {
    IrReceiveResult What = IrReceiveResult::kNothing;
    RemoteDataBlock Block{};
    std::uint32_t Takes = 0;
    std::string Reason;
  };

  explicit ScriptedIrDevice(FakeClock& clock) : clock_(clock) {}

  // --- Script (set before the loop runs, or from its own thread) ---
  void QueueSignal(const RemoteDataBlock& block, std::uint32_t takes = 0) {
    Queue({IrReceiveResult::kSignal, block, takes, {}});
  }
  void Queue(Step step) {
    std::lock_guard lock(mutex_);
    script_.push_back(std::move(step));
  }
  IrDeviceCapabilities Can{"scripted infrared device", true, 2, true};
  std::uint32_t IdleTakes = 10000;
  bool BlockWhenIdle = false;
  std::string OpenError;  // Open raises it while it is not empty
  bool OpenBusy = false;
  bool NotReady = false;  // Open opens, but says the device is not ready
  std::string PrepareError;
  std::uint32_t PrepareTakes = 0;
  std::string CloseError;  // Close raises it (and closes all the same)
  bool FinishKeepsOpen = true;
  std::uint32_t FinishTakes = 0;
  bool TransmitConfirmed = true;
  // FinishReceive writes "Finish" here as it begins, as a device writes the lines of its own
  // steps.
  std::function<void(std::string_view)> Log;
  std::function<void(const std::string& call)> BeforeCall;
  std::function<void(const std::string& call)> AfterCall;

  // --- Inspection ---
  std::vector<std::string> Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  int Count(const std::string& call) const {
    int count = 0;
    for (const std::string& name : Calls())
      count += name == call ? 1 : 0;
    return count;
  }
  bool HasBlockedReceive() const {
    std::lock_guard lock(mutex_);
    return blocked_;
  }
  std::optional<int> TransmittedChannel() const {
    std::lock_guard lock(mutex_);
    return channel_;
  }

  // --- IIrDevice ---
  IrDeviceCapabilities Capabilities() const override { return Can; }
  std::string Path() const override { return "/dev/scripted"; }

  bool Open() override {
    Enter("Open");
    if (!OpenError.empty())
      throw IrDeviceError(OpenError, OpenBusy);
    open_ = true;
    Leave("Open");
    return !NotReady;
  }
  void Close() override {
    Enter("Close");
    open_ = false;
    if (!CloseError.empty())
      throw IrDeviceError(CloseError);
  }
  bool IsOpen() const override { return open_; }

  void PrepareReception() override {
    Enter("Prepare");
    if (Aborted())
      throw IrDeviceError("scripted: the preparation was aborted");
    clock_.Advance(PrepareTakes);
    Leave("Prepare");
    if (Aborted())
      throw IrDeviceError("scripted: the preparation was aborted");
    if (!PrepareError.empty())
      throw IrDeviceError(PrepareError);
  }

  IrReceiveOutcome Receive(RemoteDataBlock& block) override {
    Enter("Receive");
    if (Aborted())
      return {IrReceiveResult::kAborted, {}};
    std::optional<Step> step = Next();
    if (!step) {
      if (BlockWhenIdle) {
        std::unique_lock lock(mutex_);
        blocked_ = true;
        changed_.wait(lock, [this] { return aborted_; });
        blocked_ = false;
        return {IrReceiveResult::kAborted, {}};
      }
      step = Step{IrReceiveResult::kNothing, {}, IdleTakes, {}};
    }
    clock_.Advance(step->Takes);
    block = step->Block;
    Leave("Receive");
    if (Aborted())
      return {IrReceiveResult::kAborted, {}};
    return {step->What, step->Reason};
  }

  bool FinishReceive() override {
    const bool keepsOpen = FinishKeepsOpen;
    if (Log)
      Log("Finish");
    Enter("Finish");
    if (!Aborted())
      clock_.Advance(FinishTakes);
    Leave("Finish");
    if (!keepsOpen)
      open_ = false;
    return keepsOpen;
  }

  void Abort() override {
    {
      std::lock_guard lock(mutex_);
      calls_.push_back("Abort");
      aborted_ = true;
    }
    changed_.notify_all();
  }
  void ResetAbort() override {
    Enter("ResetAbort");
    std::lock_guard lock(mutex_);
    aborted_ = false;
  }

  void FlashLed() override { Enter("FlashLed"); }
  bool Transmit(int channel, const RemoteDataBlock&) override {
    Enter("Transmit");
    std::lock_guard lock(mutex_);
    channel_ = channel;
    return TransmitConfirmed;
  }

 private:
  void Enter(const std::string& call) {
    {
      std::lock_guard lock(mutex_);
      calls_.push_back(call);
    }
    if (BeforeCall)
      BeforeCall(call);
  }
  void Leave(const std::string& call) {
    if (AfterCall)
      AfterCall(call);
  }
  bool Aborted() const {
    std::lock_guard lock(mutex_);
    return aborted_;
  }
  std::optional<Step> Next() {
    std::lock_guard lock(mutex_);
    if (script_.empty())
      return std::nullopt;
    Step step = std::move(script_.front());
    script_.pop_front();
    return step;
  }

  FakeClock& clock_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Step> script_;
  std::vector<std::string> calls_;
  bool aborted_ = false;
  bool blocked_ = false;
  std::atomic<bool> open_{false};
  std::optional<int> channel_;
};

// Lends a device that the test keeps to a program part that owns the devices it makes (the
// session), so that the test can look at the device after it has been let go.
class LentIrDevice final : public IIrDevice {
 public:
  explicit LentIrDevice(IIrDevice& device) : device_(device) {}

  IrDeviceCapabilities Capabilities() const override { return device_.Capabilities(); }
  std::string Path() const override { return device_.Path(); }
  bool Open() override { return device_.Open(); }
  void Close() override { device_.Close(); }
  bool IsOpen() const override { return device_.IsOpen(); }
  void PrepareReception() override { device_.PrepareReception(); }
  IrReceiveOutcome Receive(RemoteDataBlock& block) override { return device_.Receive(block); }
  bool FinishReceive() override { return device_.FinishReceive(); }
  void Abort() override { device_.Abort(); }
  void ResetAbort() override { device_.ResetAbort(); }
  void FlashLed() override { device_.FlashLed(); }
  bool Transmit(int channel, const RemoteDataBlock& block) override {
    return device_.Transmit(channel, block);
  }

 private:
  IIrDevice& device_;
};

}  // namespace velmora::testing
