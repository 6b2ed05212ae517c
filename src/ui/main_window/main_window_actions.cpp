// What the main window's controls start: the settings they hold, the command scan, the
// access and receiver options, the time chart, the log window, the appearance, and the
// sample message.
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QToolButton>

#include "command_table/command_table.h"
#include "common/core_texts.h"
#include "platform/lirc/ir_device_list.h"
#include "session/remote_session.h"
#include "ui/common/core_message.h"
#include "ui/common/ui_text.h"
#include "ui/dialogs/access_options_dialog.h"
#include "ui/dialogs/receive_options.h"
#include "ui/dialogs/receiver_options_dialog.h"
#include "ui/main_window/appearance_editor.h"
#include "ui/main_window/command_list_view.h"
#include "ui/main_window/desktop_front_end.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/remote_data_caption.h"
#include "ui/main_window/remote_data_panel.h"
#include "ui/main_window/top_panel.h"
#include "ui/main_window/top_panel_menu.h"
#include "ui/widgets/error_box.h"
#include "ui/windows/log_window.h"
#include "ui/windows/popup_window.h"
#include "ui/windows/time_chart_window.h"

namespace velmora {

// Needs the panels, dialogs, popup and menu to exist already, since it connects them straight
// away. A second call would add the connections again, so one click would run its slot twice.
void TForm1::ConnectActions() {
  // The controls hold settings (the bindings carry every change into the session); some
  // act at once as well.
  connect(topPanel_->ShowPopupBox(), &QCheckBox::toggled, popup_, &PopupWindow::SetShowPopup);
  // Listens to toggled, not clicked, so setting the button from code switches reception as well.
  connect(topPanel_->ReceptionButton(), &QPushButton::toggled, this,
          [this](bool down) { session_.Reception().SetButton(down); });

  connect(topPanel_->ScanButton(), &QPushButton::clicked, this, &TForm1::ScanClicked);
  connect(topPanel_->AddressOptionsButton(), &QToolButton::clicked, this,
          &TForm1::ShowAccessOptions);
  connect(topPanel_->ReceiverOptionsButton(), &QToolButton::clicked, this,
          &TForm1::ShowReceiverOptions);
  connect(topPanel_, &TopPanel::DoubleClicked, this, &TForm1::ToggleLogWindow);
  connect(bottomPanel_->Caption(), &RemoteDataCaption::DoubleClicked, this, &TForm1::ShowTimeChart);

  // Access options: what is typed is in force at once; the test runs on the worker.
  connect(addressAdv_, &AccessOptionsDialog::CredentialsEdited, this, [this] {
    // Both fields are read at each edit, so the ID and password are stored together as the dialog
    // shows them.
    session_.UpdateSettings([this](Settings& s) {
      s.App.AccessID = addressAdv_->AccessID();
      s.App.AccessPassword = addressAdv_->AccessPassword();
    });
  });
  connect(addressAdv_, &AccessOptionsDialog::ConnectionTestRequested, this,
          [this](const std::string& url) {
            // The first function does the slow work and the second takes its outcome to the
            // dialog. The URL is captured by value because the signal's reference need not last
            // until the worker runs.
            session_.RunOnWorker<ConnectionOutcome>(
                [this, url] { return session_.Recorder().TestConnection(url); },
                [this](ConnectionOutcome outcome) {
                  addressAdv_->ConnectionTestFinished(outcome.Reachable);
                });
          });

  // Receiver options.
  receiverOptions_->SetErrorDisplay([this](const QString& message) { ShowError(message); });
  receiverOptions_->SetDeviceLister([] { return ListIrDevicePaths(); });
  connect(receiverOptions_, &ReceiverOptionsDialog::OptionsAccepted, this,
          [this](const ReceiveOptions& options) {
            session_.UpdateSettings([&](Settings& s) { StoreReceiveOptions(options, s.App); });
          });
  // Resolves the device with ChosenDevice, as the flash request below does, so the answer is about
  // the same device that would flash.
  receiverOptions_->SetLedTestAvailability([this](int comPort, const std::string& serialDevice) {
    return session_.Devices()
        .DeviceCapabilities(session_.Devices().ChosenDevice(comPort, serialDevice))
        .CanFlashLed;
  });
  connect(receiverOptions_, &ReceiverOptionsDialog::LedFlashRequested, this,
          [this](int comPort, const std::string& serialDevice) {
            // The choice is resolved before the work is handed over and copied into it, so a later
            // change in the dialog does not alter which device flashes.
            const IrDeviceChoice device = session_.Devices().ChosenDevice(comPort, serialDevice);
            session_.RunOnWorker<LedFlashOutcome>(
                [this, device] { return session_.Devices().FlashLed(device); },
                [this](LedFlashOutcome outcome) {
                  receiverOptions_->LedFlashFinished(CoreMessage(outcome.Error));
                });
          });

  // Appearance.
  connect(topPanelMenu_, &TopPanelMenu::Chosen, appearance_, &AppearanceEditor::Choose);
  connect(appearance_, &AppearanceEditor::PanelColourChanged, topPanel_, &TopPanel::SetColour);
  connect(appearance_, &AppearanceEditor::PanelPictureChanged, topPanel_, &TopPanel::SetPicture);
  connect(appearance_, &AppearanceEditor::ListColourChanged, list_,
          &CommandListView::SetBackgroundColor);
  connect(appearance_, &AppearanceEditor::WatermarkChanged, list_, &CommandListView::SetWatermark);

  connect(&frontEnd_, &DesktopFrontEnd::SampleMessageRequested, this, &TForm1::ShowSampleMessage);
}

void TForm1::ShowError(const QString& message) {
  ShowErrorBox(this, message);
}

// Only a ticked reset box raises the question. Any answer but Yes drops the whole scan, not just
// the reset, and No is the default, so a stray Enter erases nothing.
void TForm1::ScanClicked() {
  const bool reset = topPanel_->ResetCommandsBox()->isChecked();
  if (reset) {
    const auto answer =
        QMessageBox::warning(this, CoreMessage(kTextConfirm), CoreMessage(kTextResetQuestion),
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
      return;
  }
  StartScan(reset);
}

// Asks nothing itself: a caller passing true must already have the user's consent. The scan button
// stays disabled until the result arrives, so a second click cannot start another scan meanwhile.
void TForm1::StartScan(bool reset) {
  // The scan runs on the session's worker; the window stays usable and shows how far it is.
  topPanel_->ScanButton()->setEnabled(false);
  // The range 0 to 0 shows a busy bar, as the number of tuners is not known until the first page
  // is told.
  auto* progress = new QProgressDialog(tr("コマンドスキャン"), QString(), 0, 0, this);
  progress->setWindowTitle(tr("コマンドスキャン"));
  progress->setCancelButton(nullptr);
  // A scan finished within 300 ms shows no dialog, which avoids a flicker.
  progress->setMinimumDuration(300);
  progress->setAttribute(Qt::WA_DeleteOnClose);
  // Becomes null once the dialog is deleted, so a page notice still queued at that point is
  // dropped.
  const QPointer<QProgressDialog> shown(progress);
  // Pages are told on the worker; the dialog hears them on this thread.
  const auto page = [this, shown](int tuner, int tuners) {
    QMetaObject::invokeMethod(this, [shown, tuner, tuners] {
      if (!shown)
        return;
      // One step more than the tuners, because page 0 is the tuner list. With 8 tuners the maximum
      // is 9 and the last page sets 8; reaching the maximum would make the dialog reset and hide
      // itself before the result is in.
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
        // Comes before the early return below, so an interrupted scan enables the button too.
        topPanel_->ScanButton()->setEnabled(true);
        // A close interrupted it: the window is going, nothing more to say.
        if (result.Interrupted)
          return;
        // At most one box is shown, the gravest outcome first: an error hides a reset that was not
        // done, which in turn hides failed pages.
        if (result.Error) {
          ShowError(CoreMessage(*result.Error));
        } else if (result.ResetNotDone) {
          ShowError(
              tr("レコーダーのチューナ一覧を読めなかったため、コマンドは"
                 "リセットされませんでした。"));
        } else if (!result.FailedPages.empty()) {
          // Names only the first failed page, even when several could not be read.
          ShowError(tr("レコーダーのページ %1 を読めませんでした。")
                        .arg(FromCp932(result.FailedPages.front().Url)));
        }
      });
}

void TForm1::ShowAccessOptions() {
  // An address that has no CP932 form is handed over as an empty string.
  addressAdv_->SetAddress(ToCp932(topPanel_->AddressEdit()->text()).value_or(std::string()));
  addressAdv_->open();
}

// The dialog starts from the stored options. What the user accepts comes back through
// OptionsAccepted, connected in ConnectActions.
void TForm1::ShowReceiverOptions() {
  // The LED test and the port number only while reception does not hold the port.
  receiverOptions_->Open(ReceiveOptionsOf(session_.CurrentSettings()->App),
                         session_.Reception().PortOpen());
}

// Charts the stored data of the row last selected, not unsaved edits in the editor. Without a
// selection it does nothing; if the record is no longer found, the caption flashes but no chart
// opens.
void TForm1::ShowTimeChart() {
  if (!editedCommand_)
    return;
  bottomPanel_->Caption()->Flash();
  if (const auto record = session_.Rows().CopyOf(editedCommand_))
    timeChart_->ShowChart(record->RemoteData);
}

// The same window object is used at every toggle, so it must survive being closed.
void TForm1::ToggleLogWindow() {
  if (logWin_->isVisible())
    logWin_->close();
  else
    logWin_->ShowCentredOn(this);
}

// Returns at once and calls dismissed when the box is finished, whether by OK or Escape, so the
// caller must not take the return as the dismissal.
void TForm1::ShowSampleMessage(std::function<void()> dismissed) {
  auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Sample"),
                              CoreMessage(kTextSampleMessage), QMessageBox::Ok, this);
  box->setAttribute(Qt::WA_DeleteOnClose);
  connect(box, &QMessageBox::finished, this, [dismissed] { dismissed(); });
  box->open();
}

}  // namespace velmora
