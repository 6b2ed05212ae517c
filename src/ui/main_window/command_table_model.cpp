/*
 * Feeds the command list from the session's table without handing the view a count it was not told
 * of. rows_ is the model's own row count; changes heard from the table are queued to the model's
 * thread, where OnTableChange() adjusts it between Qt's begin and end calls. data() reads through
 * Presented(), a cache of one row that is emptied by each table change and each successful edit.
 * setData() passes edits to the session's record edits and leaves the redraw to the change event
 * that follows. After Detach() the accessors answer with nothing and late events are dropped.
 */
#include "ui/main_window/command_table_model.h"

#include <QBrush>
#include <QMetaObject>
#include <QStringList>

#include "command_table/command_category.h"
#include "session/conflict_marks.h"
#include "session/row_presenter.h"
#include "ui/text/core_message.h"
#include "ui/text/ui_text.h"

namespace velmora {

namespace {
// Behind the state image of a row whose signal conflicts with another's.
const QColor kConflictBackground(255, 200, 80);

// One line per partner, joined with line breaks. ShadowsRecord picks the direction: when set, the
// partner wins and its row runs; when clear, this command wins over the partner's button.
QString ConflictTip(const std::vector<ConflictMarks::Partner>& partners) {
  QStringList lines;
  for (const ConflictMarks::Partner& p : partners) {
    const QString other = QStringLiteral("row %1 (%2)").arg(p.Row).arg(FromCp932(p.Caption));
    lines << (p.ShadowsRecord
                  ? QStringLiteral("Shadowed by %1: its button runs row %2.").arg(other).arg(p.Row)
                  : QStringLiteral("Shadows %1: the button of row %2 runs this command.")
                        .arg(other)
                        .arg(p.Row));
  }
  return lines.join(QLatin1Char('\n'));
}

// Indexed by column number, so the order must be that of the column constants. The macro only
// marks the texts for translation; ColumnHeader() looks them up with tr(), which works as long as
// the context here is the class's full name.
const char* const kHeaders[kCommandColumnCount] = {
    QT_TRANSLATE_NOOP("velmora::CommandTableModel", "カテゴリ"),
    QT_TRANSLATE_NOOP("velmora::CommandTableModel", "メモ"),
    QT_TRANSLATE_NOOP("velmora::CommandTableModel", "キャプション"),
    QT_TRANSLATE_NOOP("velmora::CommandTableModel", "コマンド"),
    QT_TRANSLATE_NOOP("velmora::CommandTableModel", "付随コマンド"),
    QT_TRANSLATE_NOOP("velmora::CommandTableModel", "付随データ"),
    QT_TRANSLATE_NOOP("velmora::CommandTableModel", "リモコンデータハッシュ"),
};
}  // namespace

CommandTableModel::CommandTableModel(TableView& rows, RecordEdits& edits, QObject* parent)
    : QAbstractTableModel(parent), view_(rows), edits_(edits) {
  // The starting count, against which the first row of each later append event is compared.
  rows_ = static_cast<int>(view_.Count());
  // Heard on whichever thread changed the table; handled on this model's thread, in order.
  subscription_ = view_.Subscribe([this](const TableChange& change) {
    // The change is copied into the queued call because the reference may not outlive this
    // callback. Queued even on the model's own thread, so the view is never told of a change from
    // inside the call that made it.
    QMetaObject::invokeMethod(
        this, [this, change] { OnTableChange(change); }, Qt::QueuedConnection);
  });
}

CommandTableModel::~CommandTableModel() {
  // The callback holds a bare pointer to this model, so it has to be withdrawn before the model
  // goes. Calls already queued are dropped by Qt along with their receiver.
  view_.Unsubscribe(subscription_);
}

QString CommandTableModel::ColumnHeader(int column) {
  // Qt may ask for any section; a number outside the table gives an empty text instead of reading
  // past kHeaders.
  return column >= 0 && column < kCommandColumnCount ? tr(kHeaders[column]) : QString();
}

int CommandTableModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and cells have no children. The answer is rows_, not the table's
  // live count: a view must not meet rows that were not announced by an insert or a reset.
  return parent.isValid() ? 0 : rows_;
}

int CommandTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kCommandColumnCount;
}

CommandPtr CommandTableModel::RecordAt(int row) const {
  if (detached_ || row < 0 || row >= rows_)
    return nullptr;
  return view_.At(static_cast<std::size_t>(row));
}

const CommandRow* CommandTableModel::Presented(int row) const {
  // The row number is the cache's only key, so whatever changes the rows must reset presented_.
  // The pointer returned leads into the cache and holds only until another row is presented or the
  // cache is reset.
  if (!presented_ || presented_->first != row) {
    auto shown = view_.Present(static_cast<std::size_t>(row));
    if (!shown)
      return nullptr;
    presented_.emplace(row, std::move(*shown));
  }
  return &presented_->second;
}

QVariant CommandTableModel::data(const QModelIndex& index, int role) const {
  if (detached_ || !index.isValid() || index.row() >= rows_)
    return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::AccessibleTextRole: {
      const CommandRow* row = Presented(index.row());
      if (row == nullptr)
        return {};
      if (role == Qt::EditRole && index.column() == kColumnCommand) {
        // A hot key cell gives its editor the 16-bit number instead of the text, for example
        // 0x0041 for a stored 0x10041. setData() recognises a hot key by this same integer type.
        const CommandKindTraits* traits = KindTraitsOf(row->Category);
        if (traits != nullptr && traits->CommandCell == CommandCellEdit::kHotKey)
          return row->HotKey & 0xFFFF;
      }
      const std::string& text = row->Texts[static_cast<std::size_t>(index.column())];
      // The kind's name is the program's word, the other cells are the user's data.
      return index.column() == kColumnCategory ? CoreMessage(text) : FromCp932(text);
    }
    case kKindIconRole:
    case kStateImageRole:
    case kCategoryRole:
    case Qt::ToolTipRole:
    case Qt::BackgroundRole:
    case Qt::AccessibleDescriptionRole: {
      // These roles belong to the first column, except the category, which is answered for any
      // column because flags() asks for it with the index of a command cell.
      if (index.column() != kColumnCategory && role != kCategoryRole)
        return {};
      const CommandRow* row = Presented(index.row());
      if (row == nullptr)
        return {};
      if (role == kCategoryRole)
        return row->Category;
      if (role == kKindIconRole)
        return row->KindIcon;
      // Without marks the table is not asked for the record, and the empty partner list makes the
      // row count as free of conflicts.
      const CommandPtr record = marks_ ? view_.At(static_cast<std::size_t>(index.row())) : nullptr;
      const auto partners =
          record ? marks_->PartnersOf(record.get()) : std::vector<ConflictMarks::Partner>{};
      if (role == Qt::BackgroundRole)
        return partners.empty() ? QVariant() : QVariant(QBrush(kConflictBackground));
      if (role == Qt::ToolTipRole)
        return partners.empty() ? QVariant() : QVariant(ConflictTip(partners));
      if (!partners.empty())
        return QStringLiteral("conflict");
      if (role == kStateImageRole)
        return row->StateImage;
      // What the state image says, for screen readers.
      if (row->StateImage == kStateImageFound)
        return QStringLiteral("found");
      return row->StateImage == kStateImageLearned ? QStringLiteral("learned") : QString();
    }
    default:
      return {};
  }
}

QVariant CommandTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::AccessibleTextRole))
    return ColumnHeader(section);
  return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags CommandTableModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags result = QAbstractTableModel::flags(index);
  if (!index.isValid())
    return result;
  if (index.column() == kColumnMemo) {
    result |= Qt::ItemIsEditable;
  } else if (index.column() == kColumnCommand) {
    // Which editor a command cell gets depends on the row's kind, so a kind without traits or with
    // kNone stays read-only. setData() checks the kind again.
    const CommandKindTraits* traits = KindTraitsOf(data(index, kCategoryRole).toInt());
    if (traits != nullptr && traits->CommandCell != CommandCellEdit::kNone)
      result |= Qt::ItemIsEditable;
  }
  return result;
}

