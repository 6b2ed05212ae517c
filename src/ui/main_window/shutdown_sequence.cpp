#include "ui/main_window/shutdown_sequence.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include <unistd.h>

#include <exception>
#include <utility>

#include "session/core_session.h"
#include "ui/text/core_message.h"
#include "ui/windows/closing_window.h"

namespace velmora {

namespace {

constexpr int kShutdownPollMs = 10;

}  // namespace

ShutdownSequence::ShutdownSequence(CoreSession& session, QWidget& window,
                                   std::function<void()> collect)
    : QObject(&window), session_(session), window_(window), collect_(std::move(collect)) {
  poll_.setInterval(kShutdownPollMs);
  connect(&poll_, &QTimer::timeout, this, &ShutdownSequence::Poll);
}

void ShutdownSequence::Begin() {
  if (shuttingDown_)
    return;
  shuttingDown_ = true;
  // Reception, and a scan or a command on the worker, stop where they are.
  session_.RequestStop();
  if (session_.Reception().Running() && session_.Reception().InProgress() && window_.isVisible()) {
    closingDlg_ = new ClosingWindow(&window_);
    connect(closingDlg_, &ClosingWindow::ForceCloseRequested, this, [] {
      // Ends at once: nothing more is saved or freed.
      ::_exit(0);
    });
    closingDlg_->ShowCentredOn(&window_);
  }
  poll_.start();
  Poll();
}

void ShutdownSequence::Poll() {
  // The settings are saved once nothing changes the table any more.
  if (session_.Reception().Running() || session_.WorkerBusy())
    return;
  poll_.stop();
  Finish();
}

void ShutdownSequence::Finish() {
  session_.FinishStop();
  collect_();
  if (closingDlg_) {
    closingDlg_->hide();
    closingDlg_->deleteLater();
    closingDlg_ = nullptr;
  }
  try {
    session_.Save();
  } catch (const std::exception& error) {
    // Shut-down goes on once the user has read why nothing was saved.
    auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Velmora Remote"),
                                CoreMessage(error.what()), QMessageBox::Ok, &window_);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, &ShutdownSequence::EndProgram);
    box->open();
    return;
  }
  EndProgram();
}

void ShutdownSequence::EndProgram() {
  accepted_ = true;
  window_.close();
  QApplication::quit();
}

}  // namespace velmora
