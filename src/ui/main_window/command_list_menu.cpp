#include "ui/main_window/command_list_menu.h"

#include <QAbstractItemView>

#include "ui/main_window/command_table_model.h"

namespace velmora {

CommandListMenu::CommandListMenu(const CommandTableModel& model, QWidget* parent)
    : QMenu(parent),
      model_(model),
      send_(addAction(tr("送信"))),
      learnFromCapture_(addAction(tr("キャプチャから学習..."))),
      importRemote_(addAction(tr("リモコンを取り込む..."))) {
  connect(send_, &QAction::triggered, this, [this] {
    if (row_ >= 0)
      emit SendRequested(row_);
  });
  connect(learnFromCapture_, &QAction::triggered, this, [this] {
    if (row_ >= 0)
      emit LearnFromCaptureRequested(row_);
  });
  connect(importRemote_, &QAction::triggered, this, &CommandListMenu::ImportRemoteRequested);
}

void CommandListMenu::AttachTo(QAbstractItemView* view) {
  view->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& at) {
    // Comes before popup so that the menu opens with the right items enabled; beside the rows
    // indexAt gives an invalid index, whose row is -1.
    Prepare(view->indexAt(at).row());
    popup(view->viewport()->mapToGlobal(at));
  });
}

void CommandListMenu::Prepare(int row) {
  row_ = row;
  // An unset ReceptionOff keeps sending disabled.
  send_->setEnabled(row >= 0 && model_.HoldsLearnedSignal(row) && ReceptionOff && ReceptionOff());
  learnFromCapture_->setEnabled(row >= 0);
}

}  // namespace velmora
