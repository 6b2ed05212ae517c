// The command list and the remote data editor of the main window: selection, learning and
// find mode, running a command, storing edited remote data.
#include <QMessageBox>

#include "session/remote_session.h"
#include "ui/common/core_message.h"
#include "ui/common/ui_text.h"
#include "ui/main_window/command_list_view.h"
#include "ui/main_window/command_table_model.h"
#include "ui/main_window/desktop_front_end.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/remote_data_editor.h"
#include "ui/main_window/remote_data_panel.h"

namespace velmora {

void TForm1::ConnectList() {
  connect(list_, &CommandListView::SelectedRowChanged, this, &TForm1::ListView1SelectItem);
  connect(list_, &CommandListView::LearningKeyPressed, this,
          [this](int row) { session_.Modes().StartLearning(model_->RecordAt(row)); });
  connect(list_, &CommandListView::FindKeyPressed, this, [this] { session_.Modes().StartFind(); });
  connect(list_, &CommandListView::ModeKeyReleased, this, [this] { session_.Modes().EndModes(); });
  connect(list_, &CommandListView::ListFocusLost, this,
          [this] { session_.Modes().ListFocusLost(); });
  connect(list_, &CommandListView::RunRequested, this, &TForm1::RunRow);
  connect(model_, &CommandTableModel::TextRefused, this,
          [this](const QString&) { ShowError(tr("Shift_JIS（CP932）にない文字は使えません。")); });
  connect(bottomPanel_->Editor(), &RemoteDataEditor::RemoteDataSaveRequested, this,
          &TForm1::StoreEditedData);
  connect(&frontEnd_, &DesktopFrontEnd::Learned, this, &TForm1::ShowLearned);
  connect(&frontEnd_, &DesktopFrontEnd::FindResult, this, &TForm1::ShowFindResult);
}

void TForm1::ListView1SelectItem(int row) {
  editedCommand_ = model_->RecordAt(row);
  RemoteDataEditor* editor = bottomPanel_->Editor();
  if (!editedCommand_) {
    editor->SetEditedCommand(nullptr, {});
    editor->LoadBinaryView({});
  } else {
    const auto record = session_.Rows().CopyOf(editedCommand_);
    editor->SetEditedCommand(editedCommand_, record->Caption);
    editor->LoadBinaryView(record->RemoteData);
  }
  editor->ClearStatusLine();
}

void TForm1::ShowLearned(const CommandPtr&) {
  // The selected row shows its record again: the editor gets the learned bytes.
  ListView1SelectItem(list_->SelectedRow());
}

void TForm1::ShowFindResult(const QString& message) {
  // Shown aside: reception goes on, and the mode keys wait until it is dismissed.
  auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Velmora Remote"), message,
                              QMessageBox::Ok, this);
  box->setAttribute(Qt::WA_DeleteOnClose);
  connect(box, &QMessageBox::finished, this, [this] { session_.Modes().AcknowledgeFindResult(); });
  box->open();
}

void TForm1::StoreEditedData(const CommandPtr& record, const RemoteDataBlock& bytes) {
  if (const auto caption = session_.Edits().StoreRemoteData(record, bytes)) {
    ShowError(FromCp932(*caption) +
              tr(" はコマンドリストにないため、リモコンデータを保存できませんでした。"));
  }
}

void TForm1::RunRow(int row) {
  const CommandPtr record = model_->RecordAt(row);
  if (!record)
    return;
  // Off the GUI thread: a recorder that does not answer must not freeze the window.
  session_.RunOnWorker<CommandOutcome>(
      [this, record] { return session_.RunCommand(record); },
      [this](CommandOutcome outcome) {
        if (!outcome.Error.empty()) {
          ShowError(CoreMessage(outcome.Error));
        } else if (!outcome.Ran) {
          ShowError(tr("コマンドのプログラムを起動できませんでした。"));
        }
      });
}

}  // namespace velmora
