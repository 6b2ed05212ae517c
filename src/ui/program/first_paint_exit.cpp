#include "ui/program/first_paint_exit.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QMetaObject>

#include <unistd.h>

namespace velmora {
namespace {

class FirstPaintExit final : public QObject {
 public:
  explicit FirstPaintExit(QAbstractItemView& list) : QObject(&list) {
    list.viewport()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      // Queued: the rest of the window is painted and handed to the window system first.
      QMetaObject::invokeMethod(
          this, [] { ::_exit(0); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void ExitAfterFirstPaint(QAbstractItemView& list) {
  new FirstPaintExit(list);
}

}  // namespace velmora
