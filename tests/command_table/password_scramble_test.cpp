#include <gtest/gtest.h>

#include "command_table/base64.h"
#include "command_table/settings_file.h"

namespace velmora {
namespace {

TEST(PasswordScramble, AnEmptyPasswordIsStoredAsAnEmptyValue) {
  EXPECT_EQ(ScramblePassword(""), "");
  EXPECT_EQ(UnscramblePassword(""), "");
}

TEST(PasswordScramble, StoresNBytesAsFourTimesCeilNOverThreeCharacters) {
  for (std::size_t n = 1; n <= 40; ++n) {
    const std::string password(n, 'p');
    const std::string stored = ScramblePassword(password);
    EXPECT_EQ(stored.size(), 4 * ((n + 2) / 3)) << n;
    EXPECT_EQ(UnscramblePassword(stored), password) << n;
  }
}

TEST(PasswordScramble, EveryByteValueAndCodePage932TextRoundTrip) {
  std::string bytes;
  for (int c = 0; c < 256; ++c)
    bytes += static_cast<char>(c);
  EXPECT_EQ(UnscramblePassword(ScramblePassword(bytes)), bytes);
  const std::string japanese = "\x83\x70\x83\x58\x83\x8f\x81\x5b\x83\x68";  // パスワード
  EXPECT_EQ(UnscramblePassword(ScramblePassword(japanese)), japanese);
}

// Byte n is combined with key byte n mod M alone: changing one byte of the password changes
// only that byte of the decoded value, and a run of equal bytes repeats with a period M.
TEST(PasswordScramble, CombinesEachBytePositionWithARepeatingKey) {
  const std::string zeros(60, '\0');
  const std::string scrambled = *Base64Decode(ScramblePassword(zeros));
  ASSERT_EQ(scrambled.size(), zeros.size());
  EXPECT_NE(scrambled, zeros);
  std::size_t period = 1;
  while (period < 30 && scrambled.substr(period) != scrambled.substr(0, 60 - period))
    ++period;
  EXPECT_LT(period, 30U) << "no key period below 30";

  std::string changed = zeros;
  changed[7] = 'x';
  const std::string other = *Base64Decode(ScramblePassword(changed));
  for (std::size_t i = 0; i < zeros.size(); ++i) {
    EXPECT_EQ(other[i] != scrambled[i], i == 7) << i;
  }
  EXPECT_EQ(static_cast<char>(other[7] ^ scrambled[7]), 'x');
}

// Stored files must stay readable: the scramble is part of the file format.
TEST(PasswordScramble, KeepsTheStoredFormOfKnownPasswords) {
  EXPECT_EQ(ScramblePassword("secret"), "sHLtT5QW");
  EXPECT_EQ(UnscramblePassword("sHLtT5QW"), "secret");
}

TEST(PasswordScramble, AStoredValueThatIsNotBase64ReadsAsAnEmptyPassword) {
  for (const std::string_view stored : {"!!!!", "abc", "Zh==", "sHLt T5QW", "sHLtT5QW\r"}) {
    EXPECT_EQ(UnscramblePassword(stored), "") << stored;
  }
}

}  // namespace
}  // namespace velmora
