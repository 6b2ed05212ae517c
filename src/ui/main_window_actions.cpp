// What the main window's controls start: the settings they hold, the command scan, the
// access and receiver options, the time chart, the log window, the appearance, and the
// sample message.
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QToolButton>

#include "command_table/command_table.h"
#include "common/core_texts.h"
#include "platform/serial_device_list.h"
#include "session/remote_session.h"
#include "ui/address_adv.h"
#include "ui/appearance_editor.h"
#include "ui/command_list_view.h"
#include "ui/desktop_front_end.h"
#include "ui/error_box.h"
#include "ui/graph_dlg.h"
#include "ui/log_win.h"
#include "ui/main_window.h"
#include "ui/my_popup.h"
#include "ui/receive_options.h"
#include "ui/remote_data_caption.h"
#include "ui/remote_data_panel.h"
#include "ui/resv_option_dlg.h"
#include "ui/top_panel.h"
#include "ui/top_panel_menu.h"
#include "ui/ui_text.h"

namespace velmora {

// Expects the panels, dialogs, popup, session and front end to exist already. Call it once: a
// second call would connect the lambdas again, and each change would then be handled twice.
void TForm1::ConnectActions() {
  // The controls hold settings; every change is in force at once.
  connect(topPanel_->AddressEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
    // Text that code page 932 cannot hold is not stored, so ControlAddress keeps the last address
    // that could be converted.
    if (const auto address = ToCp932(text))
      session_->Settings().Update([&](Settings& s) { s.App.ControlAddress = *address; });
  });
  const auto holdsBool = [this](QCheckBox* box, bool AppSettings::*field) {
    // toggled, unlike clicked, also fires when code changes the box, so the setting follows it
    // either way. `field` is captured by value because the lambda outlives this helper's call.
    connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
      session_->Settings().Update([&](Settings& s) { s.App.*field = on; });
    });
  };
  holdsBool(topPanel_->ResetCommandsBox(), &AppSettings::ResetCommands);
  holdsBool(topPanel_->ExclusiveModeBox(), &AppSettings::ExclusiveMode);
  holdsBool(topPanel_->TunerShareBox(), &AppSettings::TunerShare);
  holdsBool(topPanel_->ShowPopupBox(), &AppSettings::ShowPopup);
  // A second connection on the same box: the one above stores the setting, this one tells the
  // popup itself.
  connect(topPanel_->ShowPopupBox(), &QCheckBox::toggled, popup_, &TMyPopup::SetShowPopup);
  connect(topPanel_->ReceptionButton(), &QPushButton::toggled, this, [this](bool down) {
    session_->SetReceptionButton(down);
    session_->Settings().Update([&](Settings& s) { s.App.EnableReceive = down; });
  });

  connect(topPanel_->ScanButton(), &QPushButton::clicked, this, &TForm1::ScanClicked);
  connect(topPanel_->AddressOptionsButton(), &QToolButton::clicked, this,
          &TForm1::ShowAccessOptions);
  connect(topPanel_->ReceiverOptionsButton(), &QToolButton::clicked, this,
          &TForm1::ShowReceiverOptions);
  connect(topPanel_, &TopPanel::DoubleClicked, this, &TForm1::ToggleLogWindow);
  connect(bottomPanel_->Caption(), &RemoteDataCaption::DoubleClicked, this, &TForm1::ShowTimeChart);

  // Access options: what is typed is in force at once; the test runs on the worker.
  connect(addressAdv_, &TAddressAdv::CredentialsEdited, this, [this] {
    session_->Settings().Update([this](Settings& s) {
      s.App.AccessID = addressAdv_->AccessID();
      s.App.AccessPassword = addressAdv_->AccessPassword();
    });
  });
  connect(addressAdv_, &TAddressAdv::ConnectionTestRequested, this, [this](const std::string& url) {
    // The callback touches a widget, so it has to arrive on the GUI thread; the same holds for the
    // LED test and scan callbacks below.
    session_->TestConnectionAsync(url, [this](ConnectionOutcome outcome) {
      addressAdv_->ConnectionTestFinished(outcome.Reachable);
    });
  });

  // Receiver options.
  receiverOptions_->SetErrorDisplay([this](const QString& message) { ShowError(message); });
  receiverOptions_->SetDeviceLister([] { return ListSerialDevices(); });
  connect(receiverOptions_, &TResvOptionDlg::OptionsAccepted, this,
          [this](const ReceiveOptions& options) {
            session_->Settings().Update([&](Settings& s) { StoreReceiveOptions(options, s.App); });
          });
  // The dialog passes the device currently chosen in it, because the settings change only once
  // OptionsAccepted arrives.
  receiverOptions_->SetLedTestAvailability([this](int comPort, const std::string& serialDevice) {
    return session_->DeviceCapabilities(session_->ChosenDevice(comPort, serialDevice)).CanFlashLed;
  });
  connect(receiverOptions_, &TResvOptionDlg::LedFlashRequested, this,
          [this](int comPort, const std::string& serialDevice) {
            session_->LedFlashTestAsync(comPort, serialDevice, [this](LedFlashOutcome outcome) {
              receiverOptions_->LedFlashFinished(FromCp932(outcome.Error));
            });
          });

  // Appearance.
  connect(topPanelMenu_, &TopPanelMenu::Chosen, appearance_, &AppearanceEditor::Choose);
  // The menu's choice goes into the editor and the outcome comes back through these signals, so
  // the menu needs to know neither the panel nor the list.
  connect(appearance_, &AppearanceEditor::PanelColourChanged, topPanel_, &TopPanel::SetColour);
  connect(appearance_, &AppearanceEditor::PanelPictureChanged, topPanel_, &TopPanel::SetPicture);
  connect(appearance_, &AppearanceEditor::ListColourChanged, list_,
          &CommandListView::SetBackgroundColor);
  connect(appearance_, &AppearanceEditor::WatermarkChanged, list_, &CommandListView::SetWatermark);

  frontEnd_->OnSampleMessage = [this](std::function<void()> dismissed) {
    ShowSampleMessage(std::move(dismissed));
  };
}

