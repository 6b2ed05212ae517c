#include "common/core_texts.h"

#include <gtest/gtest.h>

#include "platform/locale/cp932_codec.h"

namespace velmora {
namespace {

TEST(CoreTexts, EveryConstantIsTheCp932FormOfItsUtf8Spelling) {
  for (const CoreText& text : kCoreTexts) {
    EXPECT_EQ(Utf8ToCp932(text.utf8), text.cp932) << text.name;
    EXPECT_EQ(Cp932ToUtf8(text.cp932), text.utf8) << text.name;
  }
}

TEST(Cp932Codec, MapsLinuxInputFormsToTheirWindowsCodePoints) {
  // WAVE DASH is what Linux input methods type for the tilde that code page 932 holds.
  EXPECT_EQ(Utf8ToCp932("\u301C"), "\x81\x60");
  EXPECT_EQ(Cp932ToUtf8("\x81\x60"), "\uFF5E");
  EXPECT_TRUE(IsCp932Representable("\u301C"));
}

TEST(Cp932Codec, ReplacesWhatCannotConvert) {
  EXPECT_EQ(Cp932ToUtf8("a\x82"), "a\uFFFD");     // a lead byte cut off at the end
  EXPECT_EQ(Utf8ToCp932("a\U0001F600b"), "a?b");  // no emoji in code page 932
  EXPECT_FALSE(IsCp932Representable("\U0001F600"));
}

}  // namespace
}  // namespace velmora
