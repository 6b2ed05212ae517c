#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "execution/support_window_bus.h"

namespace velmora {

class X11Connection;

// The names of the client messages between this program and a viewer support window.
inline constexpr char kRemoteMessageAtom[] = "_VELMORA_REMOTE_MESSAGE";
inline constexpr char kRemoteReplyAtom[] = "_VELMORA_REMOTE_REPLY";

// The support-window bus over X11.
//
// A support window is a top-level window whose WM_CLASS class part is
// "TVelmoraRemoteSupport". Enumeration walks the root window's children in stacking order,
// front-most first, takes only viewable ones and, under a reparenting window manager, looks
// below each frame for the client window that carries WM_STATE.
//
// A message is a ClientMessage of type _VELMORA_REMOTE_MESSAGE, format 32, sent to the
// support window with data {message, wParam, lParam, reply window, serial}. Every field is a
// 32-bit value on the wire: wParam and lParam travel as two's complement, so -10 arrives as
// -10 (0xFFFFFFF6 when read unsigned). A sent message names a hidden window of this
// connection and a new serial; the support window answers with a ClientMessage of type
// _VELMORA_REMOTE_REPLY, format 32, data {serial, result}, sent to that reply window. A posted
// message has reply window 0 and serial 0 and gets no answer.
//
// The bus has its own connection to the X server; a mutex serialises its calls.
class X11SupportWindowBus : public ISupportWindowBus {
 public:
  // `displayName` empty: the DISPLAY environment variable. Without a reachable X server the
  // bus is unavailable.
  explicit X11SupportWindowBus(const std::string& displayName = {});
  ~X11SupportWindowBus() override;
  X11SupportWindowBus(const X11SupportWindowBus&) = delete;
  X11SupportWindowBus& operator=(const X11SupportWindowBus&) = delete;

  bool IsAvailable() const override;
  std::vector<SupportWindowId> EnumerateSupportWindows() override;
  SupportWindowReply Send(SupportWindowId window, std::uint32_t message, std::int32_t wParam,
                          std::int32_t lParam) override;
  bool Post(SupportWindowId window, std::uint32_t message, std::int32_t wParam,
            std::int32_t lParam) override;
  bool BringToFront(SupportWindowId window) override;

 private:
  bool SendMessageEvent(SupportWindowId window, std::uint32_t message, std::int32_t wParam,
                        std::int32_t lParam, bool wantReply, std::uint32_t serial);
  bool WaitForReply(std::uint32_t serial, std::int32_t& result);
  bool IsSupportWindow(unsigned long window);
  unsigned long FindClientWindow(unsigned long frame, int depth);

  std::mutex mutex_;
  std::unique_ptr<X11Connection> connection_;
  unsigned long replyWindow_ = 0;
  unsigned long messageAtom_ = 0;
  unsigned long replyAtom_ = 0;
  unsigned long wmStateAtom_ = 0;
  unsigned long activeWindowAtom_ = 0;
  std::uint32_t lastSerial_ = 0;
};

}  // namespace velmora
