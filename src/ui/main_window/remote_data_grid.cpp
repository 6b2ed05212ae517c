/*
 * Draws a table of bytes in fixed square cells and filters what is typed into it. Keys reach it by
 * two ways, the grid's own key handler and an event filter on the open cell editor; both use
 * Judge(), so a digit gets the same treatment either way. The headers, the delegate and the corner
 * button take the cell side from the grid or are sized by it, and scale the design's pixel
 * measures by that side over 24. Cell texts are kept as typed or loaded; padding to two digits and
 * the reading as a number happen when they are shown or saved.
 */
#include "ui/main_window/remote_data_grid.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>

#include <bit>
#include <cmath>

#include "ui/look/program_fonts.h"

namespace velmora {

namespace {

// Design measures in pixels, for a cell of 24 and the grid's 13-pixel font.
constexpr int kDesignCell = 24;
constexpr double kDesignFontPixels = 13;
constexpr double kDesignAscent = 11;  // of the design's font: where its text stands on a line
constexpr double kHeaderTextLeft = 5;
constexpr double kHeaderRowTextLeft = 9;
constexpr double kHeaderTextTop = 5;
constexpr double kDataTextLeft = 5;
constexpr double kDataTextTop = 7;
constexpr double kBarHeight = 5;
constexpr int kMaxCellTextLength = 2;

const QColor kHeaderFill(187, 204, 221);

bool IsHexDigit(QChar c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// Draws `text` with its top at (left, top) of `cell`, in design pixels scaled by `scale`, as
// the design's font would stand there whatever the ascent of the font in use.
void DrawCellText(QPainter& painter, const QRect& cell, double left, double top, double scale,
                  const QString& text) {
  painter.setPen(Qt::black);
  // A point given to drawText() is the baseline, not the top, so the design's ascent is added. At
  // scale 1 a data text with top 7 has its baseline 7 + 11 = 18 pixels below the cell's top.
  painter.drawText(QPointF(cell.left() + left * scale, cell.top() + (top + kDesignAscent) * scale),
                   text);
}

QColor GridLineColor(const QWidget* widget) {
  QStyleOptionViewItem option;
  option.initFrom(widget);
  // The style hands the colour over as an int holding a packed QRgb, hence the cast back.
  return QColor::fromRgba(static_cast<QRgb>(
      widget->style()->styleHint(QStyle::SH_Table_GridLineColor, &option, widget)));
}

void DrawHeaderCell(QPainter& painter, const QRect& cell, const QColor& lineColor) {
  painter.fillRect(cell, kHeaderFill);
  painter.setPen(lineColor);
  painter.drawLine(cell.topRight(), cell.bottomRight());
  painter.drawLine(cell.bottomLeft(), cell.bottomRight());
}

// The header row and the header column, in the header fill with their texts where the design
// puts them.
class RemoteDataHeader : public QHeaderView {
 public:
  RemoteDataHeader(Qt::Orientation orientation, RemoteDataGrid* grid)
      : QHeaderView(orientation, grid), grid_(grid) {
    setSectionResizeMode(QHeaderView::Fixed);
    setHighlightSections(false);
    setMinimumSectionSize(1);
  }

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
    // The line colour is asked for the grid, not for this header, so that the lines match those
    // between the data cells.
    DrawHeaderCell(*painter, rect, GridLineColor(grid_));
    const double scale = grid_->CellSize() / static_cast<double>(kDesignCell);
    const double left = orientation() == Qt::Horizontal ? kHeaderRowTextLeft : kHeaderTextLeft;
    painter->setFont(grid_->font());
    DrawCellText(*painter, rect, left, kHeaderTextTop, scale,
                 model()->headerData(logicalIndex, orientation()).toString());
  }

  QSize sectionSizeFromContents(int) const override {
    return {grid_->CellSize(), grid_->CellSize()};
  }

 private:
  RemoteDataGrid* grid_;
};

}  // namespace

// Draws the data cells and makes their editors take what the grid takes.
class RemoteDataCellDelegate : public QStyledItemDelegate {
 public:
  explicit RemoteDataCellDelegate(RemoteDataGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const QRect cell = option.rect;
    const QString text = index.data().toString();
    const double scale = grid_->CellSize() / static_cast<double>(kDesignCell);
    // The view uses one painter for many cells; pen, brush and font must not carry over to the
    // next.
    painter->save();
    painter->fillRect(cell, Qt::white);
    painter->fillRect(QRectF(cell.left(), cell.top(), cell.width(), kBarHeight * scale),
                      BitBarColor(CellByteValue(text)));
    painter->setFont(grid_->font());
    // An empty cell looks like a zero, with "00" and the grey bar, while its item stays empty.
    DrawCellText(*painter, cell, kDataTextLeft, kDataTextTop, scale, ShownCellText(text));
    if (option.state.testFlag(QStyle::State_Selected)) {
      // The cell stays white as designed; a frame shows it is selected.
      const QColor frame = option.palette.color(
          option.state.testFlag(QStyle::State_Active) ? QPalette::Active : QPalette::Inactive,
          QPalette::Highlight);
      // A pen is centred on its path, so the rectangle is drawn in by half the width to keep the
      // frame inside the cell. At scale 1 the frame is 2 pixels wide and moves in by 1.
      const qreal width = std::max(1.0, std::round(2 * scale));
      painter->setPen(QPen(frame, width));
      painter->setBrush(Qt::NoBrush);
      painter->drawRect(QRectF(cell).adjusted(width / 2, width / 2, -width / 2, -width / 2));
    }
    painter->restore();
  }

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
      line->setFont(grid_->font());
      QObject::connect(line, &QLineEdit::textChanged, line, [line](const QString& t) {
        if (t.size() > kMaxCellTextLength) {
          // Keeps the first two characters, so "1A2" becomes "1A"; this also covers pasted text.
          // setText() raises textChanged once more, with a text short enough to end there.
          line->setText(t.left(kMaxCellTextLength));
        }
      });
    }
    return editor;
  }

  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    QStyledItemDelegate::setEditorData(editor, index);
    // Installed here, after the view's own filter, so that it sees every key first.
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
      grid_->WatchEditor(line);
    }
  }

 private:
  RemoteDataGrid* grid_;
};

