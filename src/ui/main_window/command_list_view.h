#pragma once

#include "ui/main_window/watermark_table_view.h"

namespace velmora {

// The command list: one whole row selected at most, the selection kept visible without the
// focus, the column widths of the design, and the mode keys: Ctrl held on a selected row arms
// learning, Ctrl+F find mode, and any key let go ends either. Auto-repeated key releases are
// not releases (holding Ctrl must keep learning on). A release of a mouse button over an
// editable cell of the selected row opens its in-place editor; a double click on a row asks
// for its command to run.
class CommandListView final : public WatermarkTableView {
  Q_OBJECT

 public:
  explicit CommandListView(QWidget* parent = nullptr);

  void setModel(QAbstractItemModel* model) override;
  // The selected row, or -1.
  int SelectedRow() const;
  void SelectRow(int row);
  // The design widths of the columns (pixels at 96 dpi), scaled with the font.
  void ApplyColumnWidths();
  // As wide as all the columns together.
  QSize sizeHint() const override;

 signals:
  void LearningKeyPressed(int row);
  void FindKeyPressed();
  void ModeKeyReleased();
  void ListFocusLost();
  void RunRequested(int row);
  // The selection moved to `row` (-1: none).
  void SelectedRowChanged(int row);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void OnSelectionChanged();
  int lastSelectedRow_ = -1;
};

}  // namespace velmora