bool CommandTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || detached_ || !index.isValid())
    return false;
  const auto row = static_cast<std::size_t>(index.row());
  std::string text;
  int hotKey = 0;
  // The value's type tells the editors apart: an integer is a hot key, anything else is taken as
  // text.
  const bool isHotKey = value.typeId() == QMetaType::Int;
  if (isHotKey) {
    hotKey = value.toInt() & 0xFFFF;
    text = HotKeyText ? HotKeyText(hotKey) : std::string();
  } else {
    const auto cp932 = ToCp932(value.toString());
    // Text that does not fit the code page is refused before the record is touched; the signal
    // carries it as typed, so that the user can be told.
    if (!cp932) {
      emit TextRefused(value.toString());
      return false;
    }
    text = *cp932;
  }
  const CommandPtr record = view_.At(row);
  const CommandRow* shown = Presented(index.row());
  if (!record || shown == nullptr)
    return false;
  const CommandKindTraits* traits = KindTraitsOf(shown->Category);
  const CommandCellEdit cell = traits ? traits->CommandCell : CommandCellEdit::kNone;
  // Column, kind and value type must all agree. A text for a hot key cell, or an integer for a
  // memo, falls through to the refusal and nothing is stored.
  if (index.column() == kColumnMemo && !isHotKey) {
    edits_.SetMemo(record, text);
  } else if (index.column() == kColumnCommand && cell == CommandCellEdit::kCommandLine &&
             !isHotKey) {
    edits_.SetCommandLine(record, text);
  } else if (index.column() == kColumnCommand && cell == CommandCellEdit::kHotKey && isHotKey) {
    edits_.SetHotKey(record, hotKey, text);
  } else {
    return false;
  }
  // The change event follows through the event queue; until then the row shows the edit.
  presented_.reset();
  return true;
}

void CommandTableModel::ConflictMarksChanged() {
  // With no rows the last row would be -1 and the range would have no valid index.
  if (rows_ > 0) {
    emit dataChanged(index(0, kColumnCategory), index(rows_ - 1, kColumnCategory),
                     {Qt::BackgroundRole, Qt::ToolTipRole, Qt::AccessibleDescriptionRole});
  }
}

bool CommandTableModel::HoldsLearnedSignal(int row) const {
  if (detached_ || row < 0 || row >= rows_)
    return false;
  const auto copy = view_.CopyOf(static_cast<std::size_t>(row));
  return copy && copy->HasLearnedSignal();
}

void CommandTableModel::Detach() {
  // The flag and the count change between begin and end, so when the view asks again at the end of
  // the reset it finds no rows. The subscription stays until the destructor; events that still
  // arrive stop at the check in OnTableChange().
  beginResetModel();
  presented_.reset();
  detached_ = true;
  rows_ = 0;
  endResetModel();
}

void CommandTableModel::OnTableChange(const TableChange& change) {
  presented_.reset();
  if (detached_)
    return;
  switch (change.What) {
    case TableChange::Kind::kRowChanged: {
      const int row = static_cast<int>(change.First);
      // A row beyond the known count needs no signal: the view reads it when its own append or
      // reset event is handled.
      if (row < rows_)
        emit dataChanged(index(row, 0), index(row, kCommandColumnCount - 1));
      return;
    }
    case TableChange::Kind::kRowsAppended:
      // Only an append that starts where the known rows end can be shown as an insert: with 10
      // rows known, First 10 and Count 3 insert rows 10 to 12 and leave rows_ at 13.
      if (static_cast<int>(change.First) == rows_) {
        const int last = rows_ + static_cast<int>(change.Count) - 1;
        // The table may have grown further meanwhile; those rows come with their own event.
        beginInsertRows({}, rows_, last);
        rows_ = last + 1;
        endInsertRows();
        return;
      }
      Reconcile();
      return;
    case TableChange::Kind::kReset:
      Reconcile();
      return;
  }
}

void CommandTableModel::Reconcile() {
  // Events from several threads may arrive out of step with what the table holds now: show
  // the table as it is.
  beginResetModel();
  presented_.reset();
  // Events still queued may describe rows this count already includes. If it gives 13 and an
  // append with First 12 then arrives, 12 is not 13, so the table is counted again instead of a
  // row being added twice.
  rows_ = static_cast<int>(view_.Count());
  endResetModel();
}

}  // namespace velmora
