#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace velmora {

// A hot key is a 16-bit shortcut: the Windows virtual-key code in the low byte and these flags.
inline constexpr std::int32_t kHotKeyShift = 0x2000;
inline constexpr std::int32_t kHotKeyCtrl = 0x4000;
inline constexpr std::int32_t kHotKeyAlt = 0x8000;
inline constexpr std::int32_t kHotKeyVirtualKeyMask = 0xFF;

// The keyboard's own name of a virtual key (code page 932 bytes), empty when it has none. The
// window system knows these names; the core asks for them only for keys it does not name.
using KeyboardKeyName = std::function<std::string(int virtualKey)>;

// The program's own name of a virtual key: "BkSp", "Enter", "PgUp", ..., the digit or capital
// letter of the keys 0-9 and A-Z, the digit of the numeric keypad's 0-9, "F1" to "F24".
// Empty for every other key.
std::string ProgramKeyName(int virtualKey);

// "Shift+", "Ctrl+" and "Alt+" for the flags of `hotKey` that are set, in that order.
std::string HotKeyModifierText(std::int32_t hotKey);

// The text shown for a hot key and stored as its command: "Shift+", "Ctrl+" and "Alt+" for the
// flags present, in that order, then the key's name (ProgramKeyName, else keyboardKeyName).
// A key without a name gives an empty text, prefixes included.
std::string HotKeyText(std::int32_t hotKey, const KeyboardKeyName& keyboardKeyName);

}  // namespace velmora
