#pragma once

#include <QObject>

class QWidget;

namespace velmora {

// Tells whether a widget's window can be seen at all: shown, not minimised, exposed (a window
// on another workspace is unmapped and so not exposed), and on X11 not fully covered by other
// windows. Qt does not follow the last one by itself: the X server reports it only to those who
// ask, so this asks for the window's visibility events. It tells `Changed()` whenever the answer
// may have changed.
class WindowExposure final : public QObject {
  Q_OBJECT

 public:
  explicit WindowExposure(QWidget* widget);
  ~WindowExposure() override;

  bool CanBeSeen() const;

 signals:
  void Changed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class X11Visibility;

  // The widget's window has a native window now: watch it.
  void WatchWindow();
  void SetObscured(bool obscured);

  QWidget* widget_;
  QObject* watchedWindow_ = nullptr;
  X11Visibility* x11_ = nullptr;
  bool obscured_ = false;
};

}  // namespace velmora
