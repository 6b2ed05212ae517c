/*
 * Moves a block of bytes into the cells of a grid and back, and settles when the user is asked to
 * store an edit. Typing marks the data modified; a focus change out of the grid, a reload or a
 * change of command then leads to Ask(), which copies the bytes and their command into asked_
 * before putting the question. The answer arrives through Answered(), which works on that copy
 * alone. The load counter loads_ tells whether the grid still shows what was asked about, and so
 * whether the flags for modified and declined may be touched. Only one question is open at a time.
 */
#include "ui/main_window/remote_data_editor.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "matching/bit_pattern.h"
#include "ui/look/program_fonts.h"
#include "ui/main_window/remote_data_grid.h"
#include "ui/text/ui_text.h"

namespace velmora {

namespace {

constexpr int kBytesPerRow = RemoteDataGrid::kColumnCount;
constexpr double kStatusFontPixels = 11;

// Two upper-case hexadecimal digits: offset 16 gives "10", offset 224 gives "E0".
QString RowHeader(int offset) {
  return QStringLiteral("%1").arg(offset, 2, 16, QLatin1Char('0')).toUpper();
}

// The question as a message box over the window, answered when it is dismissed. Nothing
// waits for it: the program goes on (and may close) meanwhile.
void AskWithMessageBox(QWidget* parent, const QString& question, std::function<void(bool)> answer) {
  auto* box = new QMessageBox(QMessageBox::Information, QGuiApplication::applicationDisplayName(),
                              question, QMessageBox::Yes | QMessageBox::No, parent);
  box->setAttribute(Qt::WA_DeleteOnClose);
  // With the parent as context, the connection ends when the parent is destroyed, and the answer
  // is then never given. Every result other than Yes counts as No.
  QObject::connect(box, &QMessageBox::finished, parent, [answer = std::move(answer)](int result) {
    answer(result == QMessageBox::Yes);
  });
  box->open();
}

}  // namespace

RemoteDataEditor::RemoteDataEditor(QWidget* parent)
    : QWidget(parent), grid_(new RemoteDataGrid(this)), statusLine_(new QLineEdit(this)) {
  statusLine_->setReadOnly(true);
  statusLine_->setFocusPolicy(Qt::ClickFocus);
  statusLine_->setFont(TahomaFont(kStatusFontPixels));
  statusLine_->setAccessibleName(QStringLiteral("Address"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(grid_, 1);
  layout->addWidget(statusLine_);
  saveQuestion_ = [this](const QString& question, std::function<void(bool)> answer) {
    AskWithMessageBox(this, question, std::move(answer));
  };

  connect(grid_, &RemoteDataGrid::KeyTyped, this, [this] { SetModified(true); });
  connect(grid_, &QTableWidget::currentCellChanged, this,
          [this](int row, int column, int, int) { ShowCell(row, column); });
  // A cell whose text changes while selected is described anew.
  connect(grid_, &QTableWidget::cellChanged, this, [this](int row, int column) {
    if (row == grid_->currentRow() && column == grid_->currentColumn()) {
      ShowCell(row, column);
    }
  });
  // Listening to the whole application catches the focus leaving a cell editor too, which is a
  // child of the grid and not the grid itself.
  connect(qApp, &QApplication::focusChanged, this, &RemoteDataEditor::OnFocusChanged);
  UpdateAccessibleValue();
}

void RemoteDataEditor::LoadBinaryView(std::span<const std::uint8_t> stream) {
  // Must come before anything below touches the cells: Ask() reads the old bytes out of them.
  KeepAsideUnaskedEdit();
  // Filling the cells would otherwise raise cellChanged and currentCellChanged and rewrite the
  // status line during the load.
  const QSignalBlocker blocker(grid_);
  // Closes an editor still open when nothing was asked, so that its old text cannot be committed
  // into a cell filled below.
  grid_->CommitEdit();
  // Counted up after the old edit was set aside, so that edit carries the previous number and its
  // answer leaves the flags of the new data alone.
  ++loads_;
  // Rounded up to whole rows: 17 bytes give (17 + 15) / 16 = 2 rows, 240 bytes give 15, and none
  // give 0.
  const int rows = static_cast<int>((stream.size() + kBytesPerRow - 1) / kBytesPerRow);
  grid_->setRowCount(std::min(rows, RemoteDataGrid::kMaxRowCount));
  for (std::size_t k = 0; k < stream.size() && k < kRemoteDataSize; ++k) {
    const int row = static_cast<int>(k / kBytesPerRow);
    const int column = static_cast<int>(k % kBytesPerRow);
    const QString text = QStringLiteral("%1").arg(stream[k], 2, 16, QLatin1Char('0')).toUpper();
    if (QTableWidgetItem* item = grid_->item(row, column)) {
      item->setText(text);
    } else {
      grid_->setItem(row, column, new QTableWidgetItem(text));
    }
    if (column == 0) {
      grid_->setVerticalHeaderItem(row, new QTableWidgetItem(RowHeader(static_cast<int>(k))));
    }
  }
  // A short stream leaves the rest of its last row empty, not showing what was there before.
  for (int k = static_cast<int>(stream.size()); k < grid_->rowCount() * kBytesPerRow; ++k) {
    // With 17 bytes in two rows, this empties cells 17 to 31 where they have an item; a cell
    // without one is already empty.
    if (QTableWidgetItem* item = grid_->item(k / kBytesPerRow, k % kBytesPerRow)) {
      item->setText(QString());
    }
  }
  grid_->clearSelection();
  grid_->setCurrentCell(-1, -1);
  grid_->viewport()->update();
  modified_ = false;
  declined_ = false;
  UpdateAccessibleValue();
}

void RemoteDataEditor::SaveBinaryView(std::vector<std::uint8_t>& stream) const {
  for (int row = 0; row < grid_->rowCount(); ++row) {
    for (int column = 0; column < RemoteDataGrid::kColumnCount; ++column) {
      const QTableWidgetItem* item = grid_->item(row, column);
      // Adds 16 bytes for each row whatever the cells hold, so a byte's position in the result
      // stays its address in the grid.
      stream.push_back(
          static_cast<std::uint8_t>(item != nullptr ? CellByteValue(item->text()) : 0));
    }
  }
}

void RemoteDataEditor::SetEditedCommand(CommandPtr record, std::string caption) {
  if (record != editedRecord_)
    KeepAsideUnaskedEdit();
  // Replaced only after the old edit was dealt with, because Ask() takes the record and caption
  // from these fields.
  editedRecord_ = std::move(record);
  editedCaption_ = std::move(caption);
}

void RemoteDataEditor::ZeroClear() {
  const RemoteDataBlock zeros{};
  LoadBinaryView(zeros);
  // After the load, which ends the modified state.
  SetModified(true);
  // The question comes when the focus leaves the grid, so the grid has to hold it first.
  grid_->setFocus(Qt::OtherFocusReason);
}

void RemoteDataEditor::ClearStatusLine() {
  statusLine_->clear();
}

QString RemoteDataEditor::StatusLineText() const {
  return statusLine_->text();
}

void RemoteDataEditor::SetSaveQuestion(SaveQuestion question) {
  saveQuestion_ = std::move(question);
}

void RemoteDataEditor::SetModified(bool modified) {
  if (modified)
    declined_ = false;  // a new change: not yet asked about
  if (modified != modified_) {
    modified_ = modified;
    UpdateAccessibleValue();
  }
}

void RemoteDataEditor::UpdateAccessibleValue() {
  QString value = QStringLiteral("%1 bytes").arg(grid_->rowCount() * kBytesPerRow);
  if (modified_) {
    value += QStringLiteral(", modified");
  }
  grid_->setAccessibleDescription(value);
}

void RemoteDataEditor::ShowCell(int row, int column) {
  if (row < 0 || column < 0) {
    return;
  }
  // Row 2, column 3 is address 2 * 16 + 3 = 35, shown as 035 and 0x23, with 35 * 8 = 280 bits
  // before it.
  const int address = row * kBytesPerRow + column;
  const QTableWidgetItem* item = grid_->item(row, column);
  const int value = item != nullptr ? CellByteValue(item->text()) : 0;
  const std::string bits = IntToBin(value, 8);
  statusLine_->setText(QString::asprintf("Address: %.03d (0x%.02X) %d bits, Bitpattern is [%s]",
                                         address, address, address * 8, bits.c_str()));
}

bool RemoteDataEditor::IsInsideGrid(const QWidget* widget) const {
  return widget != nullptr && (widget == grid_ || grid_->isAncestorOf(widget));
}

void RemoteDataEditor::OnFocusChanged(QWidget* old, QWidget* now) {
  // Leaving means the focus went to another control of this window; switching to another
  // window, or the question's own box, is no leaving.
  if (IsInsideGrid(old) && now != nullptr && !IsInsideGrid(now) && now->window() == window()) {
    LeaveGrid();
  }
}

void RemoteDataEditor::LeaveGrid() {
  // Ask() reads the cells' items, which do not yet hold text that is still in an open editor.
  grid_->CommitEdit();
  if (modified_ && editedRecord_ && !asked_)
    Ask();  // again after a No, as long as the grid holds the edit
}

void RemoteDataEditor::KeepAsideUnaskedEdit() {
  if (modified_ && !declined_ && editedRecord_ && !asked_) {
    grid_->CommitEdit();
    Ask();
  }
}

void RemoteDataEditor::Ask() {
  std::vector<std::uint8_t> collected;
  SaveBinaryView(collected);
  AskedEdit edit;
  edit.Record = editedRecord_;
  // A grid of two rows collects 32 bytes; the rest of the block keeps the zeros it was initialised
  // with.
  std::copy_n(collected.begin(), std::min(collected.size(), edit.Data.size()), edit.Data.begin());
  edit.Load = loads_;
  // Set before the question is put, since a replaced question may answer within the call, and
  // Answered() ignores an answer when nothing is asked.
  asked_ = std::move(edit);
  saveQuestion_(
      FromCp932(editedCaption_) + tr(" のリモコンデータが変更されています。保存しますか？"),
      [editor = QPointer<RemoteDataEditor>(this)](bool store) {
        // The answer can come after the editor was destroyed; the guarded pointer is null by then.
        if (editor)
          editor->Answered(store);
      });
}

void RemoteDataEditor::Answered(bool store) {
  if (!asked_)
    return;
  const AskedEdit edit = std::move(*asked_);
  // Freed before the signal goes out, so that a receiver which reloads the grid finds no question
  // open. A second answer to the same question stops at the check above.
  asked_.reset();
  const bool stillShown = edit.Load == loads_;
  if (!store) {
    // Still modified: the question comes again when the grid is left, not when it is reloaded.
    declined_ = stillShown;
    return;
  }
  // After a reload the modified state belongs to other data and must stay as it is.
  if (stillShown)
    SetModified(false);
  emit RemoteDataSaveRequested(edit.Record, edit.Data);
}

}  // namespace velmora
