/*
 * Checks the layouts that tie the keys of the settings file to the fields of its records.
 * FindSetting takes a key without a section and gives a reference to one setting, through which
 * ParseValue fills the field of a Settings and ValueText reads it back as text. That lookup works
 * only while no two settings share a key in any letter case, which the first test makes sure of.
 */
#include "command_table/settings_fields.h"

#include <gtest/gtest.h>

#include <set>

#include "support/case_name.h"

namespace velmora {
namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF, and a plain char may be negative.
  for (char& c : lower)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

template <class Record>
void ExpectUniqueKeys(const SectionLayout<Record>& layout) {
  std::set<std::string> keys;
  for (const auto& field : layout.fields) {
    EXPECT_TRUE(keys.insert(Lower(field.key)).second) << field.key;
  }
}

TEST(SettingsFields, EveryKeyOfASectionIsUniqueInAnyLetterCase) {
  ExpectUniqueKeys(kAppDataLayout);
  ExpectUniqueKeys(kPopupLayout);
  ExpectUniqueKeys(kCommandLayout);
  // One set for the keys of all settings sections together: a key used in both @AppData and @Popup
  // would pass the checks above but leave FindSetting with two candidates.
  std::set<std::string> settings;
  for (const SettingRef& s : AllSettings())
    EXPECT_TRUE(settings.insert(Lower(s.Key())).second);
}

TEST(SettingsFields, FindsASettingByItsKeyInAnyLetterCase) {
  const auto found = FindSetting("matchTHRESHOLD");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->Key(), "MatchThreshold");
  EXPECT_EQ(found->section, "@AppData");
  EXPECT_EQ(found->Type(), FieldType::kReal);
  EXPECT_EQ(FindSetting("alphablend")->section, "@Popup");
  EXPECT_EQ(FindSetting("AccessPassword")->Type(), FieldType::kPassword);
  EXPECT_FALSE(FindSetting("Caption").has_value());  // a command key is no setting
  EXPECT_FALSE(FindSetting("MatchThreshold ").has_value());
  EXPECT_FALSE(FindSetting("").has_value());
}

struct ValueCase {
  std::string_view key;
  std::string_view text;
  bool readable;
  std::string_view stored;  // ValueText afterwards
};

class SettingValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(SettingValueTest, ParsesTheFileNotation) {
  const ValueCase& c = GetParam();
  Settings settings;
  const auto setting = FindSetting(c.key);
  ASSERT_TRUE(setting.has_value());
  EXPECT_EQ(setting->ParseValue(settings, c.text), c.readable) << c.key << "=" << c.text;
  EXPECT_EQ(setting->ValueText(settings), c.stored) << c.key << "=" << c.text;
}

// Every case starts from a default Settings, so an unreadable text shows the default as stored,
// such as 1 for COMPort=ten. A flag takes any number other than zero as true, so -7 is stored as
// 1. FontStyle 259 is 256 + 3 and keeps 3. Blanks around a font name stay, as ParseValue strips
// nothing, and the password is in the clear at this level.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingValueTest,
    ::testing::Values(ValueCase{"COMPort", "$A", true, "10"},
                      ValueCase{"COMPort", "ten", false, "1"},  // unchanged
                      ValueCase{"EnableReceive", "-7", true, "1"},
                      ValueCase{"TunerShare", "0", true, "0"},
                      ValueCase{"TunerShare", "yes", false, "1"},
                      ValueCase{"SafeMatchThreshold", "80.50", true, "80.5"},
                      ValueCase{"ViewBackgroundColor", "0xFF00000F", true, "-16777201"},
                      ValueCase{"FontStyle", "259", true, "3"},  // only the low 8 bits
                      ValueCase{"FontStyle", "-1", true, "255"},
                      ValueCase{"FontName", "  MS Gothic ", true, "  MS Gothic "},
                      ValueCase{"ControlAddress", "", true, ""},
                      ValueCase{"AccessPassword", "pw", true, "pw"}),
    [](const auto& testInfo) {
      return std::string(testInfo.param.key) + "_" + testing::Spelled(testInfo.param.text);
    });

}  // namespace
}  // namespace velmora
