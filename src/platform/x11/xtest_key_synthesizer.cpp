#include "platform/x11/xtest_key_synthesizer.h"

#include "platform/x11/virtual_key_map.h"
#include "platform/x11/x11_connection.h"

// After x11_connection.h: Xlib's macros are needed here.
#include <X11/extensions/XTest.h>

namespace velmora {

namespace {

// The key that carries `keysym` in the server's keyboard map as it is now, 0 when none does.
// Read from the server at each stroke rather than from Xlib's cache: the map can change while
// the program runs (another layout, xmodmap), and a connection that never reads events would
// not notice. Unshifted places win, as with XKeysymToKeycode.
KeyCode CurrentKeycodeOf(Display* display, KeySym keysym) {
  int minKeycode = 0;
  int maxKeycode = 0;
  XDisplayKeycodes(display, &minKeycode, &maxKeycode);
  int perKeycode = 0;
  KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(minKeycode),
                                    maxKeycode - minKeycode + 1, &perKeycode);
  if (map == nullptr) {
    return 0;
  }
  KeyCode found = 0;
  for (int column = 0; column < perKeycode && found == 0; ++column) {
    for (int keycode = minKeycode; keycode <= maxKeycode; ++keycode) {
      if (map[(keycode - minKeycode) * perKeycode + column] == keysym) {
        found = static_cast<KeyCode>(keycode);
        break;
      }
    }
  }
  XFree(map);
  return found;
}

}  // namespace

XTestKeySynthesizer::XTestKeySynthesizer(const std::string& displayName)
    : connection_(std::make_unique<X11Connection>(displayName)) {
  if (!connection_->IsOpen()) {
    return;
  }
  int eventBase = 0;
  int errorBase = 0;
  int major = 0;
  int minor = 0;
  hasXTest_ =
      XTestQueryExtension(connection_->Get(), &eventBase, &errorBase, &major, &minor) != False;
}

XTestKeySynthesizer::~XTestKeySynthesizer() = default;

bool XTestKeySynthesizer::IsAvailable() const {
  return hasXTest_ && connection_->IsOpen();
}

KeyStrokeStatus XTestKeySynthesizer::KeyDownUp(int virtualKey) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!hasXTest_ || !connection_->CheckOpen()) {
    return KeyStrokeStatus::kUnavailable;
  }
  const KeySym keysym = KeysymForVirtualKey(virtualKey & 0xFF);
  if (keysym == NoSymbol) {
    return KeyStrokeStatus::kUnknownKey;
  }
  Display* display = connection_->Get();
  // Nothing here reads events; drop the few the server sends to every client (keyboard map
  // notifications) so that they do not pile up.
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
  }
  const KeyCode keycode = CurrentKeycodeOf(display, keysym);
  if (keycode == 0) {
    return KeyStrokeStatus::kUnknownKey;
  }
  XTestFakeKeyEvent(display, keycode, True, CurrentTime);
  XTestFakeKeyEvent(display, keycode, False, CurrentTime);
  // The round trip makes sure both events are delivered before the command is over.
  connection_->SyncAndTakeError();
  return connection_->IsOpen() ? KeyStrokeStatus::kSent : KeyStrokeStatus::kUnavailable;
}

}  // namespace velmora
