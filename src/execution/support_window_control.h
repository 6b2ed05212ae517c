#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "execution/notifier.h"
#include "execution/support_window_bus.h"

namespace velmora {

// The commands that talk to the viewer support window (kind 2): the messages, their readings
// and what the popup shows of them, and the memory of the windows found last, so that the same
// window keeps being used while it exists. Not thread-safe: the dispatcher runs one command at
// a time.
class SupportWindowControl {
 public:
  using LogSink = std::function<void(std::string message)>;

  SupportWindowControl(ISupportWindowBus& bus, INotifier& notifier, LogSink log);

  // Carries out message number `message` (the command's Command) with its Subscription.
  void Run(int message, std::int32_t subscription);

  // The window to use, or 0 for none; remembers the windows found now.
  SupportWindowId FindSupportWindow();

  // Without an X display neither support-window commands nor key strokes can act: said once,
  // whichever of them finds out first.
  void TellNoDisplay();

  const std::vector<SupportWindowId>& SupportWindows() const { return supportWindows_; }
  SupportWindowId SupportWindow() const { return supportWindow_; }

 private:
  // Sends and waits for the answer; no answer counts as 0 and is logged.
  std::int32_t Send(int message, std::int32_t wParam, std::int32_t lParam);
  void ShowScreenMode(std::int32_t answer);

  ISupportWindowBus& bus_;
  INotifier& notifier_;
  LogSink log_;
  std::vector<SupportWindowId> supportWindows_;
  SupportWindowId supportWindow_ = 0;
  bool toldNoDisplay_ = false;
};

}  // namespace velmora
