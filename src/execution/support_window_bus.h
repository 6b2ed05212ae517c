#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace velmora {

// A viewer support window, as the window system names it. Opaque to the core: it is only
// compared, stored and handed back to the bus. 0 never names a window.
using SupportWindowId = std::uint64_t;

// The class name that marks a viewer support window.
inline constexpr std::string_view kSupportWindowClass = "TVelmoraRemoteSupport";

// How long Send waits for the window's answer before it counts as 0.
inline constexpr int kSupportWindowReplyTimeoutMs = 1000;

enum class SupportWindowSendStatus {
  kAnswered,     // the window answered; Result is its answer
  kNoAnswer,     // no answer within kSupportWindowReplyTimeoutMs
  kWindowGone,   // the window no longer exists
  kUnavailable,  // there is no window system to talk to
};

struct SupportWindowReply {
  // The answer; 0 whenever Outcome is not kAnswered.
  std::int32_t Result = 0;
  SupportWindowSendStatus Outcome = SupportWindowSendStatus::kUnavailable;
  bool Answered() const { return Outcome == SupportWindowSendStatus::kAnswered; }
};

// The window messages between this program and the viewer support windows of the desktop.
//
// Parameters and answers are 32-bit values: a negative wParam (volume down sends -10) travels
// as its two's complement and arrives as the same negative number.
//
// Every operation may be called from several threads; calls are served one at a time, so a
// Send that waits for a silent window holds back the others for up to the time-out. Without a
// window system IsAvailable() is false and every operation does nothing: Enumerate gives no
// window, Send answers kUnavailable, Post and BringToFront return false. The caller says so
// in its log, once.
class ISupportWindowBus {
 public:
  virtual ~ISupportWindowBus() = default;

  virtual bool IsAvailable() const = 0;

  // Every top-level window of class kSupportWindowClass that is shown, front-most first.
  virtual std::vector<SupportWindowId> EnumerateSupportWindows() = 0;

  // Sends a message and waits for the window's answer, at most kSupportWindowReplyTimeoutMs.
  virtual SupportWindowReply Send(SupportWindowId window, std::uint32_t message,
                                  std::int32_t wParam, std::int32_t lParam) = 0;

  // Sends a message without waiting for, or asking for, an answer. False when it could not be
  // sent (no window system, the window is gone).
  virtual bool Post(SupportWindowId window, std::uint32_t message, std::int32_t wParam,
                    std::int32_t lParam) = 0;

  // Asks the window manager to activate the window, then raises it and gives it the keyboard
  // focus. False when the window is gone or there is no window system.
  virtual bool BringToFront(SupportWindowId window) = 0;
};

}  // namespace velmora
