#include "ui/main_window/command_table_model.h"

#include <QBrush>
#include <QMetaObject>
#include <QStringList>

#include "command_table/command_category.h"
#include "session/conflict_marks.h"
#include "session/row_presenter.h"
#include "ui/common/ui_text.h"

namespace velmora {

namespace {
// Behind the state image of a row whose signal conflicts with another's.
const QColor kConflictBackground(255, 200, 80);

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

const char* const kHeaders[kCommandColumnCount] = {
    "カテゴリ",     "メモ",       "キャプション",           "コマンド",
    "付随コマンド", "付随データ", "リモコンデータハッシュ",
};
}  // namespace

CommandTableModel::CommandTableModel(CommandTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table) {
  rows_ = static_cast<int>(table_.Count());
  // Heard on whichever thread changed the table; handled on this model's thread, in order.
  subscription_ = table_.Subscribe([this](const TableChange& change) {
    QMetaObject::invokeMethod(
        this, [this, change] { OnTableChange(change); }, Qt::QueuedConnection);
  });
}

CommandTableModel::~CommandTableModel() {
  table_.Unsubscribe(subscription_);
}

QString CommandTableModel::ColumnHeader(int column) {
  return column >= 0 && column < kCommandColumnCount ? QString::fromUtf8(kHeaders[column])
                                                     : QString();
}

int CommandTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int CommandTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kCommandColumnCount;
}

CommandPtr CommandTableModel::RecordAt(int row) const {
  if (detached_ || row < 0 || row >= rows_)
    return nullptr;
  return table_.At(static_cast<std::size_t>(row));
}

QVariant CommandTableModel::data(const QModelIndex& index, int role) const {
  if (detached_ || !index.isValid() || index.row() >= rows_)
    return {};
  const auto row = static_cast<std::size_t>(index.row());
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::AccessibleTextRole: {
      std::string text;
      {
        auto access = table_.Lock();
        if (row >= access.Count())
          return {};
        TVelmoraCommands& record = *access.At(row);
        // A record shown for the first time gets its derived texts computed and kept.
        if (index.column() == kColumnRemoteDataHash && record.RemoteDataHash.empty())
          record.UpdateDerivedTexts();
        if (role == Qt::EditRole && index.column() == kColumnCommand && record.Category == ccHotKey)
          return record.HotKey & 0xFFFF;
        text = PresentColumn(record, index.column());
      }
      return FromCp932(text);
    }
    case kKindIconRole:
    case kStateImageRole:
    case kCategoryRole:
    case Qt::ToolTipRole:
    case Qt::BackgroundRole:
    case Qt::AccessibleDescriptionRole: {
      if (index.column() != kColumnCategory && role != kCategoryRole)
        return {};
      const auto access = table_.Read();
      if (row >= access.Count())
        return {};
      const TVelmoraCommands& record = access.At(row);
      if (role == kCategoryRole)
        return int{record.Category};
      if (role == kKindIconRole) {
        const auto info = CategoryInfoOf(record.Category);
        return info ? info->icon : -1;
      }
      const auto partners =
          marks_ ? marks_->PartnersOf(&record) : std::vector<ConflictMarks::Partner>{};
      if (role == Qt::BackgroundRole)
        return partners.empty() ? QVariant() : QVariant(QBrush(kConflictBackground));
      if (role == Qt::ToolTipRole)
        return partners.empty() ? QVariant() : QVariant(ConflictTip(partners));
      if (!partners.empty())
        return QStringLiteral("conflict");
      const int state = PresentStateImage(record);
      if (role == kStateImageRole)
        return state;
      // What the state image says, for screen readers.
      if (state == kStateImageFound)
        return QStringLiteral("found");
      return state == kStateImageLearned ? QStringLiteral("learned") : QString();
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
    const int category = data(index, kCategoryRole).toInt();
    if (category == ccExecute || category == ccHotKey)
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
  const bool isHotKey = value.typeId() == QMetaType::Int;
  if (isHotKey) {
    hotKey = value.toInt() & 0xFFFF;
    text = HotKeyText ? HotKeyText(hotKey) : std::string();
  } else {
    const auto cp932 = ToCp932(value.toString());
    if (!cp932) {
      emit TextRefused(value.toString());
      return false;
    }
    text = *cp932;
  }
  auto access = table_.Lock();
  if (row >= access.Count())
    return false;
  TVelmoraCommands& record = *access.At(row);
  if (index.column() == kColumnMemo && !isHotKey) {
    record.Memo = text;
  } else if (index.column() == kColumnCommand && record.Category == ccExecute && !isHotKey) {
    record.Command = text;
  } else if (index.column() == kColumnCommand && record.Category == ccHotKey && isHotKey) {
    record.Command = text;
    record.HotKey = hotKey;
  } else {
    return false;
  }
  // Neither field enters the identity key, so the key index stays valid.
  access.MarkChanged(row);
  return true;
}

void CommandTableModel::ConflictMarksChanged() {
  if (rows_ > 0) {
    emit dataChanged(index(0, kColumnCategory), index(rows_ - 1, kColumnCategory),
                     {Qt::BackgroundRole, Qt::ToolTipRole, Qt::AccessibleDescriptionRole});
  }
}

bool CommandTableModel::HoldsLearnedSignal(int row) const {
  if (detached_ || row < 0 || row >= rows_)
    return false;
  const auto access = table_.Read();
  return static_cast<std::size_t>(row) < access.Count() &&
         access.At(static_cast<std::size_t>(row)).RemoteData != RemoteDataBlock{};
}

void CommandTableModel::Detach() {
  beginResetModel();
  detached_ = true;
  rows_ = 0;
  endResetModel();
}

void CommandTableModel::OnTableChange(const TableChange& change) {
  if (detached_)
    return;
  switch (change.What) {
    case TableChange::Kind::kRowChanged: {
      const int row = static_cast<int>(change.First);
      if (row < rows_)
        emit dataChanged(index(row, 0), index(row, kCommandColumnCount - 1));
      return;
    }
    case TableChange::Kind::kRowsAppended:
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
  rows_ = static_cast<int>(table_.Count());
  endResetModel();
}

}  // namespace velmora
