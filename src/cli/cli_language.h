#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// The language of the core's messages that velmora-remote-cli prints (find results, the
// connection test, the popup's texts, errors of the core, bind's reasons). Its own texts are
// English in both.
enum class CliLanguage { kJapanese, kEnglish };

// "ja" or "en" as the value of --language; nothing for any other.
std::optional<CliLanguage> CliLanguageNamed(std::string_view name);

// The locale's choice, read as the desktop program's Qt reads it: the first entry of LANGUAGE
// when set, otherwise the first of LC_ALL, LC_MESSAGES and LANG that is set; Japanese when
// its language is "ja", English for any other and for none. `variable` gives an environment
// variable's value or nullptr.
CliLanguage CliLanguageFromLocale(const std::function<const char*(const char*)>& variable);

// Chosen once at start, before anything is printed; Japanese until then.
void SetCliLanguage(CliLanguage language);
CliLanguage ChosenCliLanguage();

// A message of the core (code page 932) in the chosen language, as UTF-8 for the terminal.
std::string CoreMessageUtf8(std::string_view cp932);

}  // namespace velmora
