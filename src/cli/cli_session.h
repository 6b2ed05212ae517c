#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "cli/cli_context.h"
#include "cli/cli_web.h"
#include "common/task_queue_dispatcher.h"
#include "execution/dispatcher.h"
#include "execution/notifier.h"
#include "receiver/device_link.h"
#include "receiver/quiet_receive_host.h"
#include "receiver/receive_loop.h"
#include "receiver/receive_state.h"

namespace velmora {

class LocaleLogClock;
class PosixProgramLauncher;
class PosixSerialPort;
class SystemClock;
class X11SupportWindowBus;
class XTestKeySynthesizer;

// The program's core wired as the desktop program wires it, with the command-line program's
// main thread as the user-interface thread: the recorder link, the desktop adapters, the
// dispatcher and, on demand, reception. Log lines and popup texts go to the context's output.
class CliSession final : public QuietReceiveHost, public INotifier {
 public:
  explicit CliSession(CliContext& context);
  ~CliSession() override;
  CliSession(const CliSession&) = delete;
  CliSession& operator=(const CliSession&) = delete;

  Dispatcher& Commands() { return *dispatcher_; }
  ReceiveState& State() { return state_; }
  TaskQueueDispatcher& Ui() { return ui_; }

  // Reception: opens the port as configured (`device` overrides the settings), starts the
  // receive thread and runs hand-overs on this thread until `done()`, `deadline` or a stop
  // signal (SIGINT, SIGTERM); `done` is looked at after every hand-over. Then stops in
  // order: stop request, abort of the exchange or pause in progress and of the recorder
  // requests in flight, the thread's end. Returns false when it ended because of a signal.
  bool Receive(const std::string& device, const std::function<bool()>& done,
               std::optional<std::chrono::steady_clock::time_point> deadline = {});

  // Where log lines go: the output (listen), the error stream (find, learn) or nowhere.
  enum class LogTarget { kOut, kErr, kNone };
  LogTarget Log = LogTarget::kOut;

  // Called by the find-result worker with the result message.
  std::function<void(const std::string& message)> OnFindResult;
  // Called on this thread after each learned signal.
  std::function<void()> OnLearned;

  // IReceiveHost: what the command-line program shows of reception; no lamps, no list.
  bool ReceptionButtonDown() override { return receiving_; }
  ReceiveSettings CurrentReceiveSettings() override;
  bool LoggingEnabled() override { return Log != LogTarget::kNone; }
  void SelectListItem() override;
  void ListKeyUp() override;
  void AppendLogLine(const std::string& line) override;
  void ShowFindResult(const std::string& message) override;

  // INotifier
  void ShowPopupMessage(const std::string& text) override;
  void ShowPopupProgress(int position, int max) override;
  void ShowSampleMessage() override;

 private:
  void PrintLine(const std::string& utf8, std::ostream* stream = nullptr);

  CliContext& context_;
  TaskQueueDispatcher ui_;
  ReceiveState state_;
  CliWebAccess web_;
  std::unique_ptr<X11SupportWindowBus> bus_;
  std::unique_ptr<XTestKeySynthesizer> keys_;
  std::unique_ptr<PosixProgramLauncher> launcher_;
  std::unique_ptr<Dispatcher> dispatcher_;
  std::unique_ptr<LocaleLogClock> logClock_;
  std::atomic<bool> receiving_{false};
  std::mutex outputMutex_;
};

// The device path of reception and the LED test: `deviceOption` (--device) when given, else
// the SerialDevice setting, which the settings file holds in code page 932 and the system
// takes as a UTF-8 file name. Empty: the COMPort number names the device.
std::string SerialDevicePath(CliContext& context, const std::string& deviceOption);

}  // namespace velmora
