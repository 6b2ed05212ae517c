#include "command_table/hot_key_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/case_name.h"

namespace velmora {
namespace {

// Stands in for the keyboard: names two keys the program leaves to it.
std::string FakeKeyboardName(int virtualKey) {
  switch (virtualKey) {
    case 0xBA:
      return ";";
    case 0x6A:
      return "Num *";
    default:
      return {};
  }
}

struct TextCase {
  std::int32_t hotKey;
  std::string_view text;
};

class HotKeyTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(HotKeyTextTest, NamesTheKeyAfterItsModifiers) {
  EXPECT_EQ(HotKeyText(GetParam().hotKey, FakeKeyboardName), GetParam().text)
      << std::hex << GetParam().hotKey;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HotKeyTextTest,
    ::testing::Values(TextCase{0x6041, "Shift+Ctrl+A"}, TextCase{0xE05A, "Shift+Ctrl+Alt+Z"},
                      TextCase{0x8030, "Alt+0"}, TextCase{0x0039, "9"}, TextCase{0x000D, "Enter"},
                      TextCase{0x0008, "BkSp"}, TextCase{0x0009, "Tab"}, TextCase{0x001B, "Esc"},
                      TextCase{0x0020, "Space"}, TextCase{0x0021, "PgUp"}, TextCase{0x0022, "PgDn"},
                      TextCase{0x0023, "End"}, TextCase{0x0024, "Home"}, TextCase{0x0025, "Left"},
                      TextCase{0x0026, "Up"}, TextCase{0x0027, "Right"}, TextCase{0x0028, "Down"},
                      TextCase{0x002D, "Ins"}, TextCase{0x002E, "Del"},
                      // the numeric keypad's digits are the digits themselves
                      TextCase{0x0060, "0"}, TextCase{0x2069, "Shift+9"},
                      // the function keys from F1 to F24, and no further
                      TextCase{0x0070, "F1"}, TextCase{0x4087, "Ctrl+F24"}, TextCase{0x0088, ""},
                      // other keys go by the keyboard's name
                      TextCase{0x40BA, "Ctrl+;"}, TextCase{0x006A, "Num *"},
                      // a key without a name drops its prefixes too
                      TextCase{0xE0FF, ""}, TextCase{0x6000, ""}, TextCase{0, ""},
                      // bits above the 16 of a shortcut (a value read from a file) are not
                      // flags; neither are the unused ones between the key and Shift
                      TextCase{0x10041, "A"}, TextCase{0x1F41, "A"}),
    [](const auto& testInfo) {
      char code[16];
      std::snprintf(code, sizeof code, "Key%04X_", static_cast<unsigned>(testInfo.param.hotKey));
      return code + (testInfo.param.text.empty() ? "Unnamed" : testing::Words(testInfo.param.text));
    });

TEST(HotKeyText, AsksTheKeyboardOnlyForKeysTheProgramDoesNotName) {
  int asked = 0;
  const KeyboardKeyName counting = [&asked](int) {
    ++asked;
    return std::string("x");
  };
  EXPECT_EQ(HotKeyText('Q', counting), "Q");
  EXPECT_EQ(HotKeyText(0x74, counting), "F5");
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(HotKeyText(0xBE, counting), "x");
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(HotKeyText(0xBE, nullptr), "");  // no keyboard to ask
}

}  // namespace
}  // namespace velmora
