/*
 * Checks which language the command line program picks from the locale variables. Each case holds
 * a small made-up environment and the language expected from it; the test hands
 * CliLanguageFromLocale a lookup function over that map, so the real environment of the test
 * process plays no part and cases cannot disturb each other.
 */
#include "cli/cli_language.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace velmora {
namespace {

struct LocaleCase {
  const char* name;
  std::map<std::string, std::string> environment;
  CliLanguage chosen;
};

class CliLanguageFromLocaleTest : public ::testing::TestWithParam<LocaleCase> {};

// As Qt reads it for the desktop program: LANGUAGE first, then LC_ALL, LC_MESSAGES, LANG.
TEST_P(CliLanguageFromLocaleTest, ChoosesAsTheDesktopProgramDoes) {
  const auto& environment = GetParam().environment;
  // An unset variable gives nullptr while one set to nothing gives a pointer to an empty string;
  // EmptyLanguageList needs that difference. The pointer refers to text in the case's map, which
  // outlives the call.
  const auto variable = [&](const char* name) -> const char* {
    const auto found = environment.find(name);
    return found == environment.end() ? nullptr : found->second.c_str();
  };
  EXPECT_EQ(CliLanguageFromLocale(variable), GetParam().chosen);
}

// LANGUAGE "en:ja" gives English although LANG is Japanese: the first entry of the list decides.
// An empty LANGUAGE is passed over.
INSTANTIATE_TEST_SUITE_P(
    Locales, CliLanguageFromLocaleTest,
    ::testing::Values(
        LocaleCase{"Nothing", {}, CliLanguage::kEnglish},
        LocaleCase{"JapaneseLang", {{"LANG", "ja_JP.UTF-8"}}, CliLanguage::kJapanese},
        LocaleCase{"GermanLang", {{"LANG", "de_DE.UTF-8"}}, CliLanguage::kEnglish},
        LocaleCase{"CLang", {{"LANG", "C.UTF-8"}}, CliLanguage::kEnglish},
        LocaleCase{"LanguageListEvenUnderC",
                   {{"LANGUAGE", "ja:en"}, {"LANG", "C.UTF-8"}},
                   CliLanguage::kJapanese},
        LocaleCase{"LanguageListFirstEntry",
                   {{"LANGUAGE", "en:ja"}, {"LANG", "ja_JP.UTF-8"}},
                   CliLanguage::kEnglish},
        LocaleCase{"EmptyLanguageList",
                   {{"LANGUAGE", ""}, {"LANG", "ja_JP.UTF-8"}},
                   CliLanguage::kJapanese},
        LocaleCase{"LcAllBeforeLang",
                   {{"LC_ALL", "en_US.UTF-8"}, {"LANG", "ja_JP.UTF-8"}},
                   CliLanguage::kEnglish},
        LocaleCase{"LcMessagesBeforeLang",
                   {{"LC_MESSAGES", "ja_JP.eucJP"}, {"LANG", "en_GB.UTF-8"}},
                   CliLanguage::kJapanese},
        LocaleCase{"JavaneseIsNotJapanese", {{"LANG", "jv_ID.UTF-8"}}, CliLanguage::kEnglish},
        LocaleCase{"Modifier", {{"LANG", "ja@latin"}}, CliLanguage::kJapanese}),
    [](const ::testing::TestParamInfo<LocaleCase>& param) { return param.param.name; });

}  // namespace
}  // namespace velmora
