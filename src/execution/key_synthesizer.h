#pragma once

namespace velmora {

enum class KeyStrokeStatus {
  kSent,         // the key went down and up
  kUnknownKey,   // no key of this keyboard stands for the virtual-key code
  kUnavailable,  // there is no window system (or it cannot synthesise keys)
};

// Synthesised key strokes that go to whichever window has the keyboard focus.
// Safe to call from several threads.
class IKeySynthesizer {
 public:
  virtual ~IKeySynthesizer() = default;

  virtual bool IsAvailable() const = 0;

  // One key-down and one key-up event of the Windows virtual-key code in the low 8 bits of
  // `virtualKey`. Everything above them is ignored: a hot key's Shift (0x2000), Ctrl (0x4000)
  // and Alt (0x8000) flags are never pressed, so a command's HotKey can be passed as it is.
  virtual KeyStrokeStatus KeyDownUp(int virtualKey) = 0;
};

}  // namespace velmora
