#include "platform/x11/x11_support_window_bus.h"

#include <poll.h>

#include <chrono>
#include <cstring>

#include "platform/x11/x11_connection.h"

namespace velmora {

namespace {

// How deep below a window manager's frame the client window is looked for; frames nest a
// few levels at most.
constexpr int kMaxFrameDepth = 4;

// Window ids 0 and 1 are PointerWindow and InputFocus to XSendEvent: they must never be taken
// for a support window.
bool IsPlainWindowId(SupportWindowId window) {
  return window > 1 && window <= 0xFFFFFFFFU;
}

bool HasProperty(Display* display, Window window, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType,
                                        &type, &format, &count, &after, &data);
  if (data != nullptr) {
    XFree(data);
  }
  return status == Success && type != None;
}

}  // namespace

X11SupportWindowBus::X11SupportWindowBus(const std::string& displayName)
    : connection_(std::make_unique<X11Connection>(displayName)) {
  if (!connection_->IsOpen()) {
    return;
  }
  Display* display = connection_->Get();
  messageAtom_ = XInternAtom(display, kRemoteMessageAtom, False);
  replyAtom_ = XInternAtom(display, kRemoteReplyAtom, False);
  wmStateAtom_ = XInternAtom(display, "WM_STATE", False);
  activeWindowAtom_ = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  // Never mapped: it only receives the answers, which are sent to it directly.
  replyWindow_ = XCreateWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, CopyFromParent,
                               InputOnly, nullptr, 0, nullptr);
  connection_->SyncAndTakeError();
}

X11SupportWindowBus::~X11SupportWindowBus() {
  if (connection_->IsOpen() && replyWindow_ != 0) {
    XDestroyWindow(connection_->Get(), replyWindow_);
  }
}

bool X11SupportWindowBus::IsAvailable() const {
  // Without the lock: a Send waiting for a silent window must not hold this question up.
  return connection_->IsOpen();
}

std::vector<SupportWindowId> X11SupportWindowBus::EnumerateSupportWindows() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<SupportWindowId> found;
  if (!connection_->CheckOpen()) {
    return found;
  }
  Display* display = connection_->Get();
  for (int screen = 0; screen < ScreenCount(display); ++screen) {
    Window rootReturn = 0;
    Window parentReturn = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, RootWindow(display, screen), &rootReturn, &parentReturn, &children,
                   &count) == 0) {
      continue;
    }
    // XQueryTree lists bottom-most first.
    for (unsigned int i = count; i-- > 0;) {
      XWindowAttributes attributes;
      if (XGetWindowAttributes(display, children[i], &attributes) == 0 ||
          attributes.map_state != IsViewable) {
        continue;
      }
      // Without a window manager nobody sets WM_STATE: the top-level window is the client.
      Window client = FindClientWindow(children[i], 0);
      if (client == 0) {
        client = children[i];
      }
      if (IsSupportWindow(client)) {
        found.push_back(client);
      }
    }
    if (children != nullptr) {
      XFree(children);
    }
  }
  // Windows that vanished during the walk only leave errors behind; they are not listed.
  connection_->TakeError();
  return found;
}

unsigned long X11SupportWindowBus::FindClientWindow(unsigned long frame, int depth) {
  Display* display = connection_->Get();
  if (HasProperty(display, frame, wmStateAtom_)) {
    return frame;
  }
  if (depth >= kMaxFrameDepth) {
    return 0;
  }
  Window rootReturn = 0;
  Window parentReturn = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, frame, &rootReturn, &parentReturn, &children, &count) == 0) {
    return 0;
  }
  Window client = 0;
  for (unsigned int i = count; i-- > 0 && client == 0;) {
    client = FindClientWindow(children[i], depth + 1);
  }
  if (children != nullptr) {
    XFree(children);
  }
  return client;
}

bool X11SupportWindowBus::IsSupportWindow(unsigned long window) {
  XClassHint hint{};
  if (XGetClassHint(connection_->Get(), window, &hint) == 0) {
    return false;
  }
  const bool match =
      hint.res_class != nullptr && kSupportWindowClass == std::string_view(hint.res_class);
  if (hint.res_name != nullptr) {
    XFree(hint.res_name);
  }
  if (hint.res_class != nullptr) {
    XFree(hint.res_class);
  }
  return match;
}

