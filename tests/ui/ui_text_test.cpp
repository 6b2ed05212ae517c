/*
 * Checks that conversion to code page 932 is reversible for text the page holds, and gives no
 * value at all as soon as one character has no place in it.
 */
#include <QTest>

#include "ui/text/ui_text.h"

namespace velmora {

class UiTextTest : public QObject {
  Q_OBJECT

 private slots:
  void RoundTrips_data() {
    QTest::addColumn<QString>("text");
    QTest::addRow("ascii") << QStringLiteral("Open COM");
    QTest::addRow("kana and kanji") << QStringLiteral("チャンネル↑ 選局");
    QTest::addRow("half-width kana") << QStringLiteral("ｱｲｳ");
    QTest::addRow("empty") << QString();
  }
  void RoundTrips() {
    QFETCH(QString, text);
    const auto bytes = ToCp932(text);
    QVERIFY(bytes.has_value());
    QCOMPARE(FromCp932(*bytes), text);
  }

  // Compared as bytes because 81 60 decodes to U+FF5E, so this text would not come back from a
  // round trip unchanged.
  void TakesWaveDashAsFullwidthTilde() {
    const auto bytes = ToCp932(QStringLiteral("1\u301C2"));
    QVERIFY(bytes.has_value());
    // The literal is split because a hex escape takes in each hex digit after it, so \x602 would
    // be one escape.
    QCOMPARE(*bytes, std::string("1\x81\x60"
                                 "2"));
  }

  void RefusesWhatCodePage932CannotHold() {
    QVERIFY(!ToCp932(QStringLiteral("emoji \U0001F600")).has_value());
    QVERIFY(!ToCp932(QStringLiteral("caf\u00E9")).has_value());
  }
};

}  // namespace velmora

QTEST_GUILESS_MAIN(velmora::UiTextTest)
#include "ui_text_test.moc"
