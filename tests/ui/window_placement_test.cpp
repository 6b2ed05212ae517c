/*
 * Checks how a saved window geometry is brought back onto the screens that exist now. The first
 * test feeds plain numbers and a made-up list of screens to the fitting function, so it needs no
 * real window. The second drives a real widget through restoring, moving and storing, and compares
 * with the area its own screen reports. In both, a size is cut to the screen first and the
 * position is then moved until the whole frame lies inside.
 */
#include "ui/look/window_placement.h"

#include <QTest>

#include <climits>

namespace velmora {

namespace {

// A primary screen of 1280 x 1024 with a panel at its bottom, and a second one of
// 1920 x 1080 to its right, a little lower.
const QList<QRect> kTwoScreens = {QRect(0, 0, 1280, 994), QRect(1280, 100, 1920, 1080)};
// Index into the list of screens, not a screen number of the platform. It stays valid when a row
// uses just the first screen.
constexpr int kPrimary = 0;

}  // namespace

class WindowPlacementTest : public QObject {
  Q_OBJECT

 private slots:
  // Columns are 64 bits wide so that rows can hold values at and around the limits of int. When
  // placed is false, left and top carry no meaning and are given as 0.
  void StoredGeometryIsFittedWithinTheScreens_data() {
    QTest::addColumn<qint64>("left");
    QTest::addColumn<qint64>("top");
    QTest::addColumn<qint64>("width");
    QTest::addColumn<qint64>("height");
    QTest::addColumn<bool>("placed");
    QTest::addColumn<int>("screens");
    QTest::addColumn<QRect>("expected");
    QTest::addRow("within the primary screen")
        << qint64(100) << qint64(50) << qint64(660) << qint64(590) << true << 2
        << QRect(100, 50, 660, 590);
    QTest::addRow("within the second screen")
        << qint64(1500) << qint64(300) << qint64(660) << qint64(590) << true << 2
        << QRect(1500, 300, 660, 590);
    // Centred in the area without the panel: (1280 - 660) / 2 = 310 and (994 - 590) / 2 = 202.
    QTest::addRow("no position: centred on the primary screen")
        << qint64(0) << qint64(0) << qint64(660) << qint64(590) << false << 2
        << QRect(310, 202, 660, 590);
    QTest::addRow("largest size there is, one screen")
        << qint64(100) << qint64(50) << qint64(INT_MAX) << qint64(INT_MAX) << true << 1
        << QRect(0, 0, 1280, 994);
    // From (100, 50) the frame covers 1180 x 944 of the primary screen but all 1920 x 1080 of the
    // second, so the second wins although the corner lies on the primary.
    QTest::addRow("largest size there is: the screen it covers most")
        << qint64(100) << qint64(50) << qint64(INT_MAX) << qint64(INT_MAX) << true << 2
        << QRect(1280, 100, 1920, 1080);
    QTest::addRow("100000 x 100000, no position")
        << qint64(0) << qint64(0) << qint64(100000) << qint64(100000) << false << 2
        << QRect(0, 0, 1280, 994);
    QTest::addRow("6000 x 6000 on a screen of 1280 x 1024")
        << qint64(10) << qint64(10) << qint64(6000) << qint64(6000) << true << 1
        << QRect(0, 0, 1280, 994);
    // The bottom edge would be at 800 + 590 = 1390, so the top moves up to 994 - 590 = 404 and the
    // size is kept.
    QTest::addRow("sticking out at the bottom: moved in")
        << qint64(100) << qint64(800) << qint64(660) << qint64(590) << true << 2
        << QRect(100, 404, 660, 590);
    QTest::addRow("sticking out at the right, the only screen: moved in")
        << qint64(1000) << qint64(100) << qint64(660) << qint64(590) << true << 1
        << QRect(620, 100, 660, 590);
    // The frame spans 1100 to 1760 across: 180 pixels on the primary and 480 on the second, so its
    // left edge moves to 1280.
    QTest::addRow("mostly on the second screen: kept there")
        << qint64(1100) << qint64(200) << qint64(660) << qint64(590) << true << 2
        << QRect(1280, 200, 660, 590);
    QTest::addRow("larger than the second screen it lands on")
        << qint64(1400) << qint64(150) << qint64(2500) << qint64(1500) << true << 2
        << QRect(1280, 100, 1920, 1080);
    // It ends at -700 + 590 = -110, above both screens. With no overlap to choose a screen by, the
    // saved position is dropped.
    QTest::addRow("above the second screen, off every screen: centred on the primary")
        << qint64(2000) << qint64(-700) << qint64(660) << qint64(590) << true << 2
        << QRect(310, 202, 660, 590);
    QTest::addRow("far off, as a saved -8388096 was")
        << qint64(-8388096) << qint64(-8388096) << qint64(660) << qint64(590) << true << 2
        << QRect(310, 202, 660, 590);
    // Left plus width is about twice INT_MAX here, which 32-bit arithmetic could not hold. The
    // frame touches no screen, so it goes to the primary, cut to its size.
    QTest::addRow("position at the end of the integers")
        << qint64(INT_MAX) << qint64(INT_MAX) << qint64(INT_MAX) << qint64(INT_MAX) << true << 2
        << QRect(0, 0, 1280, 994);
  }
  void StoredGeometryIsFittedWithinTheScreens() {
    QFETCH(qint64, left);
    QFETCH(qint64, top);
    QFETCH(qint64, width);
    QFETCH(qint64, height);
    QFETCH(bool, placed);
    QFETCH(int, screens);
    QFETCH(QRect, expected);
    // mid(0, 1) leaves the primary screen alone, mid(0, 2) passes both.
    QCOMPARE(FitFrameToScreens({left, top, width, height}, placed, kTwoScreens.mid(0, screens),
                               kPrimary),
             expected);
  }

  void AWindowIsRestoredAndStoredWithinItsScreen() {
    // The offscreen platform's one screen.
    QWidget window;
    const QRect area = window.screen()->availableGeometry();
    RestoreWindowGeometry(&window, QSize(INT_MAX, INT_MAX), QPoint(INT_MAX, 5));
    QCOMPARE(window.frameGeometry(), area);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The window still fills the area, so from here nearly all of it sticks out at the right and
    // bottom. The stored values must describe it moved back in, not where it is now.
    window.move(area.right() - 10, area.bottom() - 10);
    // What the settings keep is the client area's size and the frame's position.
    const QSize frame = window.frameGeometry().size() - window.size();
    const StoredGeometry stored = GeometryToStore(&window);
    QCOMPARE(QRect(stored.Left, stored.Top, stored.Width + frame.width(),
                   stored.Height + frame.height()),
             area);

    // Without a position the frame is centred, while the size given is that of the client area.
    RestoreWindowGeometry(&window, QSize(200, 100), std::nullopt);
    QCOMPARE(window.size(), QSize(200, 100));
    QCOMPARE(window.frameGeometry().center(), area.center());
  }
};

}  // namespace velmora

QTEST_MAIN(velmora::WindowPlacementTest)
#include "window_placement_test.moc"
