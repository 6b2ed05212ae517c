#include "ui/main_window/remote_data_editor.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "matching/bit_pattern.h"
#include "ui/common/program_fonts.h"
#include "ui/common/ui_text.h"
#include "ui/main_window/remote_data_grid.h"

namespace velmora {

namespace {

constexpr int kBytesPerRow = RemoteDataGrid::kColumnCount;
constexpr double kStatusFontPixels = 11;

QString RowHeader(int offset) {
  return QStringLiteral("%1").arg(offset, 2, 16, QLatin1Char('0')).toUpper();
}

bool AskWithMessageBox(QWidget* parent, const QString& question) {
  QMessageBox box(QMessageBox::Information, QGuiApplication::applicationDisplayName(), question,
                  QMessageBox::Yes | QMessageBox::No, parent);
  return box.exec() != QMessageBox::No;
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
  saveQuestion_ = [this](const QString& question) { return AskWithMessageBox(this, question); };

  connect(grid_, &RemoteDataGrid::KeyTyped, this, [this] { SetModified(true); });
  connect(grid_, &QTableWidget::currentCellChanged, this,
          [this](int row, int column, int, int) { ShowCell(row, column); });
  // A cell whose text changes while selected is described anew.
  connect(grid_, &QTableWidget::cellChanged, this, [this](int row, int column) {
    if (row == grid_->currentRow() && column == grid_->currentColumn()) {
      ShowCell(row, column);
    }
  });
  connect(qApp, &QApplication::focusChanged, this, &RemoteDataEditor::OnFocusChanged);
  UpdateAccessibleValue();
}

void RemoteDataEditor::LoadBinaryView(std::span<const std::uint8_t> stream) {
  const QSignalBlocker blocker(grid_);
  grid_->CommitEdit();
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
    if (QTableWidgetItem* item = grid_->item(k / kBytesPerRow, k % kBytesPerRow)) {
      item->setText(QString());
    }
  }
  grid_->clearSelection();
  grid_->setCurrentCell(-1, -1);
  grid_->viewport()->update();
  modified_ = false;
  UpdateAccessibleValue();
}

void RemoteDataEditor::SaveBinaryView(std::vector<std::uint8_t>& stream) const {
  for (int row = 0; row < grid_->rowCount(); ++row) {
    for (int column = 0; column < RemoteDataGrid::kColumnCount; ++column) {
      const QTableWidgetItem* item = grid_->item(row, column);
      stream.push_back(
          static_cast<std::uint8_t>(item != nullptr ? CellByteValue(item->text()) : 0));
    }
  }
}

void RemoteDataEditor::SetEditedCommand(std::optional<std::string> caption) {
  editedCaption_ = std::move(caption);
}

void RemoteDataEditor::ZeroClear() {
  const RemoteDataBlock zeros{};
  LoadBinaryView(zeros);
  SetModified(true);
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
  grid_->CommitEdit();
  if (!modified_ || !editedCaption_ || asking_) {
    return;
  }
  asking_ = true;
  const bool store =
      saveQuestion_(FromCp932(*editedCaption_) +
                    QStringLiteral(" のリモコンデータが変更されています。保存しますか？"));
  asking_ = false;
  if (!store) {
    return;  // still modified: the question comes again next time
  }
  std::vector<std::uint8_t> collected;
  SaveBinaryView(collected);
  RemoteDataBlock block{};
  std::copy_n(collected.begin(), std::min(collected.size(), block.size()), block.begin());
  SetModified(false);
  emit RemoteDataSaveRequested(block);
}

}  // namespace velmora