int CellByteValue(const QString& cellText) {
  bool ok = false;
  // "1G" fails to convert and "100" is 256, above a byte; both give 0.
  const int value = cellText.toInt(&ok, 16);
  return ok && value >= 0 && value <= 0xFF ? value : 0;
}

QString ShownCellText(const QString& cellText) {
  return cellText.rightJustified(kMaxCellTextLength, u'0');
}

QColor BitBarColor(int byteValue) {
  const int bits = std::popcount(static_cast<unsigned>(byteValue & 0xFF));
  // Each set bit adds 16 to green: 0xF0 has four, giving 127 + 64 = 191, and eight give 127 + 128
  // = 255, the highest a channel can hold.
  return {127, 127 + 16 * bits, 127};
}

RemoteDataGrid::RemoteDataGrid(QWidget* parent) : QTableWidget(0, kColumnCount, parent) {
  setHorizontalHeader(new RemoteDataHeader(Qt::Horizontal, this));
  setVerticalHeader(new RemoteDataHeader(Qt::Vertical, this));
  setItemDelegate(new RemoteDataCellDelegate(this));
  QStringList columns;
  for (int column = 0; column < kColumnCount; ++column) {
    columns << QString::number(column, 16).toUpper();
  }
  setHorizontalHeaderLabels(columns);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                  QAbstractItemView::EditKeyPressed);
  setWordWrap(false);
  // Tab then moves the focus on to the next control instead of the next cell.
  setTabKeyNavigation(false);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setAccessibleName(tr("リモコンデータ"));
  setFont(GothicFont(kDesignFontPixels));
  if (auto* corner = findChild<QAbstractButton*>()) {
    // The button in the corner between the headers belongs to the table view and paints itself;
    // the filter paints it like a header cell instead.
    corner->installEventFilter(this);
  }
  // Needs the headers installed and the font set above. Later font changes come in through
  // changeEvent().
  UpdateCellSize();
}

void RemoteDataGrid::UpdateCellSize() {
  // A font set in pixels reports a point size of -1, so its pixel size is taken directly. At 96
  // dots per inch, 9.75 points are 13 pixels.
  const double fontPixels =
      font().pointSizeF() > 0 ? font().pointSizeF() * logicalDpiY() / 72.0 : font().pixelSize();
  // 13 pixels give a side of 24 and 26 pixels give 48; a smaller font does not shrink the cell
  // below 24.
  cellSize_ = std::max(kDesignCell,
                       static_cast<int>(std::lround(kDesignCell * fontPixels / kDesignFontPixels)));
  for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
    header->setDefaultSectionSize(cellSize_);
    header->setMinimumSectionSize(cellSize_);
  }
  horizontalHeader()->setFixedHeight(cellSize_);
  verticalHeader()->setFixedWidth(cellSize_);
  updateGeometry();
}

