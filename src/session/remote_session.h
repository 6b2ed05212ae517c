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
#include "receiver/receive_events.h"
#include "receiver/receive_loop.h"
#include "receiver/receive_state.h"
#include "session/command_worker.h"
#include "session/conflict_marks.h"
#include "session/device_outcomes.h"
#include "session/platform_services.h"
#include "session/session_front_end.h"
#include "session/settings_holder.h"
#include "session/status_model.h"
#include "web/command_scan.h"
#include "web/credentials_provider.h"
#include "web/http_access.h"

namespace velmora {

// What a command started by the user came to.
struct CommandOutcome {
  bool Ran = true;    // false: its program could not be started
  std::string Error;  // an error that stopped it (code page 932), empty when none
};

// What a connection test came to.
struct ConnectionOutcome {
  bool Reachable = false;  // status 200
  int Status = 0;          // 0 when no answer came
  std::string Reason;      // the transport's reason when no answer came
};

// The program's core wired into a working whole, for the desktop and the command-line
// program alike: the settings and the command table, the recorder link, the dispatcher,
// the infrared device and the receive loop, the status model, and a worker for what the user
// starts. The front end shows what the session reports and passes on what the user does.
//
// Start: Load() (LockSettings() first for a program that will save), then whatever the front
// end builds, then StartReception() last. Stop: RequestStop(), then keep the user-interface
// thread taking hand-overs until ReceptionRunning() is false, then FinishStop() and Save().
// Unless noted, members are called on the user-interface thread: the thread `ui` runs tasks on.
class RemoteSession final : private IReceiveInputs,
                            private IReceiveEvents,
                            private INotifier,
                            private ICredentialsProvider {
 public:
  RemoteSession(PlatformServices services, ISessionFrontEnd& frontEnd, IUiDispatcher& ui);
  ~RemoteSession() override;
  RemoteSession(const RemoteSession&) = delete;
  RemoteSession& operator=(const RemoteSession&) = delete;

  // --- State (any thread) ---
  SettingsHolder& Settings() { return settings_; }
  CommandTable& Table() { return table_; }
  ReceiveState& State() { return state_; }
  StatusModel& Status() { return status_; }
  Dispatcher& Commands() { return *dispatcher_; }
  LogWriter& Log() { return log_; }
  // The recorder link, for what the user fetches directly (a page, a scan of one's own).
  HttpAccess& Web() { return http_; }
  const std::string& SettingsPath() const { return services_.Storage->Path(); }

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
  // Asks reception to stop and cuts short whatever it waits for (the device, a pause, a
  // recorder that does not answer). The button stays as it is.
  void RequestStop();
  // The receive thread still runs (it does not end while its device still waits for
  // something of its own, such as the serial device's end marker).
  bool ReceptionRunning();
  // Reception is opening the device or waiting for a signal (the closing window is shown only
  // then).
  bool ReceiveInProgress() { return loop_->Receiving(); }
  // After the receive thread has ended: recorder requests may go out again.
  void FinishStop();

  // --- The command list's modes ---
  // Ctrl held on a selected row: the next signals are learned into `record`. Ignored while a
  // find result is pending or learning is on already.
  void StartLearning(const CommandPtr& record);
  // Ctrl+F: the next signal marks every command it matches. Ignored while a find result is
  // pending or find mode is on already.
  void StartFind();
  // Any key released: learning and find mode end.
  void EndModes();
  // The list lost the focus: learning ends, find mode stays.
  void ListFocusLost();
  // The user dismissed the find result.
  void AcknowledgeFindResult() { state_.FindResultPending = false; }
  bool ModeKeyHeld() const { return modeKeyHeld_; }
  // The rows that a signal learned shadows or is shadowed by, marked until resolved.
  const ConflictMarks& Marks() const { return conflictMarks_; }
  // After the table or the settings changed: drops the marks resolved. True when any changed.
  bool RecheckConflictMarks();

  // --- What the user starts; runs on the session's worker, `done` on this thread ---
  void RunCommandAsync(CommandPtr record, std::function<void(CommandOutcome)> done);
  // `reset` clears the table first (the question has been answered already). `progress`
  // hears each page before it is fetched: tuner index (0 the list) and tuner count.
  void ScanAsync(bool reset, std::function<void(int tuner, int tuners)> progress,
                 std::function<void(ScanResult)> done);
  // Requests `url` and tells whether the recorder answered 200.
  void TestConnectionAsync(std::string url, std::function<void(ConnectionOutcome)> done);
  // FlashLed on the worker, for the device the receiver options' controls name.
  void LedFlashTestAsync(int comPort, std::string serialDevice,
                         std::function<void(LedFlashOutcome)> done);
  // Transmit on the worker, through reception's device (as reception would open it).
  void TransmitAsync(CommandPtr record, int channel, std::function<void(TransmitOutcome)> done);
  bool WorkerBusy() const { return worker_->Busy(); }

  // --- The infrared device, beside reception ---
  // Which device: the one the settings name, or `path` (the system's file name, as
  // --device gives it) instead; the one a port number and a SerialDevice text (code page
  // 932, as the receiver options hold it) name. Any thread.
  IrDeviceChoice ConfiguredDevice(const std::string& path = {}) const;
  IrDeviceChoice ChosenDevice(int comPort, const std::string& serialDevice) const;
  // What the device can do, without opening it. Any thread.
  IrDeviceCapabilities DeviceCapabilities();
  IrDeviceCapabilities DeviceCapabilities(const IrDeviceChoice& device);
  // On the worker or the command-line program's thread, never the user-interface thread:
  // each opens the device on its own, does its exchange and closes it, so reception must not
  // hold it meanwhile (the device is then busy). Transmits the learned signal of `record`
  // on `channel` (0 to Channels - 1); flashes the LED.
  TransmitOutcome Transmit(const CommandPtr& record, int channel, const IrDeviceChoice& device);
  LedFlashOutcome FlashLed(const IrDeviceChoice& device);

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
  // Reception's device: the settings', or the override StartReception was given.
  IrDeviceChoice ReceptionDevice() const { return ConfiguredDevice(deviceOverride_); }
  // A device for `choice`, asked again at every opening, made by the platform's factory.
  std::unique_ptr<IIrDevice> MakeDevice(std::function<IrDeviceChoice()> choice);
  // After a signal was learned into `record`: the learning check, into the log and to the
  // front end.
  void CheckLearned(const CommandPtr& record);
  // Runs `job` on the worker; `report` carries its result back to this thread.
  void Submit(std::function<void()> job);

  PlatformServices services_;
  ISessionFrontEnd& frontEnd_;
  IUiDispatcher& ui_;
  SettingsHolder settings_;
  CommandTable table_;
  ReceiveState state_;
  StatusModel status_;
  LogWriter log_;
  HttpAccess http_;
  std::unique_ptr<Dispatcher> dispatcher_;
  std::string deviceOverride_;
  std::unique_ptr<IIrDevice> device_;
  std::unique_ptr<ReceiveLoop> loop_;
  std::atomic<bool> receptionButton_{false};
  bool modeKeyHeld_ = false;
  // The signals learned since learning began, for the learning check.
  std::vector<RemoteDataBlock> learnedSamples_;
  ConflictMarks conflictMarks_;
  // Declared last: the worker's jobs use everything above, and it ends first.
  std::unique_ptr<CommandWorker> worker_;
};

}  // namespace velmora
