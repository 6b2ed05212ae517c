/*
 * Turns a hot key number into the text shown for it. HotKeyText takes the virtual key from the low
 * byte, tries ProgramKeyName, then the caller's keyboard lookup, and puts the modifier prefixes in
 * front only when a name was found.
 */
#include "command_table/hot_key_text.h"

#include <array>
#include <string_view>

namespace velmora {

namespace {

struct NamedKey {
  int VirtualKey;
  std::string_view Name;
};

constexpr std::array<NamedKey, 15> kNamedKeys{{
    {0x08, "BkSp"},
    {0x09, "Tab"},
    {0x0D, "Enter"},
    {0x1B, "Esc"},
    {0x20, "Space"},
    {0x21, "PgUp"},
    {0x22, "PgDn"},
    {0x23, "End"},
    {0x24, "Home"},
    {0x25, "Left"},
    {0x26, "Up"},
    {0x27, "Right"},
    {0x28, "Down"},
    {0x2D, "Ins"},
    {0x2E, "Del"},
}};

constexpr int kNumpad0 = 0x60;
constexpr int kF1 = 0x70;
constexpr int kFunctionKeyCount = 24;

}  // namespace

std::string ProgramKeyName(int virtualKey) {
  for (const NamedKey& key : kNamedKeys) {
    if (key.VirtualKey == virtualKey) {
      return std::string(key.Name);
    }
  }
  // The virtual-key codes of these keys equal their ASCII codes, so the code is itself the
  // character.
  if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z')) {
    return std::string(1, static_cast<char>(virtualKey));
  }
  // 0x65 gives "5", the same text as the digit key 0x35, so a name does not identify one key.
  if (virtualKey >= kNumpad0 && virtualKey < kNumpad0 + 10) {
    return std::string(1, static_cast<char>('0' + virtualKey - kNumpad0));
  }
  // For example, 0x7B - 0x70 + 1 gives "F12".
  if (virtualKey >= kF1 && virtualKey < kF1 + kFunctionKeyCount) {
    return "F" + std::to_string(virtualKey - kF1 + 1);
  }
  return {};
}

std::string HotKeyModifierText(std::int32_t hotKey) {
  std::string text;
  if ((hotKey & kHotKeyShift) != 0)
    text += "Shift+";
  if ((hotKey & kHotKeyCtrl) != 0)
    text += "Ctrl+";
  if ((hotKey & kHotKeyAlt) != 0)
    text += "Alt+";
  return text;
}

std::string HotKeyText(std::int32_t hotKey, const KeyboardKeyName& keyboardKeyName) {
  const int virtualKey = hotKey & kHotKeyVirtualKeyMask;
  std::string name = ProgramKeyName(virtualKey);
  // Code 0 means no key, and an empty std::function would throw if called.
  if (name.empty() && virtualKey != 0 && keyboardKeyName) {
    name = keyboardKeyName(virtualKey);
  }
  if (name.empty()) {
    return {};
  }
  return HotKeyModifierText(hotKey) + name;
}

}  // namespace velmora