SupportWindowReply X11SupportWindowBus::Send(SupportWindowId window, std::uint32_t message,
                                             std::int32_t wParam, std::int32_t lParam) {
  std::lock_guard<std::mutex> lock(mutex_);
  SupportWindowReply reply;
  if (!connection_->CheckOpen()) {
    reply.Outcome = SupportWindowSendStatus::kUnavailable;
    return reply;
  }
  // Serial 0 marks a posted message.
  if (++lastSerial_ == 0) {
    ++lastSerial_;
  }
  const std::uint32_t serial = lastSerial_;
  if (!SendMessageEvent(window, message, wParam, lParam, true, serial)) {
    reply.Outcome = connection_->IsOpen() ? SupportWindowSendStatus::kWindowGone
                                          : SupportWindowSendStatus::kUnavailable;
    return reply;
  }
  std::int32_t result = 0;
  if (WaitForReply(serial, result)) {
    reply.Result = result;
    reply.Outcome = SupportWindowSendStatus::kAnswered;
  } else {
    reply.Outcome = connection_->IsOpen() ? SupportWindowSendStatus::kNoAnswer
                                          : SupportWindowSendStatus::kUnavailable;
  }
  return reply;
}

bool X11SupportWindowBus::Post(SupportWindowId window, std::uint32_t message, std::int32_t wParam,
                               std::int32_t lParam) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!connection_->CheckOpen()) {
    return false;
  }
  return SendMessageEvent(window, message, wParam, lParam, false, 0);
}

bool X11SupportWindowBus::SendMessageEvent(SupportWindowId window, std::uint32_t message,
                                           std::int32_t wParam, std::int32_t lParam, bool wantReply,
                                           std::uint32_t serial) {
  if (!IsPlainWindowId(window)) {
    return false;
  }
  Display* display = connection_->Get();
  const Window target = static_cast<Window>(window);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = target;
  event.xclient.message_type = messageAtom_;
  event.xclient.format = 32;
  // Xlib puts the low 32 bits of each long on the wire; the sign extension of the signed
  // parameters is what the receiving Xlib restores.
  event.xclient.data.l[0] = static_cast<long>(message);
  event.xclient.data.l[1] = wParam;
  event.xclient.data.l[2] = lParam;
  event.xclient.data.l[3] = wantReply ? static_cast<long>(replyWindow_) : 0;
  event.xclient.data.l[4] = static_cast<long>(serial);
  // No event mask: the event goes to the program that created the window.
  XSendEvent(display, target, False, NoEventMask, &event);
  // The round trip tells at once whether the window still exists.
  return connection_->SyncAndTakeError() == 0 && connection_->IsOpen();
}

bool X11SupportWindowBus::WaitForReply(std::uint32_t serial, std::int32_t& result) {
  using Clock = std::chrono::steady_clock;
  Display* display = connection_->Get();
  const Clock::time_point deadline =
      Clock::now() + std::chrono::milliseconds(kSupportWindowReplyTimeoutMs);
  while (connection_->IsOpen()) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      // Answers that come after their sender gave up carry an older serial: dropped here.
      if (event.type == ClientMessage && event.xclient.window == replyWindow_ &&
          event.xclient.message_type == replyAtom_ && event.xclient.format == 32 &&
          static_cast<std::uint32_t>(event.xclient.data.l[0]) == serial) {
        result = static_cast<std::int32_t>(event.xclient.data.l[1]);
        return true;
      }
    }
    const auto remaining =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (remaining <= 0 || !connection_->IsOpen()) {
      return false;
    }
    pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
    poll(&descriptor, 1, static_cast<int>(remaining) + 1);
  }
  return false;
}

bool X11SupportWindowBus::BringToFront(SupportWindowId window) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!connection_->CheckOpen() || !IsPlainWindowId(window)) {
    return false;
  }
  Display* display = connection_->Get();
  const Window target = static_cast<Window>(window);
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, target, &attributes) == 0) {
    connection_->TakeError();
    return false;
  }
  // A window manager does the activation (mapping, desktop switch, focus); source 2, a pager,
  // because the user asked for it with the remote control, so focus-stealing prevention must
  // not refuse it.
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = target;
  event.xclient.message_type = activeWindowAtom_;
  event.xclient.format = 32;
  event.xclient.data.l[0] = 2;
  event.xclient.data.l[1] = CurrentTime;
  event.xclient.data.l[2] = 0;
  XSendEvent(display, attributes.root, False, SubstructureRedirectMask | SubstructureNotifyMask,
             &event);
  // Without a window manager nobody answers that request: raise and focus directly.
  XRaiseWindow(display, target);
  if (attributes.map_state == IsViewable) {
    XSetInputFocus(display, target, RevertToParent, CurrentTime);
  }
  const int error = connection_->SyncAndTakeError();
  return error != BadWindow && connection_->IsOpen();
}

}  // namespace velmora
