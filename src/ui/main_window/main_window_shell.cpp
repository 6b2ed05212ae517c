// The shell of the main window: the status area and the tray icon, hiding to the tray, the
// about box, and the orderly shut-down.
#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>

#include <unistd.h>

#include "session/remote_session.h"
#include "ui/common/core_message.h"
#include "ui/common/first_paint_exit.h"
#include "ui/common/ui_text.h"
#include "ui/main_window/command_list_view.h"
#include "ui/main_window/command_table_model.h"
#include "ui/main_window/desktop_front_end.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/status_panel.h"
#include "ui/main_window/top_panel.h"
#include "ui/main_window/tray_icon.h"
#include "ui/windows/about_box.h"
#include "ui/windows/closing_window.h"
#include "ui/windows/popup_window.h"

namespace velmora {

namespace {

constexpr int kShutdownPollMs = 10;

}  // namespace

void TForm1::ConnectShell() {
  connect(&frontEnd_, &DesktopFrontEnd::StatusModelChanged, statusPanel_, &StatusPanel::Show);
  shutdownPoll_.setInterval(kShutdownPollMs);
  connect(&shutdownPoll_, &QTimer::timeout, this, &TForm1::PollShutdown);

  connect(tray_, &TrayIcon::ShowMainWindowRequested, this, &TForm1::ShowMainWindow);
  connect(tray_, &TrayIcon::AboutRequested, this, &TForm1::ShowAbout);
  connect(tray_, &TrayIcon::ExitRequested, this, &TForm1::RequestClose);
  statusPanel_->Show();
}

void TForm1::ShowAtStart() {
  if (!qEnvironmentVariableIsEmpty(kExitAfterFirstPaintVariable))
    ExitAfterFirstPaint(*list_);
  if (!options_.StartMinimised) {
    show();
    return;
  }
  // "min": only the tray icon shows. Without a tray host the window would be lost, so it
  // starts minimised instead.
  if (!TrayIcon::Available())
    showMinimized();
}

void TForm1::ShowMainWindow() {
  showNormal();
  raise();
  activateWindow();
}

void TForm1::ShowAbout() {
  about_->open();
}

void TForm1::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Minimised, the window goes to the tray, when there is one to bring it back from.
  if (event->type() == QEvent::WindowStateChange && isMinimized() && TrayIcon::Available())
    QMetaObject::invokeMethod(this, &QWidget::hide, Qt::QueuedConnection);
}

void TForm1::RequestClose() {
  close();
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (closeAccepted_) {
    event->accept();
    return;
  }
  // The close always goes ahead; it waits, taking hand-overs, for reception to end.
  event->ignore();
  if (shuttingDown_)
    return;
  shuttingDown_ = true;
  // Reception, and a scan or a command on the worker, stop where they are.
  session_.RequestStop();
  if (session_.Reception().Running() && session_.Reception().InProgress() && isVisible()) {
    closingDlg_ = new ClosingWindow(this);
    connect(closingDlg_, &ClosingWindow::ForceCloseRequested, this, [] {
      // Ends at once: nothing more is saved or freed.
      ::_exit(0);
    });
    closingDlg_->ShowCentredOn(this);
  }
  shutdownPoll_.start();
  PollShutdown();
}

void TForm1::PollShutdown() {
  // The settings are saved once nothing changes the table any more.
  if (session_.Reception().Running() || session_.WorkerBusy())
    return;
  shutdownPoll_.stop();
  FinishShutdown();
}

void TForm1::FinishShutdown() {
  session_.FinishStop();
  // Nothing reads the records any more.
  model_->Detach();
  CollectSettings();
  if (closingDlg_) {
    closingDlg_->hide();
    closingDlg_->deleteLater();
    closingDlg_ = nullptr;
  }
  popup_->hide();
  try {
    session_.Save();
  } catch (const std::exception& error) {
    // Shut-down goes on once the user has read why nothing was saved.
    auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Velmora Remote"),
                                CoreMessage(error.what()), QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, &TForm1::EndProgram);
    box->open();
    return;
  }
  EndProgram();
}

void TForm1::EndProgram() {
  closeAccepted_ = true;
  close();
  QApplication::quit();
}

}  // namespace velmora
