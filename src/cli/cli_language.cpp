/*
 * Keeps the language chosen for the core's messages and applies it when one is printed. The two
 * lookup functions only work out a choice; SetCliLanguage stores it, and CoreMessageUtf8 reads it
 * on each call. The stored value has no lock, so it is to be set before other threads print.
 */
#include "cli/cli_language.h"

#include "common/core_messages.h"
#include "platform/locale/cp932_codec.h"

namespace velmora {

namespace {

// Differs from the fallback of CliLanguageFromLocale, which is English.
CliLanguage chosen = CliLanguage::kJapanese;

// "ja_JP.UTF-8", "ja-JP", "ja@euro" and "ja" all name Japanese.
bool NamesJapanese(std::string_view locale) {
  // "ja_JP.UTF-8" is cut at "_" to "ja"; without a separator the whole text is compared. The match
  // is exact, so "jam" and "JA" are not Japanese.
  const std::string_view language = locale.substr(0, locale.find_first_of("_.@-"));
  return language == "ja";
}

}  // namespace

std::optional<CliLanguage> CliLanguageNamed(std::string_view name) {
  if (name == "ja")
    return CliLanguage::kJapanese;
  if (name == "en")
    return CliLanguage::kEnglish;
  return std::nullopt;
}

CliLanguage CliLanguageFromLocale(const std::function<const char*(const char*)>& variable) {
  // An empty variable counts as unset, here and in the loop below.
  if (const char* list = variable("LANGUAGE"); list != nullptr && *list != '\0') {
    const std::string_view languages(list);
    // Only the first entry decides: "en:ja" gives English although Japanese is in the list.
    return NamesJapanese(languages.substr(0, languages.find(':'))) ? CliLanguage::kJapanese
                                                                   : CliLanguage::kEnglish;
  }
  // The first variable with a value settles it, whatever it names: LC_ALL=C with LANG=ja_JP.UTF-8
  // gives English.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const char* value = variable(name); value != nullptr && *value != '\0')
      return NamesJapanese(value) ? CliLanguage::kJapanese : CliLanguage::kEnglish;
  }
  return CliLanguage::kEnglish;
}

void SetCliLanguage(CliLanguage language) {
  chosen = language;
}

CliLanguage ChosenCliLanguage() {
  return chosen;
}

// EnglishCoreMessage is given the code page 932 text, so the translation has to come before the
// conversion to UTF-8.
std::string CoreMessageUtf8(std::string_view cp932) {
  return Cp932ToUtf8(chosen == CliLanguage::kEnglish ? EnglishCoreMessage(cp932)
                                                     : std::string(cp932));
}

}  // namespace velmora
