// An animation's ticks follow whether its window can be seen on a real X server: covered by
// another window, or unmapped as a window manager does when the user moves to another
// workspace, it costs no wake-ups.
#include <QApplication>
#include <QTest>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <optional>

#include "platform/x11/xvfb_server.h"
#include "ui/widgets/animation_box.h"

namespace velmora {

namespace {

AnimationClip QuickClip() {
  return {QStringLiteral("Quick"), QSize(40, 20), 3, 20, [](QPainter&, const QRectF&, int) {}};
}

xcb_connection_t* Connection() {
  return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

}  // namespace

class WindowExposureX11Test : public QObject {
  Q_OBJECT

 private slots:
  void AnimationStopsWhileItsWindowIsCoveredOrUnmapped() {
    QWidget window;
    window.setGeometry(100, 100, 200, 100);
    auto* box = new AnimationBox(QuickClip(), &window);
    box->Start();
    window.show();
    QTRY_VERIFY(box->IsTicking());

    // Another window over the whole of it.
    QWidget cover(nullptr, Qt::FramelessWindowHint);
    cover.setGeometry(50, 50, 400, 300);
    cover.show();
    cover.raise();
    QTRY_VERIFY(!box->IsTicking());
    cover.hide();
    QTRY_VERIFY(box->IsTicking());

    // Unmapped behind Qt's back, as a window manager hides the windows of another workspace.
    const auto id = static_cast<xcb_window_t>(window.windowHandle()->winId());
    xcb_unmap_window(Connection(), id);
    xcb_flush(Connection());
    QTRY_VERIFY(!box->IsTicking());
    xcb_map_window(Connection(), id);
    xcb_flush(Connection());
    QTRY_VERIFY(box->IsTicking());
    QVERIFY(box->IsPlaying());
  }
};

}  // namespace velmora

int main(int argc, char** argv) {
  // A server of the test's own: the tests of widgets run without one.
  velmora::testing::XvfbServer server;
  setenv("DISPLAY", server.DisplayName().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  QApplication app(argc, argv);
  velmora::WindowExposureX11Test test;
  return QTest::qExec(&test, argc, argv);
}

#include "window_exposure_x11_test.moc"
