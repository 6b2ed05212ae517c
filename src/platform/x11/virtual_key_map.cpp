#include "platform/x11/virtual_key_map.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <array>

namespace velmora {

namespace {

struct NamedKey {
  int VirtualKey;
  unsigned long Keysym;
};

// Keys outside the letter, digit, keypad-digit and function-key ranges.
constexpr NamedKey kNamedKeys[] = {
    {0x03, XK_Cancel},
    {0x08, XK_BackSpace},
    {0x09, XK_Tab},
    {0x0C, XK_Clear},
    {0x0D, XK_Return},
    {0x10, XK_Shift_L},
    {0x11, XK_Control_L},
    {0x12, XK_Alt_L},
    {0x13, XK_Pause},
    {0x14, XK_Caps_Lock},
    {0x15, XK_Hiragana_Katakana},  // VK_KANA
    {0x19, XK_Kanji},              // VK_KANJI
    {0x1B, XK_Escape},
    {0x1C, XK_Henkan},    // VK_CONVERT
    {0x1D, XK_Muhenkan},  // VK_NONCONVERT
    {0x20, XK_space},
    {0x21, XK_Prior},
    {0x22, XK_Next},
    {0x23, XK_End},
    {0x24, XK_Home},
    {0x25, XK_Left},
    {0x26, XK_Up},
    {0x27, XK_Right},
    {0x28, XK_Down},
    {0x29, XK_Select},
    {0x2A, XK_Print},
    {0x2B, XK_Execute},
    {0x2C, XK_Print},  // VK_SNAPSHOT
    {0x2D, XK_Insert},
    {0x2E, XK_Delete},
    {0x2F, XK_Help},
    {0x5B, XK_Super_L},
    {0x5C, XK_Super_R},
    {0x5D, XK_Menu},  // VK_APPS
    {0x5F, XF86XK_Sleep},
    {0x6A, XK_KP_Multiply},
    {0x6B, XK_KP_Add},
    {0x6C, XK_KP_Separator},
    {0x6D, XK_KP_Subtract},
    {0x6E, XK_KP_Decimal},
    {0x6F, XK_KP_Divide},
    {0x90, XK_Num_Lock},
    {0x91, XK_Scroll_Lock},
    {0xA0, XK_Shift_L},
    {0xA1, XK_Shift_R},
    {0xA2, XK_Control_L},
    {0xA3, XK_Control_R},
    {0xA4, XK_Alt_L},
    {0xA5, XK_Alt_R},
    // Browser, sound and media keys: a remote control often stands in for them.
    {0xA6, XF86XK_Back},
    {0xA7, XF86XK_Forward},
    {0xA8, XF86XK_Refresh},
    {0xA9, XF86XK_Stop},
    {0xAA, XF86XK_Search},
    {0xAB, XF86XK_Favorites},
    {0xAC, XF86XK_HomePage},
    {0xAD, XF86XK_AudioMute},
    {0xAE, XF86XK_AudioLowerVolume},
    {0xAF, XF86XK_AudioRaiseVolume},
    {0xB0, XF86XK_AudioNext},
    {0xB1, XF86XK_AudioPrev},
    {0xB2, XF86XK_AudioStop},
    {0xB3, XF86XK_AudioPlay},
    {0xB4, XF86XK_Mail},
    {0xB5, XF86XK_AudioMedia},
    {0xB6, XF86XK_MyComputer},
    {0xB7, XF86XK_Calculator},
    // OEM punctuation keys by their place on a US keyboard, unshifted.
    {0xBA, XK_semicolon},
    {0xBB, XK_equal},
    {0xBC, XK_comma},
    {0xBD, XK_minus},
    {0xBE, XK_period},
    {0xBF, XK_slash},
    {0xC0, XK_grave},
    {0xDB, XK_bracketleft},
    {0xDC, XK_backslash},
    {0xDD, XK_bracketright},
    {0xDE, XK_apostrophe},
    {0xE2, XK_less},  // VK_OEM_102, the extra key beside the left Shift
};

std::array<unsigned long, 256> BuildTable() {
  std::array<unsigned long, 256> table{};
  for (int i = 0; i < 26; ++i) {
    table['A' + i] = XK_a + static_cast<unsigned long>(i);
  }
  for (int i = 0; i < 10; ++i) {
    table['0' + i] = XK_0 + static_cast<unsigned long>(i);
    table[0x60 + i] = XK_KP_0 + static_cast<unsigned long>(i);
  }
  for (int i = 0; i < 24; ++i) {
    table[0x70 + i] = XK_F1 + static_cast<unsigned long>(i);
  }
  for (const NamedKey& key : kNamedKeys) {
    table[static_cast<std::size_t>(key.VirtualKey)] = key.Keysym;
  }
  return table;
}

}  // namespace

unsigned long KeysymForVirtualKey(int virtualKey) {
  static const std::array<unsigned long, 256> table = BuildTable();
  if (virtualKey < 0 || virtualKey > 255) {
    return 0;  // NoSymbol
  }
  return table[static_cast<std::size_t>(virtualKey)];
}

}  // namespace velmora
