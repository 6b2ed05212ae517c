/*
 * Runs a recorder scan from the button's click to the report of how it ended. A click goes through
 * the reset question to Start, which disables the button, opens a progress dialog and hands the
 * scan to the session's worker. Page reports travel back to the dialog as calls on this object's
 * thread, and the final result closes the dialog and enables the button again.
 */
#include "ui/main_window/scan_control.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QWidget>

#include "common/core_texts.h"
#include "session/core_session.h"
#include "ui/main_window/top_panel.h"
#include "ui/text/core_message.h"
#include "ui/text/ui_text.h"
#include "ui/widgets/error_box.h"

namespace velmora {

ScanControl::ScanControl(CoreSession& session, TopPanel& top, QWidget& window)
    : QObject(&window), session_(session), top_(top), window_(window) {
  connect(top_.ScanButton(), &QPushButton::clicked, this, &ScanControl::ScanClicked);
}

void ScanControl::ScanClicked() {
  const bool reset = top_.ResetCommandsBox()->isChecked();
  if (reset) {
    const auto answer =
        QMessageBox::warning(&window_, CoreMessage(kTextConfirm), CoreMessage(kTextResetQuestion),
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // Any answer but Yes gives up the scan as a whole, not just the reset.
    if (answer != QMessageBox::Yes)
      return;
  }
  Start(reset);
}

void ScanControl::Start(bool reset) {
  // The scan runs on the session's worker; the window stays usable and shows how far it is.
  top_.ScanButton()->setEnabled(false);
  // Minimum and maximum both 0 show a busy bar until the first page report sets a real range.
  auto* progress = new QProgressDialog(tr("コマンドスキャン"), QString(), 0, 0, &window_);
  progress->setWindowTitle(tr("コマンドスキャン"));
  progress->setCancelButton(nullptr);
  progress->setMinimumDuration(300);
  progress->setAttribute(Qt::WA_DeleteOnClose);
  // The dialog deletes itself on close, so a page report still queued by then finds this pointer
  // null and is dropped.
  const QPointer<QProgressDialog> shown(progress);
  // Pages are told on the worker; the dialog hears them on this thread.
  const auto page = [this, shown](int tuner, int tuners) {
    QMetaObject::invokeMethod(this, [shown, tuner, tuners] {
      if (!shown)
        return;
      // The extra step keeps the value below the maximum, where QProgressDialog would reset and
      // hide itself: with 3 tuners the last page stands at 3 of 4.
      shown->setMaximum(tuners + 1);
      shown->setValue(tuner);
      shown->setLabelText(tuner == 0 ? tr("チューナ一覧")
                                     : tr("チューナ %1 / %2").arg(tuner).arg(tuners));
    });
  };
  session_.RunOnWorker<ScanResult>(
      [this, reset, page] { return session_.Recorder().Scan(reset, page); },
      [this, progress](ScanResult result) {
        progress->close();
        top_.ScanButton()->setEnabled(true);
        // A close interrupted it: the window is going, nothing more to say.
        if (result.Interrupted)
          return;
        // At most one box is shown, the gravest first; of several failed pages only the first is
        // named.
        if (result.Error) {
          ShowErrorBox(&window_, CoreMessage(*result.Error));
        } else if (result.ResetNotDone) {
          ShowErrorBox(&window_, tr("レコーダーのチューナ一覧を読めなかったため、コマンドは"
                                    "リセットされませんでした。"));
        } else if (!result.FailedPages.empty()) {
          ShowErrorBox(&window_, tr("レコーダーのページ %1 を読めませんでした。")
                                     .arg(FromCp932(result.FailedPages.front().Url)));
        }
      });
}

}  // namespace velmora
