/*
 * Checks LoadSettings and SaveSettings, which carry a Settings and a CommandTable from and to one
 * INI image. The fixture holds both objects; tests fill them or load an image, save, and compare
 * the text or the fields, often after a round trip that clears everything in between. Further
 * tests feed damaged, huge and foreign images. The last one builds random images and compares the
 * result with a simple model that goes through IniFile.
 */
#include "command_table/settings_file.h"

#include <gtest/gtest.h>

#include <random>

#include "command_table/command_category.h"
#include "command_table/ini_file.h"
#include "command_table/settings_fields.h"
#include "matching/md5.h"
#include "support/case_name.h"

namespace velmora {
namespace {

using namespace std::literals;

// The exact bytes of a save with nothing changed and no commands. A new field, a changed default
// or another field order has to be matched here. Other tests use this text as the prefix of a
// saved image and its size as the place where the command sections begin.
constexpr std::string_view kDefaultImage =
    "[@AppData]\r\n"
    "ControlAddress=http://127.0.0.1:8969/nobody/\r\n"
    "EnableReceive=0\r\n"
    "COMPort=1\r\n"
    "SerialDevice=\r\n"
    "ResetCommands=0\r\n"
    "ExclusiveMode=0\r\n"
    "TunerShare=1\r\n"
    "ShowPopup=1\r\n"
    "MatchLength=700\r\n"
    "MatchThreshold=0.993999963042977\r\n"
    "SafeMatch=1\r\n"
    "SafeMatchThreshold=83\r\n"
    "ResvThrough=200\r\n"
    "TopPanelBackground=\r\n"
    "TopPanelBackgroundColor=-16777201\r\n"
    "ViewBackground=\r\n"
    "ViewBackgroundColor=16777215\r\n"
    "Window_Width=-1\r\n"
    "Window_Height=-1\r\n"
    "Window_Top=-1\r\n"
    "Window_Left=-1\r\n"
    "BottomPanel_Height=-1\r\n"
    "AccessID=\r\n"
    "AccessPassword=\r\n"
    "\r\n"
    "[@Popup]\r\n"
    "FontName=Tahoma\r\n"
    "FontSize=11\r\n"
    "FontStyle=0\r\n"
    "FontColor=0\r\n"
    "AlphaBlendValue=204\r\n"
    "AlphaBlend=1\r\n"
    "\r\n";

// Every field of every layout as text, the password in the clear.
template <class Record>
std::vector<std::string> Texts(const Record& record, const SectionLayout<Record>& layout) {
  std::vector<std::string> texts;
  for (const auto& field : layout.fields)
    texts.push_back(FieldValueText(record, field));
  return texts;
}

// The fields of @AppData come first and those of @Popup after them, so the setting index in a
// failure message runs through both: 0 to 23 belong to App, and 24 is FontName.
std::vector<std::string> Texts(const Settings& s) {
  auto texts = Texts(s.App, kAppDataLayout);
  const auto popup = Texts(s.Popup, kPopupLayout);
  texts.insert(texts.end(), popup.begin(), popup.end());
  return texts;
}

std::vector<std::string> Texts(const TVelmoraCommands& c) {
  return Texts(c, kCommandLayout);
}

// A value of every field that differs from its default.
Settings NonDefaultSettings() {
  Settings s;
  s.App.ControlAddress = "http://recorder.local:8080/velmora/";
  s.App.EnableReceive = true;
  s.App.COMPort = 4;
  s.App.SerialDevice = "/dev/ttyUSB0";
  s.App.ResetCommands = true;
  s.App.ExclusiveMode = true;
  s.App.TunerShare = false;
  s.App.ShowPopup = false;
  s.App.MatchLength = 1920;
  // This and 79.25 below are sums of powers of two, so they pass through decimal text without
  // rounding.
  s.App.MatchThreshold = 0.875;
  s.App.SafeMatch = false;
  s.App.SafeMatchThreshold = 79.25;
  s.App.ResvThrough = 350;
  s.App.TopPanelBackground = "\x94\x77\x8c\x69.png";  // 背景.png
  s.App.TopPanelBackgroundColor = 0x00102030;
  s.App.ViewBackground = "/home/u/wall.jpg";
  // The cast turns the 32-bit pattern into a negative number: 4278190085 - 4294967296 = -16777211,
  // which is the form the file holds.
  s.App.ViewBackgroundColor = static_cast<std::int32_t>(0xFF000005U);
  s.App.Window_Width = 800;
  s.App.Window_Height = 600;
  s.App.Window_Top = 0;
  s.App.Window_Left = 12;
  s.App.BottomPanel_Height = 150;
  s.App.AccessID = "admin";
  // The two bytes in the middle are one double-byte character, so the scramble is tried on bytes
  // above 127 too. The escape ends at the w, which is no hexadecimal digit; a letter from a to f
  // there would be taken into it.
  s.App.AccessPassword = "p@ss\x83\x41word";
  s.Popup.FontName = "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e";  // ＭＳ ゴシック
  s.Popup.FontSize = 14;
  s.Popup.FontStyle = 5;
  s.Popup.FontColor = 0x000000FF;
  s.Popup.AlphaBlendValue = 128;
  s.Popup.AlphaBlend = false;
  return s;
}

// Gives the same block for the same seed on every run, because the standard fixes the sequence of
// mt19937. The cast keeps the low 8 bits of each number.
RemoteDataBlock RandomBlock(std::uint32_t seed) {
  std::mt19937 random(seed);
  RemoteDataBlock block;
  for (auto& byte : block)
    byte = static_cast<std::uint8_t>(random());
  return block;
}

CommandPtr Record(std::uint8_t category, std::string command, std::string caption = "",
                  std::int32_t subscription = 0, std::string beforeCommand = "") {
  auto record = std::make_shared<TVelmoraCommands>();
  record->Category = category;
  record->Command = std::move(command);
  record->Caption = std::move(caption);
  record->Subscription = subscription;
  record->BeforeCommand = std::move(beforeCommand);
  // Has to come after the fields are set, because the derived values are worked out from them. A
  // test that changes such a field later, like RemoteData, calls it again before it compares them.
  record->UpdateDerivedTexts();
  return record;
}

// GoogleTest builds a new fixture for each test, so every test starts with default settings and an
// empty table.
class SettingsFileTest : public ::testing::Test {
 protected:
  void Load(std::string_view image) {
    // Only the table is cleared here. The settings keep their values, so a test can fill them with
    // others first and see that LoadSettings itself puts the defaults back.
    table.Clear();
    LoadSettings(image, settings, table);
  }
  std::string Save() { return SaveSettings(settings, table); }
  // Saves, clears and loads the saved image again.
  std::string RoundTrip() {
    const std::string image = Save();
    // Without this reset a field that was never saved or never loaded would keep its old value,
    // and the test would still pass.
    settings = Settings{};
    Load(image);
    return image;
  }
  // The reference holds only while the table keeps the record. Take it again after Load or
  // RoundTrip, which clear the table and build new records.
  const TVelmoraCommands& Row(std::size_t row) { return *table.At(row); }

