#include "platform/xtest_key_synthesizer.h"

#include "platform/virtual_key_map.h"
#include "platform/x11_connection.h"

// After x11_connection.h: Xlib's macros are needed here.
#include <X11/extensions/XTest.h>

namespace velmora {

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
  std::lock_guard<std::mutex> lock(mutex_);
  return hasXTest_ && connection_->IsOpen();
}

KeyStrokeStatus XTestKeySynthesizer::KeyDownUp(int virtualKey) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!hasXTest_ || !connection_->IsOpen()) {
    return KeyStrokeStatus::kUnavailable;
  }
  const KeySym keysym = KeysymForVirtualKey(virtualKey & 0xFF);
  if (keysym == NoSymbol) {
    return KeyStrokeStatus::kUnknownKey;
  }
  Display* display = connection_->Get();
  // Looked up at each stroke: the keyboard map can change while the program runs.
  const KeyCode keycode = XKeysymToKeycode(display, keysym);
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
