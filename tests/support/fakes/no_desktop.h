#pragma once

#include <string>
#include <vector>

#include "execution/key_synthesizer.h"
#include "execution/notifier.h"
#include "execution/program_launcher.h"
#include "execution/support_window_bus.h"

namespace velmora::testing {

// A machine without a desktop, for the dispatcher: no X display (no support window, no key
// strokes), no program started, and popups that go nowhere.
class NoDesktop final : public ISupportWindowBus,
                        public IKeySynthesizer,
                        public IProgramLauncher,
                        public INotifier {
 public:
  bool IsAvailable() const override { return false; }
  std::vector<SupportWindowId> EnumerateSupportWindows() override { return {}; }
  SupportWindowReply Send(SupportWindowId, std::uint32_t, std::int32_t, std::int32_t) override {
    return {};
  }
  bool Post(SupportWindowId, std::uint32_t, std::int32_t, std::int32_t) override { return false; }
  bool BringToFront(SupportWindowId) override { return false; }
  KeyStrokeStatus KeyDownUp(int) override { return KeyStrokeStatus::kUnavailable; }
  bool Launch(const std::string&, std::string& error) override {
    error = "no desktop";
    return false;
  }
  void ShowPopupMessage(const std::string&) override {}
  void ShowPopupProgress(int, int) override {}
  void ShowSampleMessage(std::function<void()>) override {}
};

}  // namespace velmora::testing