  Settings settings;
  CommandTable table;
};

TEST_F(SettingsFileTest, WritesTheDefaultsInTheOrderOfTheFile) {
  EXPECT_EQ(Save(), kDefaultImage);
}

TEST_F(SettingsFileTest, NoFileGivesEveryDefaultAndAnEmptyTable) {
  // Starts away from the defaults, so that they can only come from loading the empty image.
  settings = NonDefaultSettings();
  Load("");
  EXPECT_EQ(Texts(settings), Texts(Settings{}));
  EXPECT_EQ(table.Count(), 0U);
}

TEST_F(SettingsFileTest, EverySettingSurvivesASaveAndALoad) {
  const Settings original = NonDefaultSettings();
  const auto defaults = Texts(Settings{});
  const auto changed = Texts(original);
  for (std::size_t i = 0; i < defaults.size(); ++i) {
    // Guards the test itself: a field left at its default would look saved even if the file never
    // held it. A new field in a layout fails here until NonDefaultSettings sets it.
    ASSERT_NE(changed[i], defaults[i]) << "the test leaves setting " << i << " at its default";
  }
  settings = original;
  const std::string image = RoundTrip();
  EXPECT_EQ(Texts(settings), changed);
  EXPECT_EQ(settings.App.AccessPassword, original.App.AccessPassword);
  // The file must hold the scrambled form, while the loaded field above is in the clear again.
  EXPECT_NE(image.find("AccessPassword=" + ScramblePassword(original.App.AccessPassword) + "\r\n"),
            std::string::npos);
  EXPECT_EQ(image.find("p@ss"), std::string::npos) << "the password is stored in the clear";
  EXPECT_NE(image.find("ViewBackgroundColor=-16777211\r\n"), std::string::npos);
  EXPECT_NE(image.find("MatchThreshold=0.875\r\n"), std::string::npos);
}

TEST_F(SettingsFileTest, EveryRecordFieldSurvivesASaveAndALoad) {
  auto record = std::make_shared<TVelmoraCommands>();
  record->Category = 9;  // only a hand-edited file holds such a kind; it stays as it is
  record->Method = 200;
  record->Caption = "\x83\x60\x83\x85\x81\x5b\x83\x69 1";
  record->Memo = "memo";
  record->Command = "cnt?bt=3";
  record->Subscription = -1;
  record->BeforeCommandCaption = "T1";
  record->BeforeCommand = "cnt?d=2";
  record->HotKey = 0x12345;  // a value read from the file stays as read, even beyond 16 bits
  // Random bytes rather than a constant, so that a swapped, lost or repeated byte shows up in the
  // comparison.
  record->RemoteData = RandomBlock(7);
  record->UpdateDerivedTexts();
  const auto defaults = Texts(TVelmoraCommands{});
  const auto changed = Texts(*record);
  // The same guard as for the settings: each field of the command layout must differ from its
  // default, or the round trip would prove nothing about it.
  for (std::size_t i = 0; i < defaults.size(); ++i) {
    ASSERT_NE(changed[i], defaults[i]) << "the test leaves field " << i << " at its default";
  }
  table.Append(record);
  RoundTrip();
  ASSERT_EQ(table.Count(), 1U);
  EXPECT_EQ(Texts(Row(0)), changed);
  // The hash and the packed bits are not among the keys of the file, so loading has to work them
  // out again from RemoteData. They must equal those of the record that was saved.
  EXPECT_EQ(Row(0).RemoteDataHash, record->RemoteDataHashText());
  EXPECT_EQ(Row(0).PackedBits.words, record->PackedBits.words);
  EXPECT_EQ(Row(0).IdentityKey(), record->IdentityKey());
}

TEST_F(SettingsFileTest, WritesEachRecordUnderItsIdentityKeyInTableOrder) {
  table.Append(Record(ccControl, "cnt?bt=1", "A", 0, "cnt?d=2"));
  // The literal is split before the 1 because a hexadecimal escape takes every hexadecimal digit
  // that follows: \x93 and 1 in one literal would be read as a single escape.
  table.Append(Record(ccExecute, "",
                      "\x83\x52\x83\x7d\x83\x93\x83\x68\x83\x89\x83\x43\x83\x93"
                      "1"));
  const std::string image = Save();
  const std::string first = "[" + Row(0).IdentityKey() + "]\r\n";
  const std::string second = "[" + Row(1).IdentityKey() + "]\r\n";
  // For this kind the key is the digest of category, command, subscription and before-command
  // written one after the other: 1, cnt?bt=1, 0 and cnt?d=2. The caption A is not part of it.
  EXPECT_EQ(Row(0).IdentityKey(), MD5Digest("1cnt?bt=10cnt?d=2"));
  // A pattern has 240 bytes and each takes two digits, which makes 480.
  const std::string zeros(480, '0');
  // The settings are untouched, so the image starts with kDefaultImage, and what follows are the
  // two command sections in table order.
  EXPECT_EQ(image.substr(kDefaultImage.size()),
            first +
                "Category=1\r\nMethod=0\r\nCaption=A\r\nMemo=\r\nCommand=cnt?bt=1\r\n"
                "Subscription=0\r\nBeforeCommandCaption=\r\nBeforeCommand=cnt?d=2\r\n"
                "HotKey=0\r\nRemoteData=" +
                zeros + "\r\n\r\n" + second +
                "Category=6\r\nMethod=0\r\nCaption=" + Row(1).Caption +
                "\r\nMemo=\r\nCommand=\r\nSubscription=0\r\nBeforeCommandCaption=\r\n"
                "BeforeCommand=\r\nHotKey=0\r\nRemoteData=" +
                zeros + "\r\n\r\n");
}

TEST_F(SettingsFileTest, AFileWithoutAppDataLoadsItsCommandsWithTheDefaults) {
  settings = NonDefaultSettings();
  Load("[cmd1]\r\nCategory=4\r\nCommand=Command\r\n[cmd2]\r\nCategory=2\r\nCommand=1025\r\n");
  EXPECT_EQ(Texts(settings), Texts(Settings{}));
  ASSERT_EQ(table.Count(), 2U);
  EXPECT_EQ(Row(0).Command, "Command");
  EXPECT_EQ(Row(1).Command, "1025");
  const std::string image = Save();
  // With a start position of 0, rfind can match only at the beginning, so this tests for a prefix.
  EXPECT_EQ(image.rfind(kDefaultImage, 0), 0U) << "@AppData and @Popup come first";
  EXPECT_NE(image.find("[" + Row(0).IdentityKey() + "]"), std::string::npos);
}

TEST_F(SettingsFileTest, ReadsSectionsAndKeysInAnyLetterCase) {
  Load("[@appdata]\r\nmatchlength=12\r\n[@POPUP]\r\nFONTSIZE=20\r\n[x]\r\ncaption=c\r\n");
  EXPECT_EQ(settings.App.MatchLength, 12);
  EXPECT_EQ(settings.Popup.FontSize, 20);
  ASSERT_EQ(table.Count(), 1U);
  EXPECT_EQ(Row(0).Caption, "c");
}

// What has no field to go to cannot be written again: the comment, the line before the first
// section, unknown keys and the whole of @Other. The name [cmd] goes too, because the record is
// saved under its identity key and not under the name it was read from.
TEST_F(SettingsFileTest, DropsUnknownSectionsAndKeysOnTheNextSave) {
  Load(
      "; a comment\r\nPrelude=1\r\n[@AppData]\r\nUnknownSetting=1\r\n[@Other]\r\nx=1\r\n"
      "[cmd]\r\nCategory=1\r\nColour=red\r\n");
  ASSERT_EQ(table.Count(), 1U);
  const std::string image = Save();
  for (const std::string_view gone :
       {"comment", "Prelude", "UnknownSetting", "@Other", "Colour", "[cmd]"}) {
    EXPECT_EQ(image.find(gone), std::string::npos) << gone;
  }
}

TEST_F(SettingsFileTest, EveryOtherSectionIsACommandTheEmptyNameIncluded) {
  // The section [@] gives no record: any name that starts with @ is kept from the commands, even
  // when nothing follows the sign. The blanks inside [ x ] do not count.
  Load("[]\r\nCaption=a\r\n[@]\r\nCaption=b\r\n[ x ]\r\nCaption=c\r\n[y]\r\n");
  ASSERT_EQ(table.Count(), 3U);
  EXPECT_EQ(Row(0).Caption, "a");
  EXPECT_EQ(Row(1).Caption, "c");
  EXPECT_EQ(Texts(Row(2)), Texts(TVelmoraCommands{})) << "a section without keys";
  // Loading fills the derived fields even when the section has no RemoteData line. They then
  // describe a block of 240 zero bytes, whose packed form is 240 * 8 = 1920 bits long.
  EXPECT_EQ(Row(2).RemoteDataHash, EmptyDataHash);
  EXPECT_EQ(Row(2).PackedBits.words, PackedPattern::From(RemoteDataBlock{}).words);
  EXPECT_EQ(Row(2).PackedBits.length, 1920);
}

struct RemoteDataCase {
  std::string_view stored;
  std::size_t bytes;  // how many leading bytes of the pattern are decoded; the rest are zero
};

// Takes WithParamInterface and not TestWithParam, because the latter is itself a Test, and
// together with SettingsFileTest the class would have two Test bases.
class RemoteDataTest : public SettingsFileTest,
                       public ::testing::WithParamInterface<RemoteDataCase> {};

// The pattern behind the cases: bytes 0x01, 0x02, ... (byte i is i + 1, wrapping).
TEST_P(RemoteDataTest, DecodesTheLeadingHexadecimalPairs) {
  Load("[c]\r\nRemoteData=" + std::string(GetParam().stored) + "\r\n");
  ASSERT_EQ(table.Count(), 1U);
  RemoteDataBlock expected{};
  for (std::size_t i = 0; i < GetParam().bytes; ++i)
    expected[i] = static_cast<std::uint8_t>(i + 1);
  EXPECT_EQ(Row(0).RemoteData, expected);
  // The hash covers the whole block, including the zero bytes after the decoded part, and not just
  // the bytes given in the file.
  EXPECT_EQ(Row(0).RemoteDataHash, MD5Digest(expected.data(), expected.size()));
}

// Writes lower-case digits, so these cases also show that the reader takes them, while
// SaveSettings writes upper case. Pattern(3) is 010203; from the 256th byte on the values start
// again at 00.
std::string Pattern(std::size_t bytes) {
  std::string hex;
  for (std::size_t i = 0; i < bytes; ++i) {
    static constexpr char kDigits[] = "0123456789abcdef";
    const auto byte = static_cast<std::uint8_t>(i + 1);
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

// RemoteDataCase holds only a view, so these strings are objects that live for the whole run. A
// temporary passed to a case would be gone before the test reads it.
const std::string kPattern10 = Pattern(5);
const std::string kPattern240 = Pattern(240);
const std::string kPattern300 = Pattern(300);
// Seven good pairs, then G0, then twenty more good pairs: decoding ends at the bad pair and does
// not pick up again after it, so only 7 bytes are expected.
const std::string kPatternStop = Pattern(7) + "G0" + Pattern(20);
const std::string kPatternOdd = Pattern(3) + "0";

INSTANTIATE_TEST_SUITE_P(Cases, RemoteDataTest,
                         ::testing::Values(RemoteDataCase{kPattern10, 5},  // ten digits
                                           RemoteDataCase{kPattern240, 240},
                                           RemoteDataCase{kPattern300, 240},  // the first 240
                                           RemoteDataCase{kPatternStop, 7},
                                           RemoteDataCase{kPatternOdd, 3}, RemoteDataCase{"", 0},
                                           RemoteDataCase{"zz0102", 0}),
                         [](const auto& testInfo) {
                           // The pattern length and the byte count make up the test name, and
                           // GoogleTest needs the names to be unique, so a new case must not
                           // repeat both numbers of another.
                           return "Length" + testing::Spelled(testInfo.param.stored.size()) +
                                  "_Bytes" + testing::Spelled(testInfo.param.bytes);
                         });

TEST_F(SettingsFileTest, WritesAnUnlearnedRecordAs480Zeros) {
  table.Append(Record(ccTest, "Command"));
  EXPECT_NE(Save().find("\r\nRemoteData=" + std::string(480, '0') + "\r\n"), std::string::npos);
}

TEST_F(SettingsFileTest, WritesRemoteDataAsUpperCaseHex) {
  auto record = Record(ccTest, "Command");
  record->RemoteData[0] = 0xAB;
  record->RemoteData[239] = 0x0C;
  table.Append(record);
  // The first and the last byte are set: AB, 476 zeros for the 238 bytes between, and 0C make 480
  // digits. The leading zero of 0C must not be dropped.
  EXPECT_NE(Save().find("\r\nRemoteData=AB" + std::string(476, '0') + "0C\r\n"), std::string::npos);
}

struct ByteFieldCase {
  std::string_view stored;
  int category;
};

class ByteFieldTest : public SettingsFileTest,
                      public ::testing::WithParamInterface<ByteFieldCase> {};

// The number is read in full and then cut to 8 bits: 265 is 256 + 9 and leaves 9, -1 leaves 255
// and 256 leaves 0. A text that is no number gives the default 0.
TEST_P(ByteFieldTest, KeepsTheLowEightBitsOfCategoryAndMethod) {
  const std::string stored(GetParam().stored);
  Load("[c]\r\nCategory=" + stored + "\r\nMethod=" + stored + "\r\n");
  EXPECT_EQ(Row(0).Category, GetParam().category);
  EXPECT_EQ(Row(0).Method, GetParam().category);
}

INSTANTIATE_TEST_SUITE_P(Cases, ByteFieldTest,
                         ::testing::Values(ByteFieldCase{"7", 7}, ByteFieldCase{"9", 9},
                                           ByteFieldCase{"265", 9}, ByteFieldCase{"$109", 9},
                                           ByteFieldCase{"-1", 255}, ByteFieldCase{"256", 0},
                                           ByteFieldCase{"x", 0}, ByteFieldCase{"", 0}),
                         [](const auto& testInfo) {
                           return testing::Spelled(testInfo.param.stored);
                         });

TEST_F(SettingsFileTest, ACategoryOfNineSurvivesALoadAndASave) {
  Load("[c]\r\nCategory=9\r\nCommand=x\r\n");
  const std::string image = RoundTrip();
  EXPECT_NE(image.find("\r\nCategory=9\r\n"), std::string::npos);
  ASSERT_EQ(table.Count(), 1U);
  EXPECT_EQ(Row(0).Category, 9);
  EXPECT_EQ(Save(), image);
}

TEST_F(SettingsFileTest, TwoRecordsWithOneKeyWriteOneSectionWithTheLaterValues) {
  auto first = Record(ccControl, "cnt?bt=1", "first", 0, "cnt?d=1");
  first->Memo = "first memo";
  // The later record keeps its HotKey of 0. The section must therefore end up with 0 and not 1,
  // which shows that a value equal to the default is written over the earlier one as well.
  first->HotKey = 1;
  first->RemoteData = RandomBlock(1);
  first->UpdateDerivedTexts();
  auto later = Record(ccControl, "cnt?bt=1", "later", 0, "cnt?d=1");
  later->Memo = "later memo";
  later->RemoteData = RandomBlock(2);
  later->UpdateDerivedTexts();
  // Caption, memo, hot key and pattern differ, yet the keys are equal, since none of these counts
  // for the identity of this kind.
  ASSERT_EQ(first->IdentityKey(), later->IdentityKey());
  table.Append(first);
  table.Append(later);
  const std::string image = RoundTrip();
  EXPECT_EQ(image.find("first"), std::string::npos);
  ASSERT_EQ(table.Count(), 1U);
  EXPECT_EQ(Texts(Row(0)), Texts(*later));
}

// The blanks go when the saved line is read, not when it is written. The record then has a new
// key, and the next save files it under that one.
TEST_F(SettingsFileTest, ACaptionLosesItsEndBlanksAndItsRecordItsIdentityKey) {
  // Kind 6 is keyed by its caption.
  const auto record = Record(ccExecute, "", "  \x83\x52\x83\x7d\x83\x93\x83\x68 ");
  const std::string oldKey = record->IdentityKey();
  table.Append(record);
  RoundTrip();
  ASSERT_EQ(table.Count(), 1U);
  EXPECT_EQ(Row(0).Caption, "\x83\x52\x83\x7d\x83\x93\x83\x68");
  EXPECT_NE(Row(0).IdentityKey(), oldKey);
  EXPECT_NE(Save().find("[" + Row(0).IdentityKey() + "]"), std::string::npos);
}

TEST_F(SettingsFileTest, AnEmptyPasswordIsStoredEmptyAndReadBackEmpty) {
  settings.App.AccessPassword = "";
  EXPECT_NE(RoundTrip().find("\r\nAccessPassword=\r\n"), std::string::npos);
  EXPECT_EQ(settings.App.AccessPassword, "");
}

// A key that is present but empty counts as a value for a text field. The default would apply only
// if the line were missing.
TEST_F(SettingsFileTest, APresentEmptyTextIsEmptyAndNotTheDefault) {
  Load("[@AppData]\r\nControlAddress=\r\n[@Popup]\r\nFontName=\r\n");
  EXPECT_EQ(settings.App.ControlAddress, "");
  EXPECT_EQ(settings.Popup.FontName, "");
}

TEST_F(SettingsFileTest, ReadsHexadecimalNumbersAndSignedColours) {
  Load(
      "[@AppData]\r\nCOMPort=$3\r\nMatchLength=0x2BC\r\nEnableReceive=2\r\nSafeMatch=0\r\n"
      "TopPanelBackgroundColor=$FF00000F\r\nViewBackgroundColor=-16777211\r\n"
      "MatchThreshold=5e-1\r\n[@Popup]\r\nFontColor=0x0000FF\r\nAlphaBlendValue=$cc\r\n");
  EXPECT_EQ(settings.App.COMPort, 3);
  EXPECT_EQ(settings.App.MatchLength, 700);
  // Any number other than zero is true, so the 2 is accepted and not treated as out of range.
  EXPECT_TRUE(settings.App.EnableReceive);
  EXPECT_FALSE(settings.App.SafeMatch);
  EXPECT_EQ(settings.App.TopPanelBackgroundColor, static_cast<std::int32_t>(0xFF00000FU));
  EXPECT_EQ(settings.App.ViewBackgroundColor, static_cast<std::int32_t>(0xFF000005U));
  EXPECT_EQ(settings.App.MatchThreshold, 0.5);
  EXPECT_EQ(settings.Popup.FontColor, 255);
  EXPECT_EQ(settings.Popup.AlphaBlendValue, 204);
}

// Each line is bad in its own way: too large, a word, a decimal comma, an infinity, an empty
// number, 33 bits, an exponent in an integer or a lone prefix. The settings start away from their
// defaults, so an ignored line that left the old value in place would be noticed.
TEST_F(SettingsFileTest, UnreadableAndOutOfRangeValuesGiveTheirDefaults) {
  settings = NonDefaultSettings();
  Load(
      "[@AppData]\r\nCOMPort=99999999999\r\nMatchLength=seven\r\nMatchThreshold=0,9\r\n"
      "SafeMatchThreshold=inf\r\nEnableReceive=yes\r\nTunerShare=\r\nResvThrough=$1FFFFFFFF\r\n"
      "AccessPassword=!!not base64!!\r\nWindow_Width=1e3\r\n"
      "[@Popup]\r\nFontSize=\r\nAlphaBlend=true\r\n"
      "[c]\r\nSubscription=--1\r\nHotKey=0x\r\nRemoteData=GG\r\n");
  Settings defaults;
  EXPECT_EQ(Texts(settings), Texts(defaults));
  EXPECT_EQ(settings.App.AccessPassword, "");
  ASSERT_EQ(table.Count(), 1U);
  EXPECT_EQ(Texts(Row(0)), Texts(TVelmoraCommands{}));
}

TEST_F(SettingsFileTest, HostileInputLoadsWithDefaultsAndStaysStable) {
  std::mt19937 random(42);
  std::string image;
  // Random bytes but NUL, which would make it no settings file at all.
  for (int i = 0; i < 200'000; ++i)
    image += static_cast<char>(random() % 255 + 1);
  image += "\r\n[@AppData]\r\nMatchLength=" + std::string(100'000, '9') + "\r\nCOMPort=2\r\n";
  image += "[c]\r\nCaption=" + std::string(1'000'000, '\xff') +
           "\r\nRemoteData=" + std::string(100'000, 'A') + "\r\n";
  for (int i = 0; i < 100'000; ++i)
    image += "[@junk" + std::to_string(i) + "]\r\nk=v\r\n";
  // The thousand [dup] headers are one section, and of its Memo lines the first one counts.
  for (int i = 0; i < 1'000; ++i)
    image += "[dup]\r\nMemo=" + std::to_string(i) + "\r\n";
  Load(image);
  EXPECT_EQ(settings.App.MatchLength, 700);
  EXPECT_EQ(settings.App.COMPort, 2);
  const std::string saved = Save();
  Settings again;
  CommandTable againTable;
  // The raw image is not expected back, since loading drops what it cannot use. What must hold is
  // that the saved image, loaded into fresh objects and saved again, comes out byte for byte the
  // same.
  LoadSettings(saved, again, againTable);
  EXPECT_EQ(SaveSettings(again, againTable), saved);
}

TEST_F(SettingsFileTest, ALoadedFileSavesToAStableImage) {
  Load(
      "[@AppData]\r\nMatchThreshold=0.12345678901234567890\r\nAccessPassword=sHLtT5QW\r\n"
      "[a]\r\nCategory=6\r\nCaption= x \r\nMemo=m\r\n[b]\r\nCategory=6\r\nCaption=x\r\n");
  EXPECT_EQ(settings.App.AccessPassword, "secret");
  const std::string first = RoundTrip();
  // The threshold is cut to fifteen significant digits at the first save: 0.12345678901234567890
  // becomes 0.123456789012346. From then on the text no longer changes.
  EXPECT_NE(first.find("MatchThreshold=0.123456789012346\r\n"), std::string::npos);
  EXPECT_EQ(Save(), first);
  EXPECT_EQ(table.Count(), 1U) << "both records have one key once the caption is stripped";
}

TEST_F(SettingsFileTest, ARepeatedSectionContinuesTheFirstWhoseFirstLineOfAKeyCounts) {
  Load(
      "[@AppData]\r\nCOMPort=2\r\nCOMPort=3\r\n"
      "[a]\r\nCaption=x\r\ncaption=z\r\n"
      "[@APPDATA]\r\nCOMPort=4\r\nResvThrough=9\r\n"
      "[b]\r\nCaption=b\r\n"
      "[A]\r\nCaption=y\r\nMemo=m\r\nMatchLength=1\r\n");
  // The first COMPort line gives 2; the 3 after it and the 4 in the repeated section are ignored.
  // ResvThrough appears only in that repeated section and is still taken.
  EXPECT_EQ(settings.App.COMPort, 2);
  EXPECT_EQ(settings.App.ResvThrough, 9);
  EXPECT_EQ(settings.App.MatchLength, 700) << "a key of @AppData in a command section";
  ASSERT_EQ(table.Count(), 2U);
  // [A] continues [a] although [b] stands between them, so its Memo is added, its Caption y comes
  // too late, and [b] remains the second row.
  EXPECT_EQ(Row(0).Caption, "x");
  EXPECT_EQ(Row(0).Memo, "m");
  EXPECT_EQ(Row(1).Caption, "b");
}

struct ForeignImageCase {
  const char* name;
  std::string image;
  // True when LoadSettings must throw. An image that is empty or blank throughout is accepted as
  // having nothing to load, and so is one with a section, even an unnamed one. Other text without
  // a section, a lone comment included, is refused.
  bool refused;
};

class ForeignImageTest : public SettingsFileTest,
                         public ::testing::WithParamInterface<ForeignImageCase> {};

// Reading such an image as settings would give the defaults and an empty table, and the next
// save would overwrite what the file holds.
TEST_P(ForeignImageTest, IsRefusedAndChangesNothing) {
  // A value other than the default 1, so that both a reset to the defaults and a partial load
  // would show after the exception.
  settings.App.COMPort = 7;
  if (!GetParam().refused) {
    EXPECT_NO_THROW(LoadSettings(GetParam().image, settings, table));
    return;
  }
  EXPECT_THROW(LoadSettings(GetParam().image, settings, table), NotSettingsFileError);
  EXPECT_EQ(settings.App.COMPort, 7);
  EXPECT_EQ(table.Count(), 0U);
}

const ForeignImageCase kForeignImages[] = {
    {"Utf16LittleEndian", "\xFF\xFE[\0@\0", true},
    {"Utf16BigEndian", "\xFE\xFF\0[\0@", true},
    {"Utf32LittleEndian", std::string("\xFF\xFE\0\0", 4), true},
    {"Utf32BigEndian", std::string("\0\0\xFE\xFF", 4), true},
    {"NulInTheMiddle", std::string("[a]\r\nCaption=x\0y\r\n", 19), true},
    {"TextWithoutSections", "some notes\r\nkey=value\r\n", true},
    {"OnlyAComment", ";[a]\r\n", true},
    {"Empty", "", false},
    {"OnlyBlanks", " \t\r\n\r\n", false},
    {"Utf8ByteOrderMarkThenSections", "\xEF\xBB\xBF[@AppData]\r\n[a]\r\n", false},
    {"AnEmptySectionName", "[]\r\n", false},
};

INSTANTIATE_TEST_SUITE_P(Images, ForeignImageTest, ::testing::ValuesIn(kForeignImages),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The reading and writing of the format through IniFile, which holds the whole file: the one-pass
// reader and the piecewise writer must give the same image for any input.
template <class Record>
void ReadThroughIniFile(const IniFile& file, std::size_t section,
                        const SectionLayout<Record>& layout, Record& record) {
  for (const auto& field : layout.fields) {
    if (const auto value = file.Value(section, field.key)) {
      // The file holds the password scrambled, while the field functions work on clear text, so it
      // is converted here on the way in and in WriteThroughIniFile on the way out.
      ParseFieldValue(record, field,
                      field.type == FieldType::kPassword ? UnscramblePassword(*value) : *value);
    }
  }
}

template <class Record>
void WriteThroughIniFile(IniFile& file, std::size_t section, const SectionLayout<Record>& layout,
                         const Record& record) {
  for (const auto& field : layout.fields) {
    const std::string text = FieldValueText(record, field);
    file.Write(section, field.key,
               field.type == FieldType::kPassword ? ScramblePassword(text) : text);
  }
}

// The model that the last test compares with: it parses the whole image, fills the records field
// by field and writes them to a second IniFile. It does not refuse foreign images, so the caller
// has to leave those out.
std::string ThroughIniFile(std::string_view image) {
  const IniFile file = IniFile::Parse(image);
  Settings settings;
  ReadThroughIniFile(file, file.FindSection("@AppData"), kAppDataLayout, settings.App);
  ReadThroughIniFile(file, file.FindSection("@Popup"), kPopupLayout, settings.Popup);
  IniFile out;
  // Both settings sections are added before any command, so they come first in the image even when
  // the input has them last or not at all.
  WriteThroughIniFile(out, out.AddSection("@AppData"), kAppDataLayout, settings.App);
  WriteThroughIniFile(out, out.AddSection("@Popup"), kPopupLayout, settings.Popup);
  for (std::size_t section = 0; section < file.SectionCount(); ++section) {
    // Skips the two settings sections read above and every unknown section whose name starts with
    // @.
    if (file.SectionName(section).starts_with('@'))
      continue;
    TVelmoraCommands record;
    ReadThroughIniFile(file, section, kCommandLayout, record);
    // Records with the same identity key share one section, in which the values of the later
    // record replace the earlier ones, as SaveSettings has it.
    WriteThroughIniFile(out, out.AddSection(record.IdentityKey()), kCommandLayout, record);
  }
  return out.Image();
}

TEST_F(SettingsFileTest, GivesTheImageThatReadingAndWritingTheWholeFileGives) {
  // Lines drawn from the pieces the reader tells apart: section names in several letter cases,
  // repeated sections and keys, unknown keys, blanks, comments, line breaks of every kind.
  const std::string names[] = {"@AppData", "@appdata", "@Popup", "@Other",  "a",
                               "A",        "b",        "",       "\x83\x41"};
  const std::string keys[] = {
      "COMPort",      "comport",    "Caption",        "CAPTION",  "Memo",   "Category", "Command",
      "Subscription", "RemoteData", "AccessPassword", "FontName", "HotKey", "Unknown",  ""};
  const std::string values[] = {"1", "$FF", "x", " padded ", "", "0A0B", "sHLtT5QW", "=", "-3"};
  // The last entry is a CR followed by CR LF, which adds an empty line.
  const std::string breaks[] = {"\r\n", "\n", "\r", "\r\r\n"};
  // The seed is fixed, so a failure comes back when the same build runs again.
  std::mt19937 random(3);
  auto pick = [&](const auto& options) { return options[random() % std::size(options)]; };
  for (int round = 0; round < 300; ++round) {
    std::string image;
    // The number of lines, 0 to 39, is drawn once in the initializer and not on each pass. With no
    // lines the image is empty, which loads as defaults.
    for (int line = 0, lines = static_cast<int>(random() % 40); line < lines; ++line) {
      // Headers, comments and blank lines take one case in six each, and the remaining half are
      // key lines, so sections tend to get several keys and some of them repeat.
      switch (random() % 6) {
        case 0:
          image += "[" + pick(names) + "]";
          break;
        case 1:
          image += ";" + pick(keys) + "=" + pick(values);
          break;
        case 2:
          image += "  ";
          break;
        default:
          image += pick(keys) + "=" + pick(values);
          break;
      }
      image += pick(breaks);
    }
    Settings loaded;
    CommandTable loadedTable;
    try {
      LoadSettings(image, loaded, loadedTable);
    } catch (const NotSettingsFileError&) {
      // LoadSettings refuses such an image while the model would return the defaults, so there is
      // nothing to compare.
      continue;  // no section among the lines
    }
    // Stops at the first difference and prints the image that caused it, which can be turned into
    // a case of its own.
    ASSERT_EQ(SaveSettings(loaded, loadedTable), ThroughIniFile(image)) << image;
  }
}

}  // namespace
}  // namespace velmora
