/*
 * Tests the log window: lines are taken in only while its check box is on, and reach the view in
 * batches. AppendLogLine queues a line, and either Flush or the event loop moves the queue into
 * the text. The tests call Flush where they need the result at once, and leave it out where the
 * delay itself is checked.
 */
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

#include "ui/windows/log_window.h"

namespace velmora {

namespace {

QStringList Lines(const LogWindow& log) {
  const QString text = log.Memo1()->toPlainText();
  // Splitting an empty text would give one empty line, so an empty view is returned as an empty
  // list.
  return text.isEmpty() ? QStringList() : text.split(u'\n');
}

}  // namespace

class LogWinTest : public QObject {
  Q_OBJECT

 private slots:
  void StartsUncheckedAndDropsLinesMeanwhile() {
    LogWindow log;
    QCOMPARE(log.windowTitle(), QStringLiteral("ログウィンドウ"));
    QCOMPARE(log.size(), QSize(532, 324));
    QCOMPARE(log.CheckBox1()->text(), QStringLiteral("ログ有効"));
    QVERIFY(!log.LoggingEnabled());
    QSignalSpy enabled(&log, &LogWindow::LoggingEnabledChanged);
    // Sent while logging is off, this line must be lost for good and not turn up after the box is
    // checked.
    log.AppendLogLine(QStringLiteral("dropped"));
    log.CheckBox1()->setChecked(true);
    QCOMPARE(enabled.size(), 1);
    QCOMPARE(enabled[0][0].toBool(), true);
    log.AppendLogLine(QStringLiteral("[2026/12/15 11:42:31] Open COM"));
    log.Flush();
    QCOMPARE(Lines(log), QStringList{QStringLiteral("[2026/12/15 11:42:31] Open COM")});
  }

  // Logging is off at every start: the empty view names the box that turns it on.
  void EmptyViewSaysHowToTurnLoggingOn() {
    LogWindow log;
    const QString off = log.Memo1()->placeholderText();
    QVERIFY(off.contains(QStringLiteral("「ログ有効」")));
    QVERIFY(off.contains(QStringLiteral("無効")));
    log.CheckBox1()->setChecked(true);
    QVERIFY(log.Memo1()->placeholderText().contains(QStringLiteral("有効です")));
    log.CheckBox1()->setChecked(false);
    QCOMPARE(log.Memo1()->placeholderText(), off);
  }

  void KeepsTheLastFiveHundredLines() {
    LogWindow log;
    log.CheckBox1()->setChecked(true);
    for (int i = 0; i < 300; ++i) {
      log.AppendLogLine(QStringLiteral("line %1").arg(i));
    }
    log.Flush();
    for (int i = 300; i < 600; ++i) {
      log.AppendLogLine(QStringLiteral("line %1").arg(i));
    }
    log.Flush();
    const QStringList lines = Lines(log);
    QCOMPARE(lines.size(), 500);
    QCOMPARE(lines.front(), QStringLiteral("line 100"));
    QCOMPARE(lines.back(), QStringLiteral("line 599"));
    QVERIFY(log.Memo1()->isReadOnly());
    QCOMPARE(log.Memo1()->lineWrapMode(), QPlainTextEdit::NoWrap);
  }

  void TakesABurstInTogether() {
    LogWindow log;
    log.CheckBox1()->setChecked(true);
    log.AppendLogLine(QStringLiteral("Receive Start"));
    log.AppendLogLine(QStringLiteral("Receive End"));
    QVERIFY(Lines(log).isEmpty());  // not laid out line by line
    // No Flush here: the retry runs the event loop until the window brings both lines in by
    // itself.
    QTRY_COMPARE(Lines(log),
                 (QStringList{QStringLiteral("Receive Start"), QStringLiteral("Receive End")}));
    // Lines taken in stay when logging is switched off; later ones are dropped.
    log.CheckBox1()->setChecked(false);
    log.AppendLogLine(QStringLiteral("Dummy Wait"));
    // Flushing first proves that the line was dropped and is not merely waiting.
    log.Flush();
    QCOMPARE(Lines(log).size(), 2);
  }
};

}  // namespace velmora

QTEST_MAIN(velmora::LogWinTest)
#include "log_window_test.moc"
