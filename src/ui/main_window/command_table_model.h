#pragma once

#include <QAbstractTableModel>

#include <functional>
#include <optional>
#include <string>

#include "session/record_edits.h"
#include "session/row_presenter.h"
#include "session/table_view.h"

namespace velmora {

class ConflictMarks;

// The command list's rows, presented row by row as the view asks: thousands of rows cost only
// the ones on screen. The row count the view knows changes only here, on the model's thread,
// when the table's change events arrive; a row's texts are taken once and kept until the next
// change, and rows that have gone meanwhile answer with nothing. Edits go through the
// session's record edits.
class CommandTableModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  // Extra roles for the delegate that paints the first column's two images.
  enum Role : int {
    kKindIconRole = Qt::UserRole + 1,  // int, -1 for none
    kStateImageRole,                   // int, -1 for none, 0 learned, 1 found
    kCategoryRole,                     // int, the record's kind
  };

  CommandTableModel(TableView& rows, RecordEdits& edits, QObject* parent = nullptr);
  ~CommandTableModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Memo of any row, the command line of a kind-6 row (EditRole, a QString); the shortcut of a
  // kind-7 row (EditRole, an int: the 16-bit hot key, whose display text becomes Command).
  // Refuses text that code page 932 cannot hold.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  // The marks of conflicts found after learning, shown in the state column (read on this
  // model's thread; null: none).
  void SetConflictMarks(const ConflictMarks* marks) { marks_ = marks; }
  // The marks changed: the state column is drawn again.
  void ConflictMarksChanged();
  // The record at `row` holds a learned signal.
  bool HoldsLearnedSignal(int row) const;

  // The record shown at `row`, or null.
  CommandPtr RecordAt(int row) const;
  // Until Detach(), the model follows the table; after it, it shows no rows and reads nothing
  // (shut-down: before the table is saved and freed).
  void Detach();

  // The display text (code page 932) of a 16-bit shortcut, stored as a kind-7 row's Command.
  std::function<std::string(int hotKey)> HotKeyText;

  // The header texts, also the accessible column names.
  static QString ColumnHeader(int column);

 signals:
  // setData refused a text that code page 932 cannot hold.
  void TextRefused(const QString& text);

 private:
  void OnTableChange(const TableChange& change);
  void Reconcile();
  // The row as presented, from the one-row cache.
  const CommandRow* Presented(int row) const;

  TableView& view_;
  RecordEdits& edits_;
  mutable std::optional<std::pair<int, CommandRow>> presented_;
  int subscription_ = 0;
  int rows_ = 0;
  bool detached_ = false;
  const ConflictMarks* marks_ = nullptr;
};

}  // namespace velmora
