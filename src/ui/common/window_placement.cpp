#include "ui/common/window_placement.h"

#include <QScreen>
#include <QWidget>

namespace velmora {

namespace {

void CentreOn(QWidget* window, QPoint centre) {
  QRect frame = window->frameGeometry();
  frame.moveCenter(centre);
  window->move(frame.topLeft());
}

}  // namespace

void CentreOnWindow(QWidget* window, const QWidget* owner) {
  if (owner != nullptr) {
    CentreOn(window, owner->frameGeometry().center());
  }
}

void CentreOnScreen(QWidget* window) {
  const QWidget* owner = window->parentWidget();
  // A window with a parent goes to the parent's screen, whatever screen it is on itself.
  if (const QScreen* screen = owner != nullptr ? owner->screen() : window->screen()) {
    CentreOn(window, screen->availableGeometry().center());
  }
}

}  // namespace velmora
