#include "ui/main_window/command_list_control.h"

#include <QMessageBox>
#include <QWidget>

#include "session/core_session.h"
#include "ui/main_window/command_list_view.h"
#include "ui/main_window/command_table_model.h"
#include "ui/main_window/qt_session_front_end.h"
#include "ui/main_window/remote_data_editor.h"
#include "ui/text/core_message.h"
#include "ui/text/ui_text.h"
#include "ui/widgets/error_box.h"

namespace velmora {

CommandListControl::CommandListControl(CoreSession& session, QtSessionFrontEnd& frontEnd,
                                       CommandListView& list, CommandTableModel& model,
                                       RemoteDataEditor& editor, QWidget& window)
    : QObject(&window),
      session_(session),
      list_(list),
      model_(model),
      editor_(editor),
      window_(window) {
  connect(&list_, &CommandListView::SelectedRowChanged, this,
          &CommandListControl::ListView1SelectItem);
  connect(&list_, &CommandListView::LearningKeyPressed, this,
          [this](int row) { session_.Modes().StartLearning(model_.RecordAt(row)); });
  connect(&list_, &CommandListView::FindKeyPressed, this, [this] { session_.Modes().StartFind(); });
  connect(&list_, &CommandListView::ModeKeyReleased, this, [this] { session_.Modes().EndModes(); });
  connect(&list_, &CommandListView::ListFocusLost, this,
          [this] { session_.Modes().ListFocusLost(); });
  connect(&list_, &CommandListView::RunRequested, this, &CommandListControl::RunRow);
  connect(&model_, &CommandTableModel::TextRefused, this, [this](const QString&) {
    ShowErrorBox(&window_, tr("Shift_JIS（CP932）にない文字は使えません。"));
  });
  connect(&editor_, &RemoteDataEditor::RemoteDataSaveRequested, this,
          &CommandListControl::StoreEditedData);
  connect(&frontEnd, &QtSessionFrontEnd::Learned, this, &CommandListControl::ShowLearned);
  connect(&frontEnd, &QtSessionFrontEnd::FindResult, this, &CommandListControl::ShowFindResult);
}

void CommandListControl::ListView1SelectItem(int row) {
  editedCommand_ = model_.RecordAt(row);
  if (!editedCommand_) {
    editor_.SetEditedCommand(nullptr, {});
    editor_.LoadBinaryView({});
  } else {
    const auto record = session_.Rows().CopyOf(editedCommand_);
    editor_.SetEditedCommand(editedCommand_, record->Caption);
    editor_.LoadBinaryView(record->RemoteData);
  }
  editor_.ClearStatusLine();
}

void CommandListControl::ShowLearned(const CommandPtr&) {
  // The selected row shows its record again: the editor gets the learned bytes.
  ListView1SelectItem(list_.SelectedRow());
}

void CommandListControl::ShowFindResult(const QString& message) {
  // Shown aside: reception goes on, and the mode keys wait until it is dismissed.
  auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Velmora Remote"), message,
                              QMessageBox::Ok, &window_);
  box->setAttribute(Qt::WA_DeleteOnClose);
  connect(box, &QMessageBox::finished, this, [this] { session_.Modes().AcknowledgeFindResult(); });
  box->open();
}

void CommandListControl::StoreEditedData(const CommandPtr& record, const RemoteDataBlock& bytes) {
  if (const auto caption = session_.Edits().StoreRemoteData(record, bytes)) {
    ShowErrorBox(&window_,
                 FromCp932(*caption) +
                     tr(" はコマンドリストにないため、リモコンデータを保存できませんでした。"));
  }
}

void CommandListControl::RunRow(int row) {
  const CommandPtr record = model_.RecordAt(row);
  if (!record)
    return;
  // Off the GUI thread: a recorder that does not answer must not freeze the window.
  session_.RunOnWorker<CommandOutcome>(
      [this, record] { return session_.RunCommand(record); },
      [this](CommandOutcome outcome) {
        if (!outcome.Error.empty()) {
          ShowErrorBox(&window_, CoreMessage(outcome.Error));
        } else if (!outcome.Ran) {
          ShowErrorBox(&window_, tr("コマンドのプログラムを起動できませんでした。"));
        }
      });
}

}  // namespace velmora
