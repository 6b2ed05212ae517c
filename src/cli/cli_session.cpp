/*
 * Runs the core's dispatcher and receive loop without a window, with a task queue in place of a
 * user-interface thread. Workers hand tasks to that queue, which are carried out while the main
 * thread is inside RunUntil, so a wait for a worker has to run the queue and not merely block.
 * Reception and directly run commands share one receive state and one dispatcher. Text from the
 * core is in code page 932 and is converted before PrintLine writes it.
 */
#include "cli/cli_session.h"

#include <ostream>

#include "common/core_texts.h"
#include "matching/compare.h"
#include "platform/cp932_codec.h"
#include "platform/locale_log_clock.h"
#include "platform/posix_program_launcher.h"
#include "platform/serial_port_posix.h"
#include "platform/stop_signal_watcher.h"
#include "platform/system_clock.h"
#include "platform/x11_support_window_bus.h"
#include "platform/xtest_key_synthesizer.h"

namespace velmora {

std::string SerialDevicePath(CliContext& context, const std::string& deviceOption) {
  if (!deviceOption.empty())
    return deviceOption;
  return Cp932ToUtf8(context.CurrentSettings().App.SerialDevice);
}

CliSession::CliSession(CliContext& context)
    : context_(context),
      web_(context),
      bus_(std::make_unique<X11SupportWindowBus>()),
      keys_(std::make_unique<XTestKeySynthesizer>()),
      launcher_(std::make_unique<PosixProgramLauncher>()),
      logClock_(std::make_unique<LocaleLogClock>()) {
  // Built in the body because it takes references to what bus_, keys_ and launcher_ point to,
  // which must exist by then. The settings come from a function that reads them anew at each call,
  // so a later change reaches the dispatcher.
  dispatcher_ = std::make_unique<Dispatcher>(DispatcherServices{
      web_.Access(), context_.Table(), state_, *bus_, *keys_, *launcher_, *this, ui_,
      [this] {
        const AppSettings& s = context_.CurrentSettings().App;
        return DispatchSettings{s.ControlAddress, s.ExclusiveMode, s.TunerShare};
      },
      [this](std::string_view message) { AppendLogLine(FormatLogLine(logClock_->Now(), message)); },
      nullptr});
}

CliSession::~CliSession() {
  // The sample worker's end is noticed through the queue: let it finish first.
  ui_.RunUntil([this] { return !dispatcher_->KThdComp3().Running(); });
}

// Lines may come from different threads: the lock keeps each one whole, and endl flushes it so
// that a reader at the end of a pipe sees it at once.
void CliSession::PrintLine(const std::string& utf8, std::ostream* stream) {
  std::lock_guard lock(outputMutex_);
  (stream ? *stream : context_.Out()) << utf8 << std::endl;
}

ReceiveSettings CliSession::CurrentReceiveSettings() {
  const AppSettings& s = context_.CurrentSettings().App;
  return {s.COMPort,   s.MatchLength,        s.MatchThreshold,
          s.SafeMatch, s.SafeMatchThreshold, s.ResvThrough};
}

void CliSession::SelectListItem() {
  if (OnLearned)
    OnLearned();
}

void CliSession::ListKeyUp() {
  state_.FindMode = false;
  state_.SetLearningTarget(nullptr);
}

void CliSession::AppendLogLine(const std::string& line) {
  if (Log == LogTarget::kNone)
    return;
  PrintLine(Cp932ToUtf8(line), Log == LogTarget::kErr ? &context_.Err() : &context_.Out());
}

void CliSession::ShowFindResult(const std::string& message) {
  if (OnFindResult)
    OnFindResult(message);
}

void CliSession::ShowPopupMessage(const std::string& text) {
  if (context_.CurrentSettings().App.ShowPopup)
    PrintLine("Popup: " + Cp932ToUtf8(text));
}

void CliSession::ShowPopupProgress(int position, int max) {
  if (context_.CurrentSettings().App.ShowPopup) {
    PrintLine("Popup: " + std::to_string(position) + "/" + std::to_string(max));
  }
}

void CliSession::ShowSampleMessage() {
  PrintLine("Sample: " + Cp932ToUtf8(kTextSampleMessage));
}

bool CliSession::Receive(const std::string& device, const std::function<bool()>& done,
                         std::optional<std::chrono::steady_clock::time_point> deadline) {
  PosixSerialPort port;
  SystemClock clock;
  const std::string path = SerialDevicePath(context_, device);
  DeviceLink link(port, clock, [path] { return path; });
  ReceiveLoop loop(link, clock, context_.Table(), state_, *this, *dispatcher_, ui_, *logClock_);

  // A signal only has to wake this thread: the task lets it look at what has changed.
  StopSignalWatcher signals([this] { ui_.Post([] {}); });
  // Set before the receive thread starts and cleared only after the threads have ended, since
  // ReceptionButtonDown() reports it to the loop.
  receiving_ = true;
  loop.KThdComp1().Start();
  ui_.RunUntil([&] { return signals.Received() || done(); }, deadline);
  // Read once before the stop, so that a signal arriving during the shutdown does not change the
  // result.
  const bool signalled = signals.Received();

  // Stop in order, as the desktop program shuts down (the reception button stays down): the
  // request, the abort of whatever the loop is waiting for (a button, a pause, a recorder
  // that does not answer), the end.
  loop.KThdComp1().RequestStop();
  // The aborts follow the stop request, so that a loop woken by them finds the request already
  // made.
  link.AbortReceive();
  web_.AbortTransfers();
  // The loop works with port, clock and link, which are locals of this function, so returning
  // before its threads have ended would leave them with destroyed objects.
  ui_.RunUntil([&] {
    return !loop.KThdComp1().Running() && !loop.KThdComp2().Running() &&
           !loop.KThdComp4().Running();
  });
  web_.ResumeTransfers();
  receiving_ = false;
  return !signalled;
}

}  // namespace velmora