QSize RemoteDataGrid::sizeHint() const {
  const int frame = 2 * frameWidth();
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  // Room for 16 columns and the header column, and for the header row with four data rows. At a
  // side of 24 that is 408 by 120 pixels, before the frame and the scroll bar.
  return {cellSize_ * (kColumnCount + 1) + frame + scrollBar, cellSize_ * 5 + frame};
}

void RemoteDataGrid::CommitEdit() {
  if (state() != QAbstractItemView::EditingState) {
    return;
  }
  if (QWidget* editor = indexWidget(currentIndex())) {
    // The text has to be written to the model before closeEditor() gives the editor up. NoHint
    // keeps the view from opening another cell.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
}

// Decides on the character alone: "7" and "A" pass, "a" is to be turned into "A", and "g" or a
// space is dropped.
RemoteDataGrid::KeyVerdict RemoteDataGrid::Judge(const QKeyEvent& event) {
  const QString text = event.text();
  if (text.isEmpty() || text.front() < u' ') {
    return KeyVerdict::kPass;  // Backspace, Enter, Escape and keys without a character
  }
  if (text.size() != 1 || !IsHexDigit(text.front())) {
    return KeyVerdict::kDrop;
  }
  return text.front().isLower() ? KeyVerdict::kUpperCase : KeyVerdict::kPass;
}

// Gets the keys typed while a cell is selected but not open; once an editor is open, its keys come
// through eventFilter().
void RemoteDataGrid::keyPressEvent(QKeyEvent* event) {
  if (!event->text().isEmpty()) {
    emit KeyTyped();
  }
  switch (Judge(*event)) {
    case KeyVerdict::kPass:
      QTableWidget::keyPressEvent(event);
      return;
    case KeyVerdict::kDrop:
      event->accept();
      return;
    case KeyVerdict::kUpperCase: {
      // The text of a key event cannot be changed, so a copy with the upper-case letter goes to
      // the base class, which may open an editor with it.
      QKeyEvent upper(event->type(), event->key(), event->modifiers(), event->text().toUpper(),
                      event->isAutoRepeat(), event->count());
      QTableWidget::keyPressEvent(&upper);
      // Qt looks at the original event to decide whether the key goes on to the parent widget, so
      // it takes over the copy's result.
      event->setAccepted(upper.isAccepted());
      return;
    }
  }
}

void RemoteDataGrid::WatchEditor(QLineEdit* editor) {
  // The filter installed last is called first. Installing the same one again only moves it back to
  // the front, so repeated calls for one editor do no harm.
  editor->installEventFilter(this);
}

bool RemoteDataGrid::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Paint && qobject_cast<QAbstractButton*>(watched) != nullptr) {
    auto* corner = static_cast<QWidget*>(watched);
    QPainter painter(corner);
    DrawHeaderCell(painter, corner->rect(), GridLineColor(this));
    // Keeps the button from painting itself over this.
    return true;
  }
  if (event->type() == QEvent::KeyPress && !forwarding_ &&
      qobject_cast<QLineEdit*>(watched) != nullptr) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (!key->text().isEmpty()) {
      emit KeyTyped();
    }
    switch (Judge(*key)) {
      case KeyVerdict::kPass:
        break;
      case KeyVerdict::kDrop:
        // Ends the key here; the editor never sees it.
        return true;
      case KeyVerdict::kUpperCase: {
        QKeyEvent upper(key->type(), key->key(), key->modifiers(), key->text().toUpper(),
                        key->isAutoRepeat(), key->count());
        // sendEvent() brings the copy back through this filter. The flag lets it pass on to the
        // editor without a second KeyTyped for the same key.
        forwarding_ = true;
        QCoreApplication::sendEvent(watched, &upper);
        forwarding_ = false;
        // The copy has taken the place of the original, which would otherwise add the letter again
        // in lower case.
        return true;
      }
    }
  }
  return QTableWidget::eventFilter(watched, event);
}

void RemoteDataGrid::changeEvent(QEvent* event) {
  QTableWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    UpdateCellSize();
  }
}

}  // namespace velmora
