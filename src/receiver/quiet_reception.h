#pragma once

#include "receiver/log_writer.h"
#include "receiver/receive_events.h"

namespace velmora {

// Reception with nobody watching: the button is down, the settings are the defaults, events
// and log lines go nowhere. For benches and for programs that override the little they need.
class QuietReception : public IReceiveInputs, public IReceiveEvents, public ILogSink {
 public:
  bool ReceptionButtonDown() override { return true; }
  ReceiveSettings CurrentReceiveSettings() override { return {}; }
  void OnReceiveEvent(const ReceiveEvent&) override {}
  bool Enabled() override { return false; }
  void Append(const std::string&) override {}
};

}  // namespace velmora
