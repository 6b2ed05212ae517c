/*
 * Checks how the interface language is chosen and installed. ChooseLanguage weighs the command
 * line against the locale's list, and LanguageFromArguments reads the switch alone and reports a
 * bad one. InstallLanguage then puts the English catalogue into the application or takes it out
 * again. The installed language belongs to the whole application, so cleanup sets Japanese after
 * each test; texts are read from windows built after the switch.
 */
#include <QCheckBox>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

#include "ui/demo/demo_guide.h"
#include "ui/main_window/top_panel.h"
#include "ui/text/language.h"
#include "ui/windows/log_window.h"

// Lets a test table hold a Language in a column. It has to stand outside the namespace and before
// the first use of the type there.
Q_DECLARE_METATYPE(velmora::Language)

namespace velmora {

class LanguageTest : public QObject {
  Q_OBJECT

 private slots:
  // Each test starts in Japanese, as the program does without a catalogue.
  void cleanup() { InstallLanguage(*qApp, Language::kJapanese); }

  // uiLanguages as Qt gives them: LANGUAGE first, then LC_ALL, LC_MESSAGES and LANG.
  void SwitchFirstThenTheLocale_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("uiLanguages");
    QTest::addColumn<Language>("chosen");
    const QStringList none;
    const QStringList japan{"ja-JP", "ja-Jpan-JP", "ja"};
    QTest::addRow("Japanese locale") << none << japan << Language::kJapanese;
    QTest::addRow("LANGUAGE=ja") << none << QStringList{"ja", "ja-Jpan-JP"} << Language::kJapanese;
    QTest::addRow("C locale") << none << QStringList{"C"} << Language::kEnglish;
    QTest::addRow("German locale") << none << QStringList{"de-DE", "de"} << Language::kEnglish;
    // The list is in order of preference, so a Japanese entry further down does not win over
    // English.
    QTest::addRow("English before Japanese")
        << none << QStringList{"en", "ja-JP"} << Language::kEnglish;
    // English is the fallback for every locale without Japanese, even for an empty list.
    QTest::addRow("nothing known") << none << QStringList{} << Language::kEnglish;
    // The language code itself has to match; sharing the first letter with "ja" is not enough.
    QTest::addRow("Javanese is not Japanese") << none << QStringList{"jv-ID"} << Language::kEnglish;
    QTest::addRow("--language en under Japanese")
        << QStringList{"--language", "en"} << japan << Language::kEnglish;
    // The value may also follow an equals sign, and the unrelated "-min" before it is passed over.
    QTest::addRow("--language=ja under C")
        << QStringList{"-min", "--language=ja"} << QStringList{"C"} << Language::kJapanese;
  }
  void SwitchFirstThenTheLocale() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, uiLanguages);
    QFETCH(Language, chosen);
    QCOMPARE(ChooseLanguage(arguments, uiLanguages), chosen);
  }

  void AnUnknownOrMissingLanguageIsRefused_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addRow("French") << QStringList{"--language", "fr"};
    // An empty value is an error, not the same as leaving the switch out.
    QTest::addRow("empty") << QStringList{"--language="};
    QTest::addRow("no value") << QStringList{"--language"};
    // The values are compared with their case, so "EN" is not taken for "en".
    QTest::addRow("capitals") << QStringList{"--language", "EN"};
  }
  void AnUnknownOrMissingLanguageIsRefused() {
    QFETCH(QStringList, arguments);
    const LanguageSwitch given = LanguageFromArguments(arguments);
    // Nothing is chosen and Error says why, so a caller can tell a bad switch from one that was
    // not given.
    QVERIFY(!given.Chosen);
    QVERIFY(!given.Error.isEmpty());
  }

  void JapaneseTakesTheCatalogueBack() {
    // English goes in first so that there is a catalogue to take back.
    QVERIFY(InstallLanguage(*qApp, Language::kEnglish));
    QCOMPARE(CurrentLanguage(), Language::kEnglish);
    QVERIFY(InstallLanguage(*qApp, Language::kJapanese));
    QCOMPARE(CurrentLanguage(), Language::kJapanese);
    // Going back must also delete the translator, not just stop using it; otherwise each switch
    // would leave one more child on the application.
    QVERIFY(qApp->findChildren<QTranslator*>().isEmpty());
    LogWindow log;
    QCOMPARE(log.windowTitle(), QStringLiteral("ログウィンドウ"));
    QCOMPARE(log.CheckBox1()->text(), QStringLiteral("ログ有効"));
  }

  // The catalogue is built into the program: windows made after it is installed are English.
  void EnglishCatalogueTranslatesTheWindows() {
    QVERIFY(InstallLanguage(*qApp, Language::kEnglish));
    LogWindow log;
    QCOMPARE(log.windowTitle(), QStringLiteral("Log window"));
    QCOMPARE(log.CheckBox1()->text(), QStringLiteral("Enable log"));
    // The hint in the empty log quotes the check box by its label, so the two translations have to
    // agree.
    QVERIFY(log.Memo1()->placeholderText().contains(QStringLiteral("\"Enable log\"")));
    TopPanel panel;
    QCOMPARE(panel.ReceptionButton()->text(), QStringLiteral("Start reception"));
    QVERIFY(panel.ReceptionButton()->toolTip().startsWith(QStringLiteral("Reception is off")));
    // Only the title is read: the guide is not shown and nothing opens the address.
    DemoGuide guide(QStringLiteral("http://127.0.0.1:9/_sim/status"));
    QCOMPARE(guide.windowTitle(), QStringLiteral("Demonstration guide"));
  }
};

}  // namespace velmora

QTEST_MAIN(velmora::LanguageTest)
#include "language_test.moc"
