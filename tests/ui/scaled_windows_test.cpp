// The windows on a screen of 144 dpi (the user's font scaling at 150 %) where Qt does not
// scale by a device pixel ratio: every design size grows by half, as the fonts do, so that
// nothing is cut off.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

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
};

}  // namespace velmora

QTEST_MAIN(velmora::ScaledWindowsTest)
#include "scaled_windows_test.moc"
