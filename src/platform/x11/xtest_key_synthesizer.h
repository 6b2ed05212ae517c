#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "execution/key_synthesizer.h"

namespace velmora {

class X11Connection;

// Key strokes through the XTest extension, on a connection of its own. The virtual-key code
// becomes an X key symbol (KeysymForVirtualKey) and that symbol the key of the current
// keyboard map that carries it; that one key goes down and up, whatever else is held.
class XTestKeySynthesizer : public IKeySynthesizer {
 public:
  // `displayName` empty: the DISPLAY environment variable. Unavailable without a reachable X
  // server or without the XTest extension.
  explicit XTestKeySynthesizer(const std::string& displayName = {});
  ~XTestKeySynthesizer() override;
  XTestKeySynthesizer(const XTestKeySynthesizer&) = delete;
  XTestKeySynthesizer& operator=(const XTestKeySynthesizer&) = delete;

  bool IsAvailable() const override;
  KeyStrokeStatus KeyDownUp(int virtualKey) override;

 private:
  std::mutex mutex_;
  std::unique_ptr<X11Connection> connection_;
  bool hasXTest_ = false;
};

}  // namespace velmora
