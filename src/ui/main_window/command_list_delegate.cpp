#include "ui/main_window/command_list_delegate.h"

#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QPainter>

#include "command_table/command_category.h"
#include "session/row_presenter.h"
#include "ui/main_window/command_table_model.h"
#include "ui/pictures/program_pictures.h"
#include "ui/widgets/cp932_validator.h"
#include "ui/widgets/hot_key_edit.h"

namespace velmora {

namespace {
constexpr int kIconSize = 16;
}  // namespace

CommandListDelegate::CommandListDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QString CommandListDelegate::BrowseItem() {
  return tr("参照");
}

QIcon CommandListDelegate::RowIcon(int stateImage, int kindIcon) const {
  const auto key = std::make_pair(stateImage, kindIcon);
  if (const auto found = icons_.find(key); found != icons_.end())
    return found->second;
  QIcon icon;
  // Drawn at 1x and 2x so that it stays sharp on a high-density screen.
  for (const qreal ratio : {1.0, 2.0}) {
    // At ratio 2 this is 64 by 32 device pixels, while the painting below still works in 32 by 16
    // logical ones.
    QPixmap pixmap(QSize(2 * kIconSize, kIconSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // A negative number leaves its half transparent, so the other image and the text keep their
    // place.
    if (stateImage >= 0)
      StateImage(stateImage).paint(&painter, QRect(0, 0, kIconSize, kIconSize));
    if (kindIcon >= 0)
      KindImage(kindIcon).paint(&painter, QRect(kIconSize, 0, kIconSize, kIconSize));
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icons_.emplace(key, icon).first->second;
}

bool CommandListDelegate::eventFilter(QObject* object, QEvent* event) {
  // Returning false hands the key to the box itself; the base filter would take Tab, Enter and
  // Escape to commit or close the editor.
  if (qobject_cast<HotKeyEdit*>(object) &&
      (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
    return false;
  }
  return QStyledItemDelegate::eventFilter(object, event);
}

void CommandListDelegate::initStyleOption(QStyleOptionViewItem* option,
                                          const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  if (index.column() != kColumnCategory)
    return;
  const int state = index.data(CommandTableModel::kStateImageRole).toInt();
  const int kind = index.data(CommandTableModel::kKindIconRole).toInt();
  // The model answers nothing for the decoration role, so the base class leaves this feature off;
  // without it the style draws no icon.
  option->features |= QStyleOptionViewItem::HasDecoration;
  option->icon = RowIcon(state, kind);
  option->decorationSize = QSize(2 * kIconSize, kIconSize);
}

QWidget* CommandListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                           const QModelIndex& index) const {
  if (index.column() == kColumnMemo) {
    auto* edit = new QLineEdit(parent);
    edit->setValidator(new Cp932Validator(edit));
    edit->setAccessibleName(tr("メモ"));
    return edit;
  }
  if (index.column() != kColumnCommand)
    return nullptr;
  const CommandKindTraits* traits =
      KindTraitsOf(index.data(CommandTableModel::kCategoryRole).toInt());
  // A category without traits counts as kNone and gets no editor.
  const CommandCellEdit cell = traits ? traits->CommandCell : CommandCellEdit::kNone;
  if (cell == CommandCellEdit::kCommandLine) {
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    // Otherwise Enter would add the typed command line to the drop-down list.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItem(BrowseItem());
    combo->lineEdit()->setValidator(new Cp932Validator(combo));
    combo->setAccessibleName(tr("コマンド"));
    // activated comes with a user's choice even if the item is already current, so the browse item
    // works again after a cancelled dialog.
    connect(combo, &QComboBox::activated, combo, [this, combo](int item) {
      if (item == 0)
        Browse(combo);
    });
    return combo;
  }
  if (cell == CommandCellEdit::kHotKey) {
    auto* hotKey = new HotKeyEdit(parent);
    return hotKey;
  }
  return nullptr;
}

void CommandListDelegate::Browse(QWidget* combo) const {
  // A child of the editor: the editor keeps its place while the dialog has the focus.
  auto* dialog = new QFileDialog(combo, QString(), QString(),
                                 QStringLiteral("Executable (*.exe);;All Files (*)"));
  dialog->selectNameFilter(QStringLiteral("All Files (*)"));
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  auto* box = static_cast<QComboBox*>(combo);
  connect(dialog, &QFileDialog::fileSelected, box,
          [box](const QString& file) { box->setEditText(file); });
  connect(dialog, &QFileDialog::rejected, box, [box] {
    // Cancelled: the browse item's caption is no command line.
    if (box->currentText() == BrowseItem())
      box->setEditText(QString());
  });
  // open() returns at once; the answer comes later through the connections above.
  dialog->open();
}

void CommandListDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  if (auto* hotKey = qobject_cast<HotKeyEdit*>(editor)) {
    hotKey->SetHotKey(index.data(Qt::EditRole).toInt());
  } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    combo->setEditText(index.data(Qt::EditRole).toString());
  } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
    edit->setText(index.data(Qt::EditRole).toString());
  }
}

void CommandListDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                       const QModelIndex& index) const {
  if (auto* hotKey = qobject_cast<HotKeyEdit*>(editor)) {
    // The model tells a hot key from text by the variant holding an int.
    model->setData(index, hotKey->HotKey(), Qt::EditRole);
  } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    QString text = combo->currentText();
    // Choosing the browse item puts its caption into the edit field; a commit while it still
    // stands there stores an empty command line.
    if (text == BrowseItem())
      text.clear();
    model->setData(index, text, Qt::EditRole);
  } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
    model->setData(index, edit->text(), Qt::EditRole);
  }
}

void CommandListDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                               const QModelIndex&) const {
  // Over the cell, as wide as its column; taller editors keep their own height.
  QRect rect = option.rect;
  // With a cell 18 pixels high and an editor asking for 24, the editor gets 24 and reaches over
  // what lies below.
  rect.setHeight(std::max(rect.height(), editor->sizeHint().height()));
  editor->setGeometry(rect);
}

}  // namespace velmora
