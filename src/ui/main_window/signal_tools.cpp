#include "ui/main_window/signal_tools.h"

#include <QFile>
#include <QFileDialog>
#include <QMetaObject>
#include <QWidget>

#include "session/core_session.h"
#include "ui/main_window/command_list_menu.h"
#include "ui/main_window/command_list_view.h"
#include "ui/main_window/command_table_model.h"
#include "ui/main_window/qt_session_front_end.h"
#include "ui/main_window/remote_import.h"
#include "ui/text/core_message.h"
#include "ui/text/ui_text.h"
#include "ui/widgets/error_box.h"
#include "ui/windows/popup_window.h"

namespace velmora {

namespace {
// The device's first channel: the one a learning device sends on.
constexpr int kSendChannel = 0;
}  // namespace

SignalTools::SignalTools(CoreSession& session, QtSessionFrontEnd& frontEnd, CommandListView& list,
                         CommandTableModel& model, PopupWindow& popup, QWidget& window)
    : QObject(&window), session_(session), model_(model), popup_(popup), window_(window) {
  model_.SetConflictMarks(&session_.Modes().Marks());
  connect(&frontEnd, &QtSessionFrontEnd::LearningChecked, this, &SignalTools::ShowLearningCheck);
  // A mark stays until its conflict is resolved: the data of either row changed or cleared,
  // a record gone, or settings under which the two are told apart.
  const auto recheck = [this] {
    if (session_.Modes().RecheckConflictMarks())
      model_.ConflictMarksChanged();
  };
  connect(&model_, &QAbstractItemModel::dataChanged, this, recheck);
  connect(&model_, &QAbstractItemModel::modelReset, this, recheck);
  session_.SubscribeSettings([this, recheck](const Settings&) {
    QMetaObject::invokeMethod(this, recheck, Qt::QueuedConnection);
  });

  listMenu_ = new CommandListMenu(model_, &window_);
  // Reception holds the port from the button's press until it has closed it again.
  listMenu_->ReceptionOff = [this] {
    // Nothing is offered for sending to a device that cannot send at all.
    return !session_.Reception().ButtonDown() && !session_.Reception().PortOpen() &&
           session_.Devices().DeviceCapabilities().CanTransmit;
  };
  listMenu_->AttachTo(&list);
  connect(listMenu_, &CommandListMenu::SendRequested, this, &SignalTools::SendRow);
  connect(listMenu_, &CommandListMenu::LearnFromCaptureRequested, this,
          &SignalTools::LearnRowFromCapture);
  import_ = new RemoteImport(session_, window_);
  connect(listMenu_, &CommandListMenu::ImportRemoteRequested, import_, &RemoteImport::ImportRemote);
}

void SignalTools::LearnRowFromCapture(int row) {
  const CommandPtr record = model_.RecordAt(row);
  if (!record)
    return;
  // Opened without a nested event loop; the choice comes back as a signal.
  auto* dialog = new QFileDialog(&window_, tr("キャプチャファイルを開く"));
  dialog->setObjectName(QStringLiteral("CaptureFileDialog"));
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setNameFilters(
      {tr("キャプチャ (*.txt *.mode2 *.irctl *.bin *.raw)"), tr("すべてのファイル (*)")});
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QFileDialog::fileSelected, this, [this, record](const QString& file) {
    const IrDeviceChoice capture{0, QFile::encodeName(file).toStdString()};
    // Off the GUI thread as learning is: the file is read and converted on the worker.
    session_.RunOnWorker<CapturedSignalOutcome>(
        [this, capture] { return session_.Devices().ReadFirstSignal(capture); },
        [this, record](CapturedSignalOutcome outcome) {
          if (outcome.What == CapturedSignalOutcome::Result::kRead) {
            session_.Modes().LearnSignal(record, outcome.Block);
            return;
          }
          ShowErrorBox(&window_, outcome.What == CapturedSignalOutcome::Result::kNoSignal
                                     ? tr("キャプチャに信号がありません。")
                                     : QString::fromUtf8(outcome.Error));
        });
  });
  dialog->open();
}

void SignalTools::ShowLearningCheck(const CommandPtr& record, const LearningCheck& check) {
  model_.ConflictMarksChanged();
  const std::size_t row = session_.Rows().RowOf(record);
  for (const SignalConflict& conflict : check.Conflicts) {
    if (conflict.Kind != ConflictKind::kShadowed)
      continue;
    // The log has every line; the popup names the first other row.
    const std::size_t other = conflict.LaterRow == row ? conflict.EarlierRow : conflict.LaterRow;
    popup_.ShowPopupMessage(tr("行 %1 と信号が競合").arg(other));
    return;
  }
}

void SignalTools::SendRow(int row) {
  const CommandPtr record = model_.RecordAt(row);
  if (!record)
    return;
  // Off the GUI thread: a device that does not answer must not freeze the window.
  session_.RunOnWorker<TransmitOutcome>(
      [this, record] {
        return session_.Devices().Transmit(record, kSendChannel, session_.Reception().Device());
      },
      [this](TransmitOutcome outcome) {
        switch (outcome.What) {
          case TransmitOutcome::Result::kSent:
            return;
          case TransmitOutcome::Result::kNoSignal:
            ShowErrorBox(&window_, tr("このコマンドには学習データがありません。"));
            return;
          case TransmitOutcome::Result::kPortBusy:
            ShowErrorBox(&window_, tr("ポートが使用中です。受信を止めてから送信してください。"));
            return;
          case TransmitOutcome::Result::kNoConfirmation:
            ShowErrorBox(&window_, tr("デバイスから送信の応答がありませんでした。"));
            return;
          case TransmitOutcome::Result::kNotSupported:
          case TransmitOutcome::Result::kNoSuchChannel:
          case TransmitOutcome::Result::kPortError:
          case TransmitOutcome::Result::kDeviceFailed:
            ShowErrorBox(&window_, CoreMessage(outcome.Error));
            return;
        }
      });
}

}  // namespace velmora
