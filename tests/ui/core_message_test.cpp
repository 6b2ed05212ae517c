/*
 * Checks that CoreMessage turns the core's finished code page 932 texts into the installed
 * language. It is given only the finished text, so it has to recognise the template and find the
 * filled-in values by itself. English is installed once before the first test and the last test
 * switches to Japanese; Qt Test runs the slots in the order they are declared, so a test added
 * after that one would start in Japanese.
 */
#include <QCoreApplication>
#include <QTest>

#include <string>

#include "common/core_texts.h"
#include "receiver/receive_loop.h"
#include "ui/text/core_message.h"
#include "ui/text/language.h"
#include "ui/text/ui_text.h"

namespace velmora {

namespace {

// A core template filled in as the core fills it: each "%s" or "%d" in turn.
std::string Filled(std::string_view cp932, std::initializer_list<std::string> values) {
  std::string text(cp932);
  std::size_t from = 0;
  for (const std::string& value : values) {
    // A placeholder that is not found gives npos, the largest value, so min picks the nearer one
    // that exists. There must be a placeholder for each value: with none left, replace throws.
    const auto at = std::min(text.find("%s", from), text.find("%d", from));
    text.replace(at, 2, value);
    // The search goes on behind the value. Otherwise the "%s" in "/tmp/a%s.ini" would take
    // "Permission denied" in place of the template's second placeholder.
    from = at + value.size();
  }
  return text;
}

}  // namespace

class CoreMessageTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY(InstallLanguage(*qApp, Language::kEnglish)); }

  // What the core wrote, translated with what it filled in kept; captions stay as they are.
  void EnglishMessagesKeepWhatTheCoreFilledIn_data() {
    QTest::addColumn<QByteArray>("cp932");
    QTest::addColumn<QString>("english");
    const auto row = [](const char* name, const std::string& cp932, const char* english) {
      // The name is passed as an argument because addRow reads its first parameter as a printf
      // format.
      QTest::addRow("%s", name) << QByteArray::fromStdString(cp932) << QString::fromUtf8(english);
    };
    // Zero hits has a sentence of its own, while 12 goes through the template with a number.
    row("no hits", ReceiveLoop::FindResultText(0), "No command matched.");
    row("hits", ReceiveLoop::FindResultText(12), "Commands matched: 12");
    row("connection", std::string(kTextConnectionOk), "The connection works.");
    row("parse error", Filled(kTextHtmlParseFailed, {"<td> without a table"}),
        "Could not read the HTML: <td> without a table");
    // A file name that holds a placeholder of its own.
    row("two values", Filled(kTextCannotCreateFile, {"/tmp/a%s.ini", "Permission denied"}),
        "Cannot create the file \"/tmp/a%s.ini\". Permission denied");
    row("popup state", std::string(kTextMuteOff), "Mute off");
    row("a kind's name", std::string(kTextChannelSelect), "Channel select");
    row("a caption", std::string(kTextChannelUp), "チャンネル↑");
    // "%d" is not a number, so the bare template does not count as a filled-in message and stays
    // Japanese.
    row("the template itself", std::string(kTextHitCount), "%d 件ヒットしました");
    // A message is recognised only when it makes up the whole text; one leading "x" is enough to
    // leave it as it is.
    row("a text around a message", "x" + std::string(kTextConnectionOk), "x接続が確認できました。");
  }
  void EnglishMessagesKeepWhatTheCoreFilledIn() {
    QFETCH(QByteArray, cp932);
    QFETCH(QString, english);
    QCOMPARE(CoreMessage(cp932.toStdString()), english);
  }

  void JapaneseIsTheCoresOwnText() {
    QVERIFY(InstallLanguage(*qApp, Language::kJapanese));
    for (const std::string& text :
         {ReceiveLoop::FindResultText(12), std::string(kTextResetQuestion),
          Filled(kTextHtmlParseFailed, {"x"})}) {
      // In Japanese nothing is looked up: the result equals the plain conversion from code page
      // 932, filled-in values included.
      QCOMPARE(CoreMessage(text), FromCp932(text));
    }
  }
};

}  // namespace velmora

QTEST_MAIN(velmora::CoreMessageTest)
#include "core_message_test.moc"
