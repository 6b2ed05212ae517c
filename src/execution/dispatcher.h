#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "command_table/command_table.h"
#include "execution/key_synthesizer.h"
#include "execution/notifier.h"
#include "execution/program_launcher.h"
#include "execution/support_window_bus.h"
#include "execution/support_window_control.h"
#include "receiver/command_runner.h"
#include "web/page_fetcher.h"
#include "web/recorder_queries.h"

namespace velmora {

// The settings a command reads each time it runs.
struct DispatchSettings {
  std::string ControlAddress;
  bool ExclusiveMode = false;
  bool TunerShare = true;
};

// What a command acts with; everything must outlive the dispatcher.
struct DispatcherServices {
  IPageFetcher& fetcher;
  CommandTable& table;
  ISupportWindowBus& bus;
  IKeySynthesizer& keys;
  IProgramLauncher& launcher;
  INotifier& notifier;
  std::function<DispatchSettings()> settings;
  // A log line (a message without its timestamp) on the caller's thread; may be empty.
  std::function<void(std::string_view message)> log;
  // A matched command is about to be handled: the receive lamp turns orange and the tray shows
  // image 3. May be empty.
  std::function<void()> onMatched;
};

// Carries out commands: web requests to the recorder, support-window messages, channel and
// tuner steps, program launches, key strokes and the sample message.
//
// Commands run one at a time: one started on the main thread waits while the receive thread
// runs one, and the other way round. Nothing inside a command waits for the user-interface
// thread (popups are queued, log lines are written after the command has let go of the lock),
// so the main thread may safely block here.
class Dispatcher : public ICommandRunner {
 public:
  explicit Dispatcher(DispatcherServices services);
  Dispatcher(const Dispatcher&) = delete;
  Dispatcher& operator=(const Dispatcher&) = delete;

  // Runs a record by its kind: a record of the table through its pointer (read under the
  // table lock), a record of the caller's own by reference. Tokenizer errors (EVivuError)
  // pass to the caller; fetch failures are empty pages and never stop it. Returns false when
  // the command's program could not be started (the reason is logged).
  bool RunCommand(const TVelmoraCommands& command);
  bool RunCommand(const CommandPtr& command);

  // On the receive thread for a matched record: refuses a button of another tuner than the
  // current one (with TunerShare on), else runs it. Errors while it runs are logged and
  // reception goes on.
  bool RunMatchedCommand(const CommandPtr& command) override;
  void ShowMatched(const CommandPtr& command) override;

  // The viewer support window to use, or 0.
  SupportWindowId FindSupportWindow();

  // The sample message is on screen; further sample commands do nothing meanwhile.
  bool SampleShowing() const { return sampleShowing_->load(); }

 private:
  // The fields a command acts on, copied under the table lock.
  struct Action {
    std::uint8_t Category = 0;
    std::string Caption;
    std::string Command;
    std::int32_t Subscription = 0;
    std::string BeforeCommand;
    std::int32_t HotKey = 0;
  };

  Action ActionOf(const TVelmoraCommands& command);
  Action ActionOf(const CommandPtr& command);
  bool RunAction(const Action& action);
  void Execute(const Action& action, const DispatchSettings& settings);
  void RunWebCommand(const Action& action, const DispatchSettings& settings);
  void RunStep(const Action& action, const DispatchSettings& settings);
  void RunChannelStep(const Action& action, const DispatchSettings& settings, int step);
  void RunProgram(const Action& action);
  void RunKeyStroke(const Action& action);
  void RunSample();
  void SendCmd(const DispatchSettings& settings, std::string_view page);
  bool BelongsToCurrentTuner(const CommandPtr& command);

  // Log lines made while a command runs wait here until it has let go of the run lock.
  void Log(std::string message);
  void FlushLog();

  DispatcherServices services_;
  RecorderQueries queries_;
  std::recursive_mutex runMutex_;
  bool programFailed_ = false;  // during a run from RunCommand, under runMutex_
  std::mutex logMutex_;
  std::vector<std::string> pendingLog_;
  SupportWindowControl supportWindows_;
  // Shared with the dismissal callback, which may come after the dispatcher has gone.
  std::shared_ptr<std::atomic<bool>> sampleShowing_ = std::make_shared<std::atomic<bool>>(false);
};

// Command as a decimal integer, -1 when it is not one.
int CommandNumber(std::string_view command);

}  // namespace velmora
