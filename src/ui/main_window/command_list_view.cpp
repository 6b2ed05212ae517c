#include "ui/main_window/command_list_view.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>

#include "command_table/command_category.h"
#include "ui/text/core_message.h"

#include <algorithm>
#include <array>

namespace velmora {

namespace {
// Widths at 96 dpi of the design, for an 11-pixel font.
constexpr std::array<int, 7> kDesignWidths = {110, 50, 100, 100, 100, 50, 100};
constexpr double kDesignFontPixels = 11.0;
// The first column's two images (state and kind) and the margins around them and the text.
constexpr int kCategoryDecorationPixels = 2 * 16 + 16;
// The caption column shows whole what a scan fills in: a recorder's channel names
// ("あおぞらチャンネル") and the fixed commands' captions ("リモコン受信テスト").
constexpr int kCaptionColumn = 2;
constexpr int kCaptionCharacters = 9;
// A cell's text margins on both sides.
constexpr int kCellMarginPixels = 12;
}  // namespace

CommandListView::CommandListView(QWidget* parent) : WatermarkTableView(parent) {
  setSelectionBehavior(SelectRows);
  setSelectionMode(SingleSelection);
  setEditTriggers(NoEditTriggers);  // editors open on a mouse release, below
  setWordWrap(false);
  setShowGrid(false);
  setAlternatingRowColors(false);
  setTabKeyNavigation(false);
  setHorizontalScrollMode(ScrollPerPixel);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setStretchLastSection(false);
  // The selection stays visible while another control has the focus.
  QPalette p = palette();
  p.setColor(QPalette::Inactive, QPalette::Highlight,
             p.color(QPalette::Active, QPalette::Highlight));
  p.setColor(QPalette::Inactive, QPalette::HighlightedText,
             p.color(QPalette::Active, QPalette::HighlightedText));
  setPalette(p);
  setAccessibleName(tr("コマンドリスト"));
}

void CommandListView::setModel(QAbstractItemModel* model) {
  WatermarkTableView::setModel(model);
  if (selectionModel()) {
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CommandListView::OnSelectionChanged);
  }
  if (model) {
    // A reset (a scan that cleared the table) drops the selection without telling.
    connect(model, &QAbstractItemModel::modelReset, this, &CommandListView::OnSelectionChanged);
  }
  // Rows are one line high; fixed heights keep thousands of rows cheap.
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  ApplyColumnWidths();
}

void CommandListView::ApplyColumnWidths() {
  const double scale = std::max(1.0, QFontInfo(font()).pixelSize() / kDesignFontPixels);
  for (int column = 0; column < static_cast<int>(kDesignWidths.size()); ++column) {
    // A header text never clipped: "付随データ" is wider than its design width in any CJK font.
    const int design = static_cast<int>(kDesignWidths[static_cast<std::size_t>(column)] * scale);
    setColumnWidth(column, std::max(design, horizontalHeader()->sectionSizeHint(column)));
  }
  // Nor a kind's name: in English they are longer than the design width allows.
  int kindName = 0;
  for (int category = 0; category < kCategoryCount; ++category) {
    if (const CommandKindTraits* traits = KindTraitsOf(category))
      kindName = std::max(kindName, fontMetrics().horizontalAdvance(CoreMessage(traits->ShownAs)));
  }
  setColumnWidth(0, std::max(columnWidth(0), kindName + kCategoryDecorationPixels));
  const QFontMetrics metrics = fontMetrics();
  setColumnWidth(kCaptionColumn,
                 std::max(columnWidth(kCaptionColumn),
                          metrics.horizontalAdvance(QString(kCaptionCharacters, QChar(0x3042))) +
                              kCellMarginPixels));
}

QSize CommandListView::sizeHint() const {
  // Wide enough for every column; as high as any view.
  int columns = 0;
  for (int column = 0; column < horizontalHeader()->count(); ++column)
    columns += columnWidth(column);
  const int frame = 2 * frameWidth();
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  return {columns + frame + scrollBar, WatermarkTableView::sizeHint().height()};
}

int CommandListView::SelectedRow() const {
  if (!selectionModel())
    return -1;
  const QModelIndexList rows = selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

void CommandListView::SelectRow(int row) {
  if (!model() || row < 0 || row >= model()->rowCount()) {
    clearSelection();
    return;
  }
  selectRow(row);
  scrollTo(model()->index(row, 0));
}

void CommandListView::OnSelectionChanged() {
  const int row = SelectedRow();
  if (row == lastSelectedRow_)
    return;
  lastSelectedRow_ = row;
  emit SelectedRowChanged(row);
}

void CommandListView::keyPressEvent(QKeyEvent* event) {
  const int row = SelectedRow();
  if (row >= 0) {
    if (event->key() == Qt::Key_Control) {
      emit LearningKeyPressed(row);
      event->accept();
      return;
    }
    if (event->key() == Qt::Key_F && event->modifiers().testFlag(Qt::ControlModifier)) {
      emit FindKeyPressed();
      event->accept();
      return;
    }
  }
  WatermarkTableView::keyPressEvent(event);
}

void CommandListView::keyReleaseEvent(QKeyEvent* event) {
  // While a key is held, X11 sends a release and a press for every repeat.
  if (!event->isAutoRepeat())
    emit ModeKeyReleased();
  WatermarkTableView::keyReleaseEvent(event);
}

void CommandListView::focusOutEvent(QFocusEvent* event) {
  emit ListFocusLost();
  WatermarkTableView::focusOutEvent(event);
}

void CommandListView::mouseReleaseEvent(QMouseEvent* event) {
  WatermarkTableView::mouseReleaseEvent(event);
  const QModelIndex index = indexAt(event->position().toPoint());
  if (index.isValid() && index.row() == SelectedRow() &&
      (model()->flags(index) & Qt::ItemIsEditable)) {
    edit(index);
  }
}

void CommandListView::mouseDoubleClickEvent(QMouseEvent* event) {
  WatermarkTableView::mouseDoubleClickEvent(event);
  const int row = SelectedRow();
  if (row >= 0 && indexAt(event->position().toPoint()).isValid())
    emit RunRequested(row);
}

}  // namespace velmora
