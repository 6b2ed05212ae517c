#pragma once

#include <QColor>
#include <QString>
#include <QTableWidget>

class QLineEdit;

namespace velmora {

// The value of a cell's text read as hexadecimal; 0 when it is empty or not hexadecimal.
int CellByteValue(const QString& cellText);
// The text a cell shows: its own with "0" put in front up to two characters ("7" shows "07").
QString ShownCellText(const QString& cellText);
// The colour of the bar over a byte: grey for no bit set, greener for each bit, up to
// (127, 255, 127) for all eight.
QColor BitBarColor(int byteValue);

// The hexadecimal grid of remote data: 16 columns headed "0" to "F", one row per 16 bytes
// headed by its offset ("00" to "E0"), every cell drawn by the program with its bit bar.
// Typing takes hexadecimal digits only, in upper case, at most two a cell.
class RemoteDataGrid : public QTableWidget {
  Q_OBJECT

 public:
  static constexpr int kColumnCount = 16;
  static constexpr int kMaxRowCount = 15;

  explicit RemoteDataGrid(QWidget* parent = nullptr);

  // The side of a cell in pixels: 24 at the design's font size, growing with the font.
  int CellSize() const { return cellSize_; }
  // Ends an edit in progress, keeping what was typed.
  void CommitEdit();

  QSize sizeHint() const override;

 signals:
  // A character key reached the grid or a cell editor, whether it was taken or dropped.
  void KeyTyped();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  friend class RemoteDataCellDelegate;

  enum class KeyVerdict { kPass, kDrop, kUpperCase };
  static KeyVerdict Judge(const QKeyEvent& event);
  void WatchEditor(QLineEdit* editor);
  void UpdateCellSize();

  int cellSize_ = 24;
  bool forwarding_ = false;
};

}  // namespace velmora
