#pragma once

#include <QStyledItemDelegate>

#include <map>

namespace velmora {

// How the command list draws and edits its cells: the first column shows the state image
// (learned, found) and the kind icon before the kind text; the memo of any row is edited in a
// text box, the command line of a kind-6 row in a combo box whose item "参照" browses for a
// program, the shortcut of a kind-7 row in a hot key box. Editors commit when they lose the
// focus; Enter commits the memo.
class CommandListDelegate final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit CommandListDelegate(QObject* parent = nullptr);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;

  // The caption of the combo box's browse item.
  static QString BrowseItem();

 protected:
  // The hot key box takes Enter, Tab and Escape as keys to capture; everything else of the
  // default handling (commit when the focus leaves) stays.
  bool eventFilter(QObject* object, QEvent* event) override;
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

 private:
  // The state image and the kind icon side by side, made once per pair.
  QIcon RowIcon(int stateImage, int kindIcon) const;
  void Browse(QWidget* combo) const;

  mutable std::map<std::pair<int, int>, QIcon> icons_;
};

}  // namespace velmora
