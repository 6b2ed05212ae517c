#pragma once

#include <QLabel>
#include <QTimer>

namespace velmora {

// The panel "リモコンデータ" at the left of the remote data editor. A double click on it asks
// for the time chart; Flash() lights it yellow for half a second to answer that click.
class RemoteDataCaption : public QLabel {
  Q_OBJECT

 public:
  explicit RemoteDataCaption(QWidget* parent = nullptr);

  void Flash();
  bool IsFlashing() const { return flashTimer_.isActive(); }
  QColor BackgroundColor() const;

  QSize sizeHint() const override;

 signals:
  void DoubleClicked();

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void SetBackground(const QColor& color);
  void ShowFaceColor();

  QTimer flashTimer_;
};

}  // namespace velmora
