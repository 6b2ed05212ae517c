#pragma once

#include <QStringList>

#include <optional>

class QCoreApplication;

namespace velmora {

// The program's texts are written in Japanese and stay exactly so for its Japanese users;
// every other user reads the English catalogue.
enum class Language { kJapanese, kEnglish };

// "--language ja|en" (or "--language=…") among the arguments; nothing when absent. A value
// that is neither gives an error text for the caller to show.
struct LanguageSwitch {
  std::optional<Language> Chosen;
  QString Error;
};
LanguageSwitch LanguageFromArguments(const QStringList& arguments);

// Japanese when the first language the user prefers is Japanese ("ja", "ja-JP", …), as Qt
// reads LANGUAGE, LC_ALL, LC_MESSAGES and LANG; English otherwise.
Language LanguageFromLocale(const QStringList& uiLanguages);

// The switch when given, otherwise the locale's choice.
Language ChooseLanguage(const QStringList& arguments, const QStringList& uiLanguages);

// Loads the English catalogue (built into the program) for kEnglish; for kJapanese it takes
// back a catalogue loaded before, so the texts are the sources' own. Windows made afterwards
// speak the language. False when the catalogue could not be loaded.
bool InstallLanguage(QCoreApplication& application, Language language);

// The language last installed; Japanese until one is.
Language CurrentLanguage();

}  // namespace velmora
