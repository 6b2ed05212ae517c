#pragma once

#include <string>

#include "receiver/receive_host.h"

namespace velmora {

// A main window that shows nothing: the reception button is down, the settings are the
// defaults, nothing is logged, and lamps, timers, the list and the find result go nowhere.
// Programs without a window (and benches) override the little they need.
class QuietReceiveHost : public IReceiveHost {
 public:
  bool ReceptionButtonDown() override { return true; }
  ReceiveSettings CurrentReceiveSettings() override { return {}; }
  bool LoggingEnabled() override { return false; }
  void SetStatusLamp(LampColor) override {}
  void RememberStatusLamp() override {}
  void SetReceiveLamp(LampColor) override {}
  void SetStatusText(const std::string&) override {}
  void ShowTrayImage(int) override {}
  void StartTimer1() override {}
  void StartTimer2() override {}
  void StartTimer5(int) override {}
  void StartAnimation() override {}
  void StopAnimation() override {}
  void SelectListItem() override {}
  void ListKeyUp() override {}
  void RepaintList() override {}
  void AppendLogLine(const std::string&) override {}
  void ShowFindResult(const std::string&) override {}
};

}  // namespace velmora
