#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "command_table/command_table.h"
#include "common/clock.h"
#include "common/thread_component.h"
#include "common/ui_dispatcher.h"
#include "common/wake_signal.h"
#include "matching/remote_data.h"
#include "receiver/command_runner.h"
#include "receiver/ir_device.h"
#include "receiver/log_line.h"
#include "receiver/log_writer.h"
#include "receiver/receive_events.h"
#include "receiver/receive_state.h"

namespace velmora {

// The receive loop, on the receive thread (KThdComp1). While the reception button is down it
// holds the infrared device open and asks it for one signal after another; a signal is
// learned into the armed record, or compared with every record in table order and the first
// that matches is run. Every step is written to the log; what the user should see is
// reported as events (the find result among them, which the program shows without making
// reception wait for the user). The loop knows the device only through IIrDevice: how a
// device is prepared, what it does per signal and how it recovers belong to the device.
//
// The owner starts KThdComp1(); to stop, it requests a stop, then calls Abort() (which cuts
// short whatever the device or the loop waits for), and keeps processing hand-overs until
// KThdComp1() no longer runs, before destroying the loop. The loop then ends within a
// fraction of a second wherever it was, quietly, and nothing it receives after the stop
// request is matched or run.
class ReceiveLoop {
 public:
  ReceiveLoop(IIrDevice& device, IClock& clock, CommandTable& table, ReceiveState& state,
              IReceiveInputs& inputs, IReceiveEvents& events, ICommandRunner& runner,
              IUiDispatcher& ui, LogWriter& log);
  ReceiveLoop(const ReceiveLoop&) = delete;
  ReceiveLoop& operator=(const ReceiveLoop&) = delete;

  TKThdComp& KThdComp1() { return receiveThread_; }

  // The receive thread's work: cycles until the stop query is true at the start of a cycle.
  void KThdComp1Execute(TKThdComp& sender);
  // The same with any stop query, on the calling thread.
  void Run(const std::function<bool()>& stopQuery);
  // Any thread, after changing what the loop looks at (the stop request, the reception
  // button): cuts short what the device is doing for reception and the loop's pause.
  void Abort();
  // The device is being opened and prepared, or asked for a signal.
  bool Receiving() const { return receiving_.load(); }
  // On the receive thread: "[" + local date and time + "] " + message, handed over to the
  // user-interface thread and waited for; not even formed while logging is disabled.
  void LogLine(std::string_view message) { log_.Write(message); }

  // The find result: "ヒットしませんでした。" or "%d 件ヒットしました" (code page 932).
  static std::string FindResultText(int hits);

  // What follows a receive: a block that is not all zero is a signal; it is learned into the
  // armed record or matched. True when it was a signal.
  bool ProcessReceivedBlock(const RemoteDataBlock& buffer);

 private:
  class PassLog;

  void Cycle();
  bool StopRequested() const { return stopQuery_ != nullptr && (*stopQuery_)(); }
  void ManagePort();
  // Opens the device and prepares it; whatever fails after the opening closes it again, so
  // that the next try really opens it.
  void OpenPort();
  // Closes the device (a failure to close is logged) and counts it as closed.
  void DropPort();
  // Closes the device, whatever state it is in, without a word.
  void ClosePortQuietly();
  // The device has nothing more to give: closed, reported, and not opened again until the
  // reception button has been released.
  void InputEnded();
  // Around the device's reception steps: from BeginDeviceStep() on an abort is never lost,
  // and EndDeviceStep() keeps a raise meant for the step from cutting the loop's next pause
  // short (whoever aborted has already changed what the loop looks at next).
  void BeginDeviceStep();
  void EndDeviceStep();
  // A pause of the loop: none once a stop is requested, and an abort cuts it short.
  void Pause(int milliseconds);
  bool ThroughCycle();
  void Learn(const CommandPtr& target, const RemoteDataBlock& buffer);
  void Match(const RemoteDataBlock& buffer);
  void LogError(const std::exception& error);
  // Queues an event for the user-interface thread; Tell waits for it to have been handled.
  void Post(ReceiveEvent event);
  void Tell(ReceiveEvent event);

  IIrDevice& device_;
  IClock& clock_;
  CommandTable& table_;
  ReceiveState& state_;
  IReceiveInputs& inputs_;
  IReceiveEvents& events_;
  ICommandRunner& runner_;
  IUiDispatcher& ui_;
  LogWriter& log_;

  // The tick count of the last signal (0 at start) and whether the blue lamp has been lit
  // for the current through time.
  std::uint32_t lastSignal_ = 0;
  bool throughLamp_ = false;
  bool comPort_ = true;  // the open device's IrDeviceCapabilities::ComPort
  // The device said it has nothing more; it stays closed until the button is released.
  bool inputEnded_ = false;
  // Why the last opening failed, until one succeeds.
  std::string openError_;
  std::atomic<bool> receiving_{false};
  WakeSignal wake_;
  // The stop query of the running loop, so that a cycle can look at it between its steps.
  const std::function<bool()>* stopQuery_ = nullptr;
  RemoteDataBlock buffer_{};

  // Declared last: its worker uses everything above, and the destructor joins it first.
  TKThdComp receiveThread_;
};

}  // namespace velmora
