/*
 * Shows errors without blocking: open() returns at once, so the box lives on the heap and deletes
 * itself when closed.
 */
#include "ui/widgets/error_box.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace velmora {

void ShowErrorBox(QWidget* parent, const QString& message) {
  auto* box = new QMessageBox(QMessageBox::Critical, QGuiApplication::applicationDisplayName(),
                              message, QMessageBox::Ok, parent);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

}  // namespace velmora
