#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command_table/command_table.h"
#include "common/ui_dispatcher.h"
#include "execution/dispatcher.h"
#include "execution/notifier.h"
#include "receiver/ir_device.h"
#include "receiver/log_writer.h"
#include "receiver/match_pass.h"
#include "receiver/receive_events.h"
#include "receiver/receive_loop.h"
#include "receiver/receive_state.h"
#include "session/command_worker.h"
#include "session/conflict_marks.h"
#include "session/device_outcomes.h"
#include "session/platform_services.h"
#include "session/record_edits.h"
#include "session/session_front_end.h"
#include "session/settings_holder.h"
#include "session/signal_conflicts.h"
#include "session/status_model.h"
#include "session/table_view.h"
#include "web/command_scan.h"
#include "web/credentials_provider.h"
#include "web/http_access.h"

namespace velmora {

// What a command started by the user came to.
struct CommandOutcome {
  bool Ran = true;    // false: its program could not be started
  std::string Error;  // an error that stopped it (code page 932), empty when none
};

// What a request of one page came to.
struct PageOutcome {
  std::string Text;    // the page as received, empty when no success answer came
  int Status = 0;      // 0 when no answer came
  std::string Reason;  // the transport's reason when no answer came
  bool Succeeded() const { return Status >= 200 && Status <= 299; }
};

// What a connection test came to.
struct ConnectionOutcome {
  bool Reachable = false;  // status 200
  int Status = 0;          // 0 when no answer came
  std::string Reason;      // the transport's reason when no answer came
};

// What learning into a record came to, once it ended.
struct LearnOutcome {
  int Learned = 0;    // signals learned
  bool Kept = false;  // the record keeps the last one; else its data is as before learning
  std::string RemoteDataHash;
};

// The conflicts between learned commands under the current settings.
struct ConflictReport {
  ConflictSettings Settings;
  // Shadowed and near pairs, ordered by rows.
  std::vector<SignalConflict> Listed;
  // Pairs that share a button between tuners (TunerShare): counted, not listed.
  std::size_t TunerShared = 0;
  std::size_t Shadowed() const;
};

// Where a dry run of the match pass ended: the record that would run, or none.
struct MatchPreview {
  std::size_t Row = CommandTable::kNoRow;
  std::string Caption;  // code page 932
  bool Matched() const { return Row != CommandTable::kNoRow; }
};

// The program's core wired into a working whole, for the desktop and the command-line
// program alike: the settings and the command table, the recorder link, the dispatcher,
// the infrared device and the receive loop, the status model, and a worker for what the user
// starts. Front ends use it only through its operations and its read-only views: they never
// hold its parts, and never the table's lock.
//
// Start: Load() (LockSettings() first for a program that will save), then whatever the front
// end builds, then StartReception() last. Stop: RequestStop(), then keep the user-interface
// thread taking hand-overs until ReceptionRunning() and WorkerBusy() are false, then
// FinishStop() and Save(). Unless noted, members are called on the user-interface thread: the
// thread `ui` runs tasks on. The operations marked "blocking" wait for the recorder or the
// device; the desktop program runs them on the worker with RunOnWorker, the command-line
// program calls them directly.
class RemoteSession final : private IReceiveInputs,
                            private IReceiveEvents,
                            private INotifier,
                            private ICredentialsProvider {
 public:
  RemoteSession(PlatformServices services, ISessionFrontEnd& frontEnd, IUiDispatcher& ui);
  ~RemoteSession() override;
  RemoteSession(const RemoteSession&) = delete;
  RemoteSession& operator=(const RemoteSession&) = delete;

  // --- Read-only views (any thread unless noted) ---
  std::shared_ptr<const Settings> CurrentSettings() const { return settings_.Snapshot(); }
  const TableView& Rows() const { return rows_; }
  TableView& Rows() { return rows_; }
  // User-interface thread.
  const StatusModel& Status() const { return status_; }
  // The rows that a signal learned shadows or is shadowed by, marked until resolved.
  const ConflictMarks& Marks() const { return conflictMarks_; }
  const std::string& SettingsPath() const { return services_.Storage->Path(); }
  // The flags reception shares with the modes of the list: the learning target, find mode, a
  // find result not yet dismissed.
  const ReceiveState& Reception() const { return state_; }
  // Reception holds the device open and has prepared it.
  bool PortOpen() const { return state_.PortOpen; }
  // The device reception uses has nothing more to give (a recording at its end); reception
  // leaves it closed until the button is released. Cleared as reception starts.
  bool InputEnded() const { return inputEnded_; }
  // Why the first opening of the device failed, when reception has not opened it since it
  // was started; reception itself goes on trying.
  const std::optional<std::string>& FirstOpenFailure() const { return openFailure_; }
  // Commands the last find pass marked.
  int FindHits() const { return state_.HitCount; }
  bool ModeKeyHeld() const { return modeKeyHeld_; }
  bool WorkerBusy() const { return worker_->Busy(); }

  // --- Settings ---
  // Every change is in force at once; listeners hear it on the writer's thread.
  void UpdateSettings(const std::function<void(Settings&)>& change) { settings_.Update(change); }
  void SubscribeSettings(SettingsHolder::Listener listener) {
    settings_.Subscribe(std::move(listener));
  }

  // --- Start and stop ---
  void LockSettings(std::string_view program) { services_.Storage->Lock(program); }
  // Reads the settings file; the table must be empty. Raises when the file cannot be read
  // (then nothing may be saved over it).
  void Load();
  // Writes the settings file from the current settings and table; raises on failure.
  void Save();
  // Starts the receive thread. `deviceOverride` names the device instead of the settings.
  void StartReception(std::string deviceOverride = {});
  // The reception button ("リモコン受信開始"): down, reception opens the port at its next
  // cycle; up, it closes it, and a receive waiting for a signal is cut short.
  void SetReceptionButton(bool down);
  bool ReceptionButtonDown() override { return receptionButton_; }
  // Asks reception to stop and cuts short whatever it and the worker wait for (the device, a
  // pause, a recorder that does not answer, a scan between its pages). The button stays as
  // it is.
  void RequestStop();
  // The receive thread still runs (it does not end while its device still waits for
  // something of its own, such as the serial device's end marker).
  bool ReceptionRunning();
  // Reception is opening the device or waiting for a signal (the closing window is shown only
  // then).
  bool ReceiveInProgress() { return loop_->Receiving(); }
  // After the receive thread and the worker have ended: recorder requests may go out again.
  void FinishStop();

  // --- The command list's modes ---
  // Ctrl held on a selected row: the next signals are learned into `record`. Ignored while a
  // find result is pending or learning is on already.
  void StartLearning(const CommandPtr& record);
  // Learning as a command asks for it: the next `count` signals go into `record`, one after
  // another, and learning ends by itself after the last. FinishLearning() ends it early.
  void StartLearning(const CommandPtr& record, int count);
  // Ends learning. With fewer signals than asked for (or `keep` false), the record's data is
  // put back as it was before learning began.
  LearnOutcome FinishLearning(bool keep = true);
  int LearnedCount() const { return learnedCount_; }
  // Ctrl+F: the next signal marks every command it matches. Ignored while a find result is
  // pending or find mode is on already.
  void StartFind();
  // Any key released: learning and find mode end.
  void EndModes();
  // The list lost the focus: learning ends, find mode stays.
  void ListFocusLost();
  // The user dismissed the find result.
  void AcknowledgeFindResult() { state_.FindResultPending = false; }
  // After the table or the settings changed: drops the marks resolved. True when any changed.
  bool RecheckConflictMarks();
  // The status model's timers: call when Status().MillisecondsToNextTimer() has passed.
  void TickStatus() { status_.Tick(); }

  // --- Edits of a record in place (any thread) ---
  RecordEdits& Edits() { return edits_; }

  // --- Operations (blocking unless noted; never on the user-interface thread) ---
  CommandOutcome RunCommand(const CommandPtr& record);
  // Reads the recorder and registers its commands; `reset` clears the table first (the
  // question has been answered already). `progress` hears each page before it is fetched:
  // tuner index (0 the list) and tuner count, on the calling thread. CancelScan() (any
  // thread) or RequestStop() end it between pages: nothing is registered from a page that
  // was not read.
  ScanResult Scan(bool reset, std::function<void(int tuner, int tuners)> progress = {});
  void CancelScan() { scanCancelled_ = true; }
  PageOutcome FetchPage(const std::string& url);
  // Requests `url` and tells whether the recorder answered 200.
  ConnectionOutcome TestConnection(const std::string& url);
  // The conflicts between learned commands, with MatchThreshold and SafeMatchThreshold lowered
  // by `marginPercent` for the near pairs. Not blocking; any thread.
  ConflictReport Conflicts(double marginPercent) const;
  // A dry run of the match pass for `signal`: the lines it would log go to `log`, nothing runs.
  // Not blocking; any thread.
  MatchPreview PreviewMatch(const RemoteDataBlock& signal, IMatchLog& log);

  // Runs `operation` on the session's worker, one job at a time in the order submitted, and
  // hands its outcome to `done` on the user-interface thread.
  template <typename Outcome>
  void RunOnWorker(std::function<Outcome()> operation, std::function<void(Outcome)> done) {
    Submit([this, operation = std::move(operation), done = std::move(done)] {
      Outcome outcome = operation();
      if (done)
        ui_.Post([done, outcome = std::move(outcome)] { done(outcome); });
    });
  }

  // --- The infrared device, beside reception ---
  // Which device: the one the settings name, or `path` (the system's file name, as
  // --device gives it) instead; the one a port number and a SerialDevice text (code page
  // 932, as the receiver options hold it) name. Any thread.
  IrDeviceChoice ConfiguredDevice(const std::string& path = {}) const;
  IrDeviceChoice ChosenDevice(int comPort, const std::string& serialDevice) const;
  // Reception's device: the settings', or the override StartReception was given.
  IrDeviceChoice ReceptionDevice() const { return ConfiguredDevice(deviceOverride_); }
  // What the device can do, without opening it. Any thread.
  IrDeviceCapabilities DeviceCapabilities();
  IrDeviceCapabilities DeviceCapabilities(const IrDeviceChoice& device);
  // On the worker or the command-line program's thread, never the user-interface thread:
  // each opens the device on its own, does its exchange and closes it, so reception must not
  // hold it meanwhile (the device is then busy). Transmits the learned signal of `record`
  // on `channel` (0 to Channels - 1); flashes the LED.
  TransmitOutcome Transmit(const CommandPtr& record, int channel, const IrDeviceChoice& device);
  LedFlashOutcome FlashLed(const IrDeviceChoice& device);
  // Blocking: the first signal that `device` gives (a recording: its first press), read as
  // reception reads it.
  CapturedSignalOutcome ReadFirstSignal(const IrDeviceChoice& device);
  // A signal read apart from reception learned into `record` as reception learns one: the
  // record's data, the learned event, the learning check and its marks.
  void LearnSignal(const CommandPtr& record, const RemoteDataBlock& block);

 private:
  // IReceiveInputs
  ReceiveSettings CurrentReceiveSettings() override;
  // IReceiveEvents
  void OnReceiveEvent(const ReceiveEvent& event) override;
  // INotifier
  void ShowPopupMessage(const std::string& text) override;
  void ShowPopupProgress(int position, int max) override;
  void ShowSampleMessage(std::function<void()> dismissed) override;
  // ICredentialsProvider
  AccessCredentials Credentials() const override;

  std::string DevicePath(const std::string& serialDevice) const;
  // A device for `choice`, asked again at every opening, made by the platform's factory.
  std::unique_ptr<IIrDevice> MakeDevice(std::function<IrDeviceChoice()> choice);
  // After a signal was learned into `record`: the learning check, into the log and to the
  // front end.
  void CheckLearned(const CommandPtr& record);
  // Runs `job` on the worker.
  void Submit(std::function<void()> job);
  // One learned signal counted; the last one asked for disarms learning. On the
  // user-interface thread while the receive thread waits.
  void CountLearned();

  PlatformServices services_;
  ISessionFrontEnd& frontEnd_;
  IUiDispatcher& ui_;
  SettingsHolder settings_;
  CommandTable table_;
  TableView rows_{table_};
  RecordEdits edits_{table_};
  ReceiveState state_;
  StatusModel status_;
  LogWriter log_;
  HttpAccess http_;
  std::unique_ptr<Dispatcher> dispatcher_;
  std::string deviceOverride_;
  std::unique_ptr<IIrDevice> device_;
  bool inputEnded_ = false;
  bool openedSinceStart_ = false;
  std::optional<std::string> openFailure_;
  std::unique_ptr<ReceiveLoop> loop_;
  std::atomic<bool> receptionButton_{false};
  bool modeKeyHeld_ = false;
  // The signals learned since learning began, for the learning check.
  std::vector<RemoteDataBlock> learnedSamples_;
  // Learning as a command asked for it: the record, its data before, and the count.
  CommandPtr learningRecord_;
  RemoteDataBlock dataBeforeLearning_{};
  int learningLimit_ = 0;  // 0: until the key is released
  int learnedCount_ = 0;
  std::atomic<bool> scanCancelled_{false};
  ConflictMarks conflictMarks_;
  // Declared last: the worker's jobs use everything above, and it ends first.
  std::unique_ptr<CommandWorker> worker_;
};

}  // namespace velmora
