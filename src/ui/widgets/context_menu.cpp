/*
 * Shows a menu on a widget's request.
 */
#include "ui/widgets/context_menu.h"

#include <QMenu>
#include <QWidget>

namespace velmora {

void AttachContextMenu(QMenu* menu, QWidget* control) {
  control->setContextMenuPolicy(Qt::CustomContextMenu);
  // The position comes in the control's coordinates, whereas popup() wants screen coordinates.
  QObject::connect(control, &QWidget::customContextMenuRequested, menu,
                   [menu, control](const QPoint& at) { menu->popup(control->mapToGlobal(at)); });
}

}  // namespace velmora
