/*
 * Two sources feed one answer: Qt events from the widget and its native window, and on X11 a
 * native event filter that records whether the window is fully covered. Either source emits
 * Changed, and the listener then asks CanBeSeen, which works out the answer afresh from Qt's state
 * and the stored flag. The watch on the native window is set up at construction if that window
 * exists, otherwise when the widget is shown.
 */
#include "ui/widgets/window_exposure.h"

#include <QtGui/qguiapplication_platform.h>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <memory>

namespace velmora {

// The X server's word on whether one window is fully covered: its visibility events, which the
// window is made to receive on top of what Qt asks for.
class WindowExposure::X11Visibility final : public QAbstractNativeEventFilter {
 public:
  X11Visibility(WindowExposure& owner, xcb_connection_t* connection, xcb_window_t window)
      : owner_(owner), connection_(connection), window_(window) {
    // Setting an event mask replaces the whole mask this client has on the window. The present one
    // is therefore read first and extended; writing the visibility bit alone would cut off the
    // events Qt relies on.
    const xcb_get_window_attributes_cookie_t cookie =
        xcb_get_window_attributes(connection_, window_);
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> reply(
        xcb_get_window_attributes_reply(connection_, cookie, nullptr), &std::free);
    // Without a reply the filter is not installed, and the window simply counts as not covered.
    if (!reply)
      return;
    const std::uint32_t mask = reply->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
    xcb_change_window_attributes(connection_, window_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
  ~X11Visibility() override {
    // The application object may already be gone when the last widgets are destroyed.
    if (QCoreApplication::instance())
      QCoreApplication::instance()->removeNativeEventFilter(this);
  }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t")
      return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks events sent by another client, so it is masked off before the type is
    // compared.
    if ((event->response_type & 0x7f) != XCB_VISIBILITY_NOTIFY)
      return false;
    const auto* visibility = reinterpret_cast<const xcb_visibility_notify_event_t*>(event);
    // The filter sees the events of all the application's windows, hence the check. Partly covered
    // counts as visible.
    if (visibility->window == window_)
      owner_.SetObscured(visibility->state == XCB_VISIBILITY_FULLY_OBSCURED);
    // False lets Qt handle the event as well.
    return false;
  }

 private:
  WindowExposure& owner_;
  xcb_connection_t* connection_;
  xcb_window_t window_;
};

WindowExposure::WindowExposure(QWidget* widget) : QObject(widget), widget_(widget) {
  widget_->installEventFilter(this);
  if (widget_->window()->windowHandle())
    WatchWindow();
}

WindowExposure::~WindowExposure() {
  // The filter is no QObject, so no parent deletes it, and it holds a reference to this object.
  delete x11_;
}

bool WindowExposure::CanBeSeen() const {
  const QWidget* window = widget_->window();
  const QWindow* handle = window->windowHandle();
  return widget_->isVisible() && !window->isMinimized() && handle != nullptr &&
         handle->isExposed() && !obscured_;
}

void WindowExposure::SetObscured(bool obscured) {
  if (obscured == obscured_)
    return;
  obscured_ = obscured;
  emit Changed();
}

void WindowExposure::WatchWindow() {
  QWindow* handle = widget_->window()->windowHandle();
  // Showing the same window again keeps the filter in place; only a new native window gets a new
  // one.
  if (handle == nullptr || handle == watchedWindow_)
    return;
  watchedWindow_ = handle;
  handle->installEventFilter(this);
  delete x11_;
  x11_ = nullptr;
  // The flag described the previous window. Left set, it could keep a new, visible window counted
  // as covered.
  obscured_ = false;
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  // On other platforms, such as Wayland, no filter is made and CanBeSeen rests on Qt's state
  // alone.
  if (QGuiApplication::platformName() == QLatin1String("xcb") && x11 && x11->connection())
    x11_ = new X11Visibility(*this, x11->connection(), static_cast<xcb_window_t>(handle->winId()));
}

bool WindowExposure::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
      // Both the widget and its native window send Show, but only the widget's is the cue to look
      // for a new native window.
      if (watched == widget_)
        WatchWindow();
      emit Changed();
      break;
    case QEvent::Hide:
    case QEvent::Expose:
    case QEvent::WindowStateChange:
      emit Changed();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace velmora
