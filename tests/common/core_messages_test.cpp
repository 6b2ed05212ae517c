/*
 * Checks the translation of the core's Japanese messages into English. One test walks the whole
 * text table and compares the placeholders of both languages. The parameterised one passes
 * filled-in Japanese text to EnglishCoreMessage and expects the same values inside the English
 * sentence, or the input unchanged where no message fits.
 */
#include "common/core_messages.h"

#include <gtest/gtest.h>

#include <string>

#include "common/core_texts.h"

namespace velmora {
namespace {

// Collects the placeholder letters in order, so "%s: %d" gives "sd" and swapped values show up as
// "ds". A '%' at the very end has no letter after it and ends the loop.
std::string Placeholders(std::string_view text) {
  std::string found;
  for (std::size_t at = text.find('%'); at != std::string_view::npos && at + 1 < text.size();
       at = text.find('%', at + 1)) {
    if (text[at + 1] == 's' || text[at + 1] == 'd')
      found += text[at + 1];
  }
  return found;
}

// The English of a message takes the same values in the same order as its Japanese, and is
// ASCII, so that it is code page 932 as the core's texts are.
TEST(CoreMessagesTest, EveryEnglishMessageTakesTheJapanesesValues) {
  int messages = 0;
  for (const CoreText& text : kCoreTexts) {
    if (text.english.empty())
      continue;
    ++messages;
    EXPECT_EQ(Placeholders(text.english), Placeholders(text.utf8)) << text.name;
    // The cast matters where char is signed: a byte such as 0x83 would be negative there and pass
    // the check.
    for (const char c : text.english)
      EXPECT_LT(static_cast<unsigned char>(c), 0x80) << text.name;
  }
  // Without this the test would pass on a table with no English at all.
  EXPECT_GT(messages, 0);
}

struct MessageCase {
  const char* name;
  std::string cp932;
  std::string english;
};

class EnglishCoreMessageTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(EnglishCoreMessageTest, KeepsWhatTheCoreFilledIn) {
  EXPECT_EQ(EnglishCoreMessage(GetParam().cp932), GetParam().english);
}

// Fills one or two placeholders. The pattern must hold a '%', as replace throws when given npos.
std::string With(std::string_view pattern, std::string_view first, std::string_view second = {}) {
  std::string text(pattern);
  const std::size_t at = text.find('%');
  text.replace(at, 2, first);
  // The search resumes behind the inserted value, so the "%s" inside "/tmp/%s.ini" stays as data
  // and the second value lands in the pattern's own placeholder.
  if (const std::size_t next = text.find('%', at + first.size()); next != std::string::npos)
    text.replace(next, 2, second);
  return text;
}

// "\x83\x5c" is a code page 932 character whose second byte is a backslash in ASCII.
INSTANTIATE_TEST_SUITE_P(
    Messages, EnglishCoreMessageTest,
    ::testing::Values(
        MessageCase{"Plain", std::string(kTextConnectionFailed), "The connection failed."},
        MessageCase{"Number", With(kTextHitCount, "3"), "Commands matched: 3"},
        MessageCase{"NoNumber", With(kTextHitCount, "x"), With(kTextHitCount, "x")},
        MessageCase{"TextAtTheEnd", With(kTextHtmlParseFailed, "\x83\x5c"),
                    "Could not read the HTML: \x83\x5c"},
        MessageCase{"EmptyValue", With(kTextHtmlParseFailed, ""), "Could not read the HTML: "},
        MessageCase{"TwoValuesOneHoldingAPlaceholder",
                    With(kTextCannotCreateFile, "/tmp/%s.ini", "No space left on device"),
                    "Cannot create the file \"/tmp/%s.ini\". No space left on device"},
        MessageCase{"CaptionStays", std::string(kTextChannelUp), std::string(kTextChannelUp)},
        MessageCase{"MoreAfterAMessage", std::string(kTextConnectionOk) + "!",
                    std::string(kTextConnectionOk) + "!"},
        MessageCase{"NotCoreText", "Receive Start", "Receive Start"}),
    [](const ::testing::TestParamInfo<MessageCase>& param) { return param.param.name; });

}  // namespace
}  // namespace velmora
