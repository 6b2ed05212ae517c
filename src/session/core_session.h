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
#include "receiver/log_writer.h"
#include "receiver/match_pass.h"
#include "receiver/receive_state.h"
#include "session/command_list_modes.h"
#include "session/command_worker.h"
#include "session/ir_devices.h"
#include "session/platform_services.h"
#include "session/reception_control.h"
#include "session/record_edits.h"
#include "session/recorder_link.h"
#include "session/session_front_end.h"
#include "session/settings_holder.h"
#include "session/signal_conflicts.h"
#include "session/status_model.h"
#include "session/table_view.h"

namespace velmora {

// What a command started by the user came to.
struct CommandOutcome {
  bool Ran = true;    // false: its program could not be started
  std::string Error;  // an error that stopped it (code page 932), empty when none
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
// the infrared devices and reception, the command list's modes, the status model, and a worker
// for what the user starts. Front ends use it only through its operations, its read-only views
// and the groups it hands out by reference (each readable alone: Modes(), Reception(),
// Devices(), Recorder()); they never hold its parts, and never the table's lock.
//
// Start: Load() (LockSettings() first for a program that will save), then whatever the front
// end builds, then Reception().Start() last. Stop: RequestStop(), then keep the
// user-interface thread taking hand-overs until Reception().Running() and WorkerBusy() are
// false, then FinishStop() and Save(). Unless noted, members are called on the user-interface
// thread: the thread `ui` runs tasks on. The operations marked "blocking" wait for the
// recorder or the device; the desktop program runs them on the worker with RunOnWorker, the
// command-line program calls them directly.
class CoreSession final {
 public:
  CoreSession(PlatformServices services, ISessionFrontEnd& frontEnd, IUiDispatcher& ui);
  ~CoreSession();
  CoreSession(const CoreSession&) = delete;
  CoreSession& operator=(const CoreSession&) = delete;

  // --- Read-only views (any thread unless noted) ---
  std::shared_ptr<const Settings> CurrentSettings() const { return settings_.Snapshot(); }
  const TableView& Rows() const { return rows_; }
  TableView& Rows() { return rows_; }
  // User-interface thread.
  const StatusModel& Status() const { return status_; }
  const std::string& SettingsPath() const { return services_.Storage->Path(); }
  bool WorkerBusy() const { return worker_->Busy(); }

  // --- The groups ---
  // Learning and find mode, the learning check and the conflict marks it leaves.
  CommandListModes& Modes() { return modes_; }
  const CommandListModes& Modes() const { return modes_; }
  // The receive thread, the reception button and what reception has met.
  ReceptionControl& Reception() { return reception_; }
  const ReceptionControl& Reception() const { return reception_; }
  // The infrared devices beside reception: choice, capabilities, sending, the LED test.
  IrDevices& Devices() { return devices_; }
  // The recorder's web interface: scan, pages, connection test.
  RecorderLink& Recorder() { return recorder_; }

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
  // Asks reception to stop and cuts short whatever it and the worker wait for (the device, a
  // pause, a recorder that does not answer, a scan between its pages). The button stays as
  // it is.
  void RequestStop();
  // After the receive thread and the worker have ended: recorder requests may go out again.
  void FinishStop();
  // The status model's timers: call when Status().MillisecondsToNextTimer() has passed.
  void TickStatus() { status_.Tick(); }

  // --- Edits of a record in place (any thread) ---
  RecordEdits& Edits() { return edits_; }

  // --- Commands ---
  // Blocking: runs `record` as a double click does.
  CommandOutcome RunCommand(const CommandPtr& record);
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

 private:
  // What the dispatcher acts with: the recorder link, the desktop's adapters, the front end
  // for its popups.
  DispatcherServices ServicesOfDispatcher();
  // Runs `job` on the worker.
  void Submit(std::function<void()> job);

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
  RecorderLink recorder_;
  Dispatcher dispatcher_;
  IrDevices devices_;
  CommandListModes modes_;
  ReceptionControl reception_;
  // Declared last: the worker's jobs use everything above, and it ends first.
  std::unique_ptr<CommandWorker> worker_;
};

}  // namespace velmora
