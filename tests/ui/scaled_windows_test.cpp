// The windows on a screen of 144 dpi (the user's font scaling at 150 %) where Qt does not
// scale by a device pixel ratio: every design size grows by half, as the fonts do, so that
// nothing is cut off.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "support/fakes/test_signals.h"
#include "ui/dialogs/remote_import_dialog.h"
#include "ui/windows/about_box.h"
#include "ui/windows/log_window.h"

namespace velmora {

class ScaledWindowsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    AboutBox probe;
    QCOMPARE(probe.logicalDpiY(), 144);  // set by the test's registration
  }

  void TheAboutBoxGrowsWithTheScreen() {
    AboutBox about;
    QCOMPARE(about.size(), QSize(480, 360));
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    // The version text and OK still fit on their row, whole.
    const QLabel* version = about.VersionLabel();
    QVERIFY(version->width() >= version->sizeHint().width());
    QVERIFY(about.rect().contains(version->geometry()));
    QVERIFY(about.rect().contains(about.OkButton()->geometry()));
    QVERIFY(about.OkButton()->geometry().bottom() > 300);
  }

  void TheLogWindowGrowsWithTheScreen() {
    LogWindow log;
    QCOMPARE(log.size(), QSize(798, 486));
    log.show();
    QVERIFY(QTest::qWaitForWindowExposed(&log));
    const QCheckBox* enable = log.CheckBox1();
    QCOMPARE(enable->parentWidget()->height(), 62);
    QVERIFY(enable->height() >= enable->sizeHint().height());
  }

  // The import's lines keep their texts whole: the window opens as large as they ask.
  void TheImportPreviewGrowsWithTheScreen() {
    ImportedRemote remote;
    ImportedButton button;
    button.Name = "KEY_CHANNELUP";
    button.Protocol = "NEC";
    button.Code = "scancode 0x0408";
    remote.Buttons = {button};
    BindProposal proposal;
    proposal.Why = {
        button.Name, "channel up",          "チャンネルアップ", BindRowFound::kByCommand,
        0,           "Channel up (Current)"};
    const std::vector<CommandPtr> records = {testing::Record("Channel up (Current)")};
    RemoteImportDialog dialog(RemoteImportChoices(remote, {proposal}, {*records[0]}, records),
                              QStringLiteral("remote.toml"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QList<QWidget*> lines = {dialog.LineBox(0), dialog.ButtonBox(0), dialog.WhyLabel(0)};
    for (QWidget* line : lines.first(2))
      QVERIFY2(line->width() >= line->sizeHint().width(), line->metaObject()->className());
    // Wrapped where the window is narrow, never cut off at the side.
    for (QWidget* line : lines)
      QCOMPARE(line->visibleRegion().boundingRect().width(), line->width());
  }
};

}  // namespace velmora

QTEST_MAIN(velmora::ScaledWindowsTest)
#include "scaled_windows_test.moc"
