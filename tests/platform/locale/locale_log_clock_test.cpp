// The log line's date and time in the user's locale.
#include "platform/locale/locale_log_clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

namespace velmora {
namespace {

std::time_t LocalMoment(int year, int month, int day, int hour, int minute, int second) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  return std::mktime(&local);
}

TEST(LocaleLogClockTest, CLocaleWritesShortDateAndLongTime) {
  LocaleLogClock clock("C");
  const LocalTimestamp stamp = clock.At(LocalMoment(2024, 5, 1, 13, 5, 9));
  EXPECT_EQ(stamp.ShortDate, "05/01/24");
  EXPECT_EQ(stamp.LongTime, "13:05:09");
  EXPECT_FALSE(stamp.AtMidnight);
  EXPECT_EQ(clock.DecimalSeparator(), ".");
}

TEST(LocaleLogClockTest, KnowsTheFirstSecondAfterMidnight) {
  LocaleLogClock clock("C");
  EXPECT_TRUE(clock.At(LocalMoment(2024, 5, 2, 0, 0, 0)).AtMidnight);
  EXPECT_FALSE(clock.At(LocalMoment(2024, 5, 2, 0, 0, 1)).AtMidnight);
  EXPECT_FALSE(clock.At(LocalMoment(2024, 5, 1, 23, 59, 59)).AtMidnight);
}

TEST(LocaleLogClockTest, LocaleThatIsNotInstalledFallsBackToC) {
  LocaleLogClock clock("xx_NOWHERE.UTF-8");
  EXPECT_FALSE(clock.UsesRequestedLocale());
  EXPECT_EQ(clock.At(LocalMoment(2024, 12, 31, 8, 0, 0)).ShortDate, "12/31/24");
}

// A locale compiled into a folder of its own (the machine may have none installed), found
// through LOCPATH; skipped where the locale sources (Debian's locales) or localedef are missing.
class CompiledLocaleTest : public ::testing::Test {
 protected:
  ~CompiledLocaleTest() override {
    unsetenv("LOCPATH");
    if (!folder_.empty())
      std::filesystem::remove_all(folder_);
  }

  // Compiles `input` with `charmap` as `name`; false when that is not possible here.
  bool Compile(const std::string& input, const std::string& charmap, const std::string& name) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "velmora-locale-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
      return false;
    folder_ = pattern;
    const std::string command = "localedef -i " + input + " -f " + charmap + " '" + folder_ + "/" +
                                name + "' >/dev/null 2>&1";
    // localedef warns with exit code 1 and still writes the locale; without the locale
    // sources it fails and may still leave the locale's folder behind, empty.
    const int status = std::system(command.c_str());
    if (status == -1 || !std::filesystem::exists(folder_ + "/" + name + "/LC_TIME") ||
        !std::filesystem::exists(folder_ + "/" + name + "/LC_NUMERIC"))
      return false;
    setenv("LOCPATH", folder_.c_str(), 1);
    return true;
  }

 private:
  std::string folder_;
};

TEST_F(CompiledLocaleTest, JapaneseLocaleGivesCodePage932Text) {
  if (!Compile("ja_JP", "UTF-8", "ja_JP.UTF-8"))
    GTEST_SKIP() << "cannot compile ja_JP.UTF-8";
  LocaleLogClock clock("ja_JP.UTF-8");
  ASSERT_TRUE(clock.UsesRequestedLocale());
  // "%x" is "2024年05月01日" and "%X" "13時05分09秒"; in code page 932 年 is 0x94 0x4E,
  // 月 0x8C 0x8E, 日 0x93 0xFA, 時 0x8E 0x9E, 分 0x95 0xAA, 秒 0x95 0x62.
  const LocalTimestamp stamp = clock.At(LocalMoment(2024, 5, 1, 13, 5, 9));
  EXPECT_EQ(stamp.ShortDate,
            "2024\x94\x4e"
            "05\x8c\x8e"
            "01\x93\xfa");
  EXPECT_EQ(stamp.LongTime,
            "13\x8e\x9e"
            "05\x95\xaa"
            "09\x95\x62");
}

TEST_F(CompiledLocaleTest, GermanLocaleUsesADecimalComma) {
  if (!Compile("de_DE", "UTF-8", "de_DE.UTF-8"))
    GTEST_SKIP() << "cannot compile de_DE.UTF-8";
  LocaleLogClock clock("de_DE.UTF-8");
  ASSERT_TRUE(clock.UsesRequestedLocale());
  EXPECT_EQ(clock.DecimalSeparator(), ",");
  EXPECT_EQ(clock.At(LocalMoment(2024, 5, 1, 13, 5, 9)).ShortDate, "01.05.2024");
}

}  // namespace
}  // namespace velmora
