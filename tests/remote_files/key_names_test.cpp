// The key names' table: the spellings of remotes' files, its own checks, and numbers in the
// recorder's captions.
#include "remote_files/key_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

namespace velmora {
namespace {

struct Spelling {
  const char* Name;
  const char* Meaning;  // null: the table does not know the name
};

TEST(KeyNames, TheSpellingsOfRemotesFilesMeanWhatTheySay) {
  // Case, a KEY_ prefix and the separator make no difference, but the order of words does:
  // "Ch_prev" steps down while "Prev_ch" is the last channel. Digits are single, so "10" is
  // unknown, and so is a prefix with nothing after it.
  const Spelling kCases[] = {
      {"KEY_POWER", "power"},
      {"Power", "power"},
      {"POWER", "power"},
      {"Pwr", "power"},
      {"On_off", "power"},
      {"KEY_RECORD", "record"},
      {"Rec", "record"},
      {"KEY_STOP", "stop"},
      {"Vol+", "volume up"},
      {"VOL_UP", "volume up"},
      {"Vol_up", "volume up"},
      {"vol up", "volume up"},
      {"KEY_VOLUMEUP", "volume up"},
      {"Vol-", "volume down"},
      {"Vol_dn", "volume down"},
      {"KEY_MUTE", "mute"},
      {"Ch+", "channel up"},
      {"CH_UP", "channel up"},
      {"Ch_next", "channel up"},
      {"KEY_CHANNELUP", "channel up"},
      {"CH-", "channel down"},
      {"Ch_prev", "channel down"},
      {"1", "digit 1"},
      {"KEY_1", "digit 1"},
      {"Num_1", "digit 1"},
      {"KEY_NUMERIC_1", "digit 1"},
      {"0", "digit 0"},
      {"KEY_9", "digit 9"},
      {"Play/Pause", "play pause"},
      {"Menu", "menu"},
      {"Ok", "ok"},
      {"KEY_RED", "red"},
      // The last channel watched, not the channel below.
      {"Prev_ch", "last channel"},
      {"Netflix", nullptr},
      {"10", nullptr},
      {"KEY_", nullptr},
      {"", nullptr},
  };
  const KeyNameTable& table = BuiltInKeyNames();
  for (const Spelling& spelling : kCases) {
    const KeyMeaning* meaning = table.MeaningOf(spelling.Name);
    if (!spelling.Meaning) {
      // The message reads meaning->Name only when the check fails, and then the pointer is not
      // null.
      EXPECT_EQ(meaning, nullptr) << spelling.Name << " means " << meaning->Name;
      continue;
    }
    // Ends the test here, because the next line would dereference a null pointer.
    ASSERT_NE(meaning, nullptr) << spelling.Name;
    EXPECT_EQ(meaning->Name, spelling.Meaning) << spelling.Name;
  }
}

// A misspelt kernel name would never match a keymap's button.
TEST(KeyNames, EveryKernelNameOfTheTableIsOneTheKernelHas) {
  const std::filesystem::path header = "/usr/include/linux/input-event-codes.h";
  std::ifstream in(header);
  // The header belongs to Linux development files, so a machine without it skips the test instead
  // of failing it.
  if (!in)
    GTEST_SKIP() << header << " is not installed";
  std::set<std::string> kernel;
  // Takes the name and ignores the value, so a key defined as an alias of another counts too. From
  // "#define KEY_1 2" it keeps "KEY_1".
  const std::regex define(R"(^#define\s+(KEY_\w+)\s)");
  for (std::string line; std::getline(in, line);) {
    std::smatch match;
    if (std::regex_search(line, match, define))
      kernel.insert(match[1]);
  }
  // If the pattern stopped fitting the header, each name below would be reported as misspelt. This
  // stops with the real cause.
  ASSERT_GT(kernel.size(), 300u);
  std::size_t checked = 0;
  for (const KeyMeaning& meaning : BuiltInKeyNames().Meanings()) {
    for (const std::string& name : meaning.Names) {
      // The other names are spellings from remotes' files, such as "Vol_up", which the kernel does
      // not know.
      if (!name.starts_with("KEY_"))
        continue;
      ++checked;
      EXPECT_TRUE(kernel.contains(name)) << name << " (" << meaning.Name << ")";
    }
  }
  // Keeps the test from passing when the loop has found hardly any kernel names to check.
  EXPECT_GT(checked, 50u);
}

TEST(KeyNames, EveryMeaningThatRowsDoNamesThemAndKnowsItsNames) {
  // Any UTF-8 byte of a Japanese character is 0x80 or above. The cast matters because a signed
  // char would hold it as a negative number and fail the comparison.
  for (const KeyMeaning& meaning : BuiltInKeyNames().Meanings()) {
    EXPECT_FALSE(meaning.Names.empty()) << meaning.Name;
    // Japanese words, not the English left in their place.
    EXPECT_TRUE(std::any_of(meaning.JapaneseName.begin(), meaning.JapaneseName.end(),
                            [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        << meaning.Name << ": " << meaning.JapaneseName;
    // The pointers are compared, so a name must lead back to this very entry. A name that also
    // stood under another meaning would fail for one of the two.
    for (const std::string& name : meaning.Names)
      EXPECT_EQ(BuiltInKeyNames().MeaningOf(name), &meaning) << name;
  }
}

TEST(KeyNames, ALineTheTableCannotReadIsNamed) {
  struct Case {
    const char* Text;
    const char* Message;
  };
  const Case kCases[] = {
      {"power\t電源\tbutton 1\tPower\nrecord\t録画\tbutton 2\tPWR Rec POWER\n",
       "line 2: 'POWER' stands in two meanings: power and record"},
      {"power\t電源\tbutton 1\n", "line 1: expected a meaning"},
      // Without its Japanese name: the program's first language would have no word for it.
      {"power\tbutton 1\tPower\n", "line 1: expected a meaning, its Japanese name"},
      {"power\t \tbutton 1\tPower\n", "line 1: expected a meaning, its Japanese name"},
      {"# a note\n\npower\t電源\tbuton 1\tPower\n", "line 3: no such row: 'buton 1'"},
      {"power\t電源\tstep 32819\tPower\n", "line 1: no such row: 'step 32819'"},
      {"power\t電源\tkey 0xZZ\tPower\n", "line 1: no such row: 'key 0xZZ'"},
      {"\tPower\n", "line 1: names before the first meaning"},
  };
  for (const Case& c : kCases) {
    try {
      KeyNameTable::Parse(c.Text);
      // Parse reports by throwing, so the next line is reached only if it accepted a broken table.
      ADD_FAILURE() << "read: " << c.Text;
    } catch (const std::runtime_error& error) {
      // The expected text may be just a part of the message, so its further wording is free to
      // change.
      EXPECT_NE(std::string(error.what()).find(c.Message), std::string::npos)
          << error.what() << "\nexpected: " << c.Message;
    }
  }
}

TEST(KeyNames, NamesGoOnOnTheNextLineAndOneMeaningMayRepeatAName) {
  // A leading tab carries on the names of the line above, a comma separates rows in order of
  // preference, and "-" stands for no row.
  const KeyNameTable table = KeyNameTable::Parse(
      "channel up\tチャンネルアップ\tstep 32819 +1, step 32818 +1\tKEY_CHANNELUP Ch_next\n"
      "\tCH+ CHANNELUP\n"
      "info\t画面表示\t-\tInfo\n");
  ASSERT_EQ(table.Meanings().size(), 2u);
  const KeyMeaning& up = table.Meanings()[0];
  EXPECT_EQ(up.Name, "channel up");
  EXPECT_EQ(up.JapaneseName, "チャンネルアップ");
  // Names are kept as written: KEY_CHANNELUP and CHANNELUP both count, though they are the same
  // name to the lookup.
  EXPECT_EQ(up.Names.size(), 4u);
  ASSERT_EQ(up.Rows.size(), 2u);
  EXPECT_EQ(up.Rows[1].Kind, KeyRowChoice::ChoiceKind::kStep);
  EXPECT_EQ(up.Rows[1].Code, "32818");
  EXPECT_EQ(up.Rows[1].Subscription, 1);
  EXPECT_EQ(table.MeaningOf("ch+"), &up);
  EXPECT_TRUE(table.Meanings()[1].Rows.empty());
}

TEST(KeyNames, ACaptionCarriesANumberOfItsOwn) {
  struct Case {
    std::string Caption;  // code page 932
    int Number;
    bool Carries;
  };
  // A run of digits counts as a whole, so BS11 carries 11 and not 1, and the 0 within 101 is no 0.
  // Later runs are tried too and leading zeros dropped: "4K 007" carries 7. Full-width digits
  // count like plain ones, with 0x82 0x50 as 1. A caption without digits does not carry 0. The
  // text has to be walked by character, not by byte.
  const Case kCases[] = {
      {"\x92\x6e\x83\x66\x83\x57"
       "1",
       1, true},  // 地デジ1
      {"\x92\x6e\x83\x66\x83\x57"
       "1",
       11, false},
      {"BS11", 1, false},
      {"BS11", 11, true},
      {"1ch", 1, true},
      {"CH 3", 3, true},
      {"BS 101", 0, false},
      {"4K 007", 7, true},
      {"\x82\x61\x82\x72\x82\x50", 1, true},           // ＢＳ１, full width
      {"\x82\x61\x82\x72\x82\x50\x82\x51", 12, true},  // ＢＳ１２
      {"\x82\x61\x82\x72\x82\x50\x82\x51", 1, false},
      // ≠ (0x81 0x82), then "P": the bytes of a full-width one across two characters.
      {"\x81\x82\x50", 1, false},
      {"", 0, false},
      {"NHK", 0, false},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(CaptionCarriesNumber(c.Caption, c.Number), c.Carries) << c.Caption << " " << c.Number;
}

}  // namespace
}  // namespace velmora
