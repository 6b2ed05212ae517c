#pragma once

#include <QColor>
#include <QImage>
#include <QTableView>

namespace velmora {

// A table view with the list's background colour and, optionally, a watermark picture
// centred behind its rows. The watermark stays in the middle of the visible area while the
// rows scroll over it.
class WatermarkTableView : public QTableView {
  Q_OBJECT

 public:
  explicit WatermarkTableView(QWidget* parent = nullptr);

  // A null image removes the watermark.
  void SetWatermark(const QImage& image);
  const QImage& Watermark() const { return watermark_; }
  void SetBackgroundColor(const QColor& colour);
  QColor BackgroundColor() const { return background_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  QImage watermark_;
  QColor background_ = Qt::white;
};

}  // namespace velmora
