#pragma once

#include <QDialog>
#include <QPoint>

class QLabel;
class QPushButton;

namespace velmora {

// The about box: a borderless 320 x 240 picture in a 1-pixel silver frame with the version
// text at the bottom right and OK at the bottom left. Pressing the left mouse button anywhere
// but on the text and the button drags the box.
class AboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit AboutBox(QWidget* parent = nullptr);

  QLabel* VersionLabel() const { return version_; }
  QPushButton* OkButton() const { return ok_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QLabel* version_;
  QPushButton* ok_;
  bool dragging_ = false;
  QPoint dragOffset_;  // from the pointer to the box's top left corner
};

}  // namespace velmora
