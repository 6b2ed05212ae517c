/*
 * Decides the language from the command line or the locale list, and installs the catalogue that
 * goes with it. ChooseLanguage changes nothing; InstallLanguage alone writes `current`, which
 * CurrentLanguage reads. The translator is found again by its object name, so no pointer to it is
 * kept.
 */
#include "ui/text/language.h"

#include <QCoreApplication>
#include <QTranslator>

namespace velmora {

namespace {

std::optional<Language> LanguageNamed(const QString& name) {
  if (name == u"ja")
    return Language::kJapanese;
  if (name == u"en")
    return Language::kEnglish;
  return std::nullopt;
}

}  // namespace

// The first switch found decides, good or bad: "--language ja --language en" gives Japanese.
LanguageSwitch LanguageFromArguments(const QStringList& arguments) {
  static const QString kSwitch = QStringLiteral("--language");
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    QString value;
    if (arguments[i] == kSwitch) {
      if (i + 1 >= arguments.size())
        return {std::nullopt, QStringLiteral("--language needs ja or en")};
      value = arguments[i + 1];
    } else if (arguments[i].startsWith(kSwitch + u'=')) {
      // The 1 skips the equals sign. "--language=" leaves an empty value, which ends in the error
      // below.
      value = arguments[i].mid(kSwitch.size() + 1);
    } else {
      continue;
    }
    if (const auto language = LanguageNamed(value))
      return {language, {}};
    return {std::nullopt, QStringLiteral("--language takes ja or en, not \"%1\"").arg(value)};
  }
  return {};
}

Language LanguageFromLocale(const QStringList& uiLanguages) {
  if (uiLanguages.isEmpty())
    return Language::kEnglish;
  const QString first = uiLanguages.front();
  const bool japanese = first.compare(u"ja", Qt::CaseInsensitive) == 0 ||
                        first.startsWith(u"ja-", Qt::CaseInsensitive) ||
                        first.startsWith(u"ja_", Qt::CaseInsensitive);
  return japanese ? Language::kJapanese : Language::kEnglish;
}

Language ChooseLanguage(const QStringList& arguments, const QStringList& uiLanguages) {
  // Only the choice is looked at: after a bad value the locale decides, and the error text is lost
  // unless the caller asks LanguageFromArguments itself.
  if (const auto chosen = LanguageFromArguments(arguments).Chosen)
    return *chosen;
  return LanguageFromLocale(uiLanguages);
}

namespace {
// Set once at start, before any window exists, as the catalogue itself is.
Language current = Language::kJapanese;
constexpr char kCatalogueName[] = "velmoraCatalogue";
}  // namespace

bool InstallLanguage(QCoreApplication& application, Language language) {
  for (QTranslator* installed : application.findChildren<QTranslator*>(kCatalogueName)) {
    QCoreApplication::removeTranslator(installed);
    delete installed;
  }
  // Set before loading, so that a failed load leaves `current` in step with the untranslated
  // texts.
  current = Language::kJapanese;
  if (language == Language::kJapanese)
    return true;
  auto* translator = new QTranslator(&application);
  translator->setObjectName(kCatalogueName);
  if (!translator->load(QStringLiteral(":/translations/velmora_en.qm")) ||
      !QCoreApplication::installTranslator(translator)) {
    delete translator;
    return false;
  }
  current = Language::kEnglish;
  return true;
}

Language CurrentLanguage() {
  return current;
}

}  // namespace velmora
