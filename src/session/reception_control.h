#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "command_table/command_table.h"
#include "common/clock.h"
#include "common/ui_dispatcher.h"
#include "receiver/ir_device.h"
#include "receiver/log_writer.h"
#include "receiver/receive_events.h"
#include "receiver/receive_loop.h"
#include "receiver/receive_state.h"
#include "session/command_list_modes.h"
#include "session/ir_devices.h"
#include "session/settings_holder.h"
#include "session/status_model.h"

namespace velmora {

// Reception as the session runs it: the receive thread over reception's own device, the
// reception button, and what reception reports, turned into the status model's states and the
// command list's modes. Unless noted, on the user-interface thread.
class ReceptionControl final : private IReceiveInputs, private IReceiveEvents {
 public:
  ReceptionControl(IrDevices& devices, IClock& clock, CommandTable& table, ReceiveState& state,
                   const SettingsHolder& settings, ICommandRunner& runner, IUiDispatcher& ui,
                   LogWriter& log, StatusModel& status, CommandListModes& modes);
  ReceptionControl(const ReceptionControl&) = delete;
  ReceptionControl& operator=(const ReceptionControl&) = delete;

  // Starts the receive thread. `deviceOverride` names the device instead of the settings.
  void Start(std::string deviceOverride = {});
  // The reception button ("リモコン受信開始"): down, reception opens the port at its next
  // cycle; up, it closes it, and a receive waiting for a signal is cut short.
  void SetButton(bool down);
  // The button as the settings file left it, before the receive thread starts.
  void PresetButton(bool down) { button_ = down; }
  bool ButtonDown() const { return button_; }
  // Asks the receive thread to stop and cuts short its wait for the device or a pause. The
  // button stays as it is.
  void RequestStop();
  // The receive thread still runs (it does not end while its device still waits for
  // something of its own, such as the serial device's end marker).
  bool Running();
  // Reception is opening the device or waiting for a signal (the closing window is shown only
  // then).
  bool InProgress() { return loop_->Receiving(); }
  // Reception holds the device open and has prepared it. Any thread.
  bool PortOpen() const { return state_.PortOpen; }
  // The device reception uses has nothing more to give (a recording at its end); reception
  // leaves it closed until the button is released. Cleared as reception starts.
  bool InputEnded() const { return inputEnded_; }
  // Why the first opening of the device failed, when reception has not opened it since it
  // was started; reception itself goes on trying.
  const std::optional<std::string>& FirstOpenFailure() const { return openFailure_; }
  // Reception's device: the settings', or the override Start was given. Any thread.
  IrDeviceChoice Device() const { return devices_.ConfiguredDevice(deviceOverride_); }

 private:
  // IReceiveInputs, on the receive thread.
  bool ReceptionButtonDown() override { return button_; }
  ReceiveSettings CurrentReceiveSettings() override;
  // IReceiveEvents
  void OnReceiveEvent(const ReceiveEvent& event) override;

  IrDevices& devices_;
  ReceiveState& state_;
  const SettingsHolder& settings_;
  StatusModel& status_;
  CommandListModes& modes_;
  std::string deviceOverride_;
  bool inputEnded_ = false;
  bool openedSinceStart_ = false;
  std::optional<std::string> openFailure_;
  std::atomic<bool> button_{false};
  std::unique_ptr<IIrDevice> device_;
  std::unique_ptr<ReceiveLoop> loop_;
};

}  // namespace velmora
