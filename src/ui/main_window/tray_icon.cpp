#include "ui/main_window/tray_icon.h"

#include <QMenu>
#include <QSystemTrayIcon>

#include "ui/pictures/program_pictures.h"

namespace velmora {

TrayIcon::TrayIcon(QObject* parent)
    : QObject(parent), icon_(new QSystemTrayIcon(this)), menu_(new QMenu) {
  connect(menu_->addAction(tr("メインフォームを表示(&M)...")), &QAction::triggered, this,
          &TrayIcon::ShowMainWindowRequested);
  connect(menu_->addAction(tr("バージョン情報(&V)...")), &QAction::triggered, this,
          &TrayIcon::AboutRequested);
  exit_ = menu_->addAction(tr("終了(&X)"));
  connect(exit_, &QAction::triggered, this, &TrayIcon::ExitRequested);
  // setContextMenu does not take ownership and the menu has no parent, so the destructor deletes
  // it.
  icon_->setContextMenu(menu_);
  icon_->setToolTip(QStringLiteral("Velmora Remote"));
  connect(icon_, &QSystemTrayIcon::activated, this,
          [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger)
              emit ShowMainWindowRequested();
          });
  SetImage(0);
  if (Available())
    icon_->show();
}

TrayIcon::~TrayIcon() {
  delete menu_;
}

bool TrayIcon::Available() {
  return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::SetImage(int index) {
  // `image_` starts at -1, so the constructor's SetImage(0) passes this test and sets a picture
  // before show().
  if (index == image_)
    return;
  image_ = index;
  icon_->setIcon(TrayImage(index));
}

}  // namespace velmora
