/*
 * Picks a support window, sends it the command's message, then reads the new state back and shows
 * it in the popup. Run stores the choice in supportWindow_ before any Send, which addresses that
 * window. FindSupportWindow compares the windows on screen with those of the previous search, so
 * each call, even one that only asks, changes what the next one sees as new.
 */
#include "execution/support_window_control.h"

#include <algorithm>
#include <array>
#include <utility>

#include "command_table/command_codes.h"
#include "common/core_texts.h"

namespace velmora {
namespace {

bool Contains(const std::vector<SupportWindowId>& windows, SupportWindowId window) {
  return std::find(windows.begin(), windows.end(), window) != windows.end();
}

}  // namespace

SupportWindowControl::SupportWindowControl(ISupportWindowBus& bus, INotifier& notifier, LogSink log)
    : bus_(bus), notifier_(notifier), log_(std::move(log)) {}

// Prefers the window in use, then the first survivor of the previous search, then a single
// newcomer. If A was in use, the last search gave A, B and this one gives C, B, the result is B.
// The choice is only returned; storing it in supportWindow_ is left to Run.
SupportWindowId SupportWindowControl::FindSupportWindow() {
  if (!bus_.IsAvailable()) {
    TellNoDisplay();
    // Forgetting the windows makes the next search with a display count as a first one.
    supportWindows_.clear();
    return 0;
  }
  const std::vector<SupportWindowId> found = bus_.EnumerateSupportWindows();
  std::vector<SupportWindowId> still;
  for (const SupportWindowId window : supportWindows_) {
    if (Contains(found, window))
      still.push_back(window);
  }
  SupportWindowId result = 0;
  if (Contains(still, supportWindow_)) {
    result = supportWindow_;
  } else if (!still.empty()) {
    result = still.front();
  } else {
    // A newcomer is taken only when it is the one window not seen before: several at the very
    // first search give none, and the next search takes the one that was front-most.
    std::vector<SupportWindowId> newcomers;
    for (const SupportWindowId window : found) {
      if (!Contains(supportWindows_, window))
        newcomers.push_back(window);
    }
    if (newcomers.size() == 1)
      result = newcomers.front();
  }
  // Replaced only after the newcomers are worked out, since they are judged against the old list;
  // the new one keeps the front-most order.
  supportWindows_ = found;
  return result;
}

void SupportWindowControl::TellNoDisplay() {
  if (toldNoDisplay_)
    return;
  log_("No X display: support-window commands and key strokes do nothing");
  toldNoDisplay_ = true;
}

std::int32_t SupportWindowControl::Send(int message, std::int32_t wParam, std::int32_t lParam) {
  const SupportWindowReply reply =
      bus_.Send(supportWindow_, static_cast<std::uint32_t>(message), wParam, lParam);
  if (!reply.Answered()) {
    log_("SupportWindow: no answer to message " + std::to_string(message));
  }
  return reply.Result;
}

void SupportWindowControl::ShowScreenMode(std::int32_t answer) {
  static constexpr std::array kScreenModes{kTextScreen169, kTextScreen169LetterBox,
                                           kTextScreen169SuperFrame, kTextScreen43SideCut,
                                           kTextScreen43};
  // Only the low seven bits select the text: 0x81 gives index 1, and -1 gives 127, which is past
  // the table and shows nothing.
  const auto mode = static_cast<std::size_t>(answer & 0x7F);
  if (mode < kScreenModes.size())
    notifier_.ShowPopupMessage(std::string(kScreenModes[mode]));
}

void SupportWindowControl::Run(int message, std::int32_t subscription) {
  if (message >= kMessageFirst && message <= kMessageLast) {
    // Searched anew for each command, as the window may have closed since; a result of 0 also
    // clears the stored choice.
    supportWindow_ = FindSupportWindow();
    if (supportWindow_ == 0)
      return;
    switch (message) {
      case kMessageVolume:
        // In the 32-bit arithmetic of the message: a hand-edited value out of range wraps
        // around instead of overflowing.
        Send(message, static_cast<std::int32_t>(static_cast<std::uint32_t>(subscription) * 10U), 0);
        // Read back after the change, so the bar shows the level the window reports and not the
        // step: a Subscription of -1 sends -10, then the answer is drawn out of 100.
        notifier_.ShowPopupProgress(Send(kMessageVolumeRead, 0, 1), 100);
        break;
      case kMessageMute: {
        Send(message, 0, 0);
        // Only the low byte of the answer decides, so 0x100 counts as not muted.
        const bool muted = (Send(kMessageMuteRead, 0, 1) & 0xFF) != 0;
        notifier_.ShowPopupMessage(std::string(muted ? kTextMute : kTextMuteOff));
        break;
      }
      case kMessageAudioMode: {
        Send(message, 0, 0);
        static constexpr std::array kAudioModes{kTextStereo, kTextLeftAudio, kTextRightAudio};
        const std::int32_t mode = Send(kMessageAudioModeRead, 0, 1);
        // Unlike the screen mode, the answer is not masked: a negative or too large one shows no
        // text.
        if (mode >= 0 && mode < static_cast<std::int32_t>(kAudioModes.size())) {
          notifier_.ShowPopupMessage(std::string(kAudioModes[static_cast<std::size_t>(mode)]));
        }
        break;
      }
      case kMessageFullScreen:
        Send(message, 0, 0);
        break;
      case kMessageScreenMode:
      case kMessageScreenModeStep:
        Send(message, subscription, 0);
        ShowScreenMode(Send(kMessageScreenMode, 0, 1));
        break;
      default:
        break;
    }
  } else if (message == kMessageWindowSelect) {
    supportWindow_ = FindSupportWindow();
    if (supportWindow_ != 0)
      bus_.BringToFront(supportWindow_);
  }
}

}  // namespace velmora