void TForm1::ShowError(const QString& message) {
  ShowErrorBox(this, message);
}

void TForm1::ScanClicked() {
  const bool reset = topPanel_->ResetCommandsBox()->isChecked();
  if (reset) {
    // No is the default button, so a hasty Enter does not reset anything. Any answer but Yes drops
    // the whole scan, not just the reset.
    const auto answer =
        QMessageBox::warning(this, FromCp932(kTextConfirm), FromCp932(kTextResetQuestion),
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
      return;
  }
  StartScan(reset);
}

// Hands the session two callbacks, one for progress and one for the result. The scan button stays
// disabled until the result arrives, so it cannot start a second scan meanwhile.
void TForm1::StartScan(bool reset) {
  // The scan runs on the session's worker; the window stays usable and shows how far it is.
  topPanel_->ScanButton()->setEnabled(false);
  // The range 0 to 0 makes the bar a busy indicator until the first progress report brings the
  // number of tuners.
  auto* progress = new QProgressDialog(QStringLiteral("コマンドスキャン"), QString(), 0, 0, this);
  progress->setWindowTitle(QStringLiteral("コマンドスキャン"));
  progress->setCancelButton(nullptr);
  // A scan expected to finish within 300 ms shows no dialog at all.
  progress->setMinimumDuration(300);
  progress->setAttribute(Qt::WA_DeleteOnClose);
  session_->ScanAsync(
      reset,
      [progress](int tuner, int tuners) {
        // One more than the number of tuners: QProgressDialog resets and hides itself when the
        // value reaches the maximum. With 4 tuners the maximum is 5, so the value 4 for the last
        // tuner keeps the dialog open until the result is in.
        progress->setMaximum(tuners + 1);
        progress->setValue(tuner);
        // Step 0 is the tuner list; after it, step 2 of 4 reads "チューナ 2 / 4".
        progress->setLabelText(tuner == 0
                                   ? QStringLiteral("チューナ一覧")
                                   : QStringLiteral("チューナ %1 / %2").arg(tuner).arg(tuners));
      },
      [this, progress](ScanResult result) {
        // Closing also deletes the dialog (WA_DeleteOnClose), so no progress report may follow the
        // result.
        progress->close();
        topPanel_->ScanButton()->setEnabled(true);
        // At most one message appears, the gravest first: an error, then a reset that was not
        // done, then unread pages. Of several failed pages only the first is named.
        if (result.Error) {
          ShowError(FromCp932(*result.Error));
        } else if (result.ResetNotDone) {
          ShowError(
              QStringLiteral("レコーダーのチューナ一覧を読めなかったため、コマンドは"
                             "リセットされませんでした。"));
        } else if (!result.FailedPages.empty()) {
          ShowError(QStringLiteral("レコーダーのページ %1 を読めませんでした。")
                        .arg(FromCp932(result.FailedPages.front().Url)));
        }
      });
}

void TForm1::ShowAccessOptions() {
  // An address that code page 932 cannot hold is passed on as an empty one.
  addressAdv_->SetAddress(ToCp932(topPanel_->AddressEdit()->text()).value_or(std::string()));
  addressAdv_->open();
}

void TForm1::ShowReceiverOptions() {
  // The LED test and the port number only while reception does not hold the port.
  receiverOptions_->Open(ReceiveOptionsOf(session_->Settings().Snapshot()->App),
                         session_->State().PortOpen);
}

// Charts the remote data of the command being edited; without one, a double click on the caption
// does nothing.
void TForm1::ShowTimeChart() {
  if (!editedCommand_)
    return;
  bottomPanel_->Caption()->Flash();
  RemoteDataBlock bytes{};
  {
    // The bytes are copied while `access` is held, and the block releases it before the chart is
    // shown, so drawing does not keep the table locked.
    const auto access = session_->Table().Read();
    bytes = editedCommand_->RemoteData;
  }
  timeChart_->ShowChart(bytes);
}

void TForm1::ToggleLogWindow() {
  if (logWin_->isVisible())
    logWin_->close();
  else
    logWin_->ShowCentredOn(this);
}

void TForm1::ShowSampleMessage(std::function<void()> dismissed) {
  auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Sample"),
                              FromCp932(kTextSampleMessage), QMessageBox::Ok, this);
  box->setAttribute(Qt::WA_DeleteOnClose);
  // finished comes however the box is closed, by OK or by Escape, so `dismissed` runs in both
  // cases and must not be an empty function. With the form as context, it is not called once the
  // form is gone.
  connect(box, &QMessageBox::finished, this, [dismissed] { dismissed(); });
  box->open();
}

}  // namespace velmora
