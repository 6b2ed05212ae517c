#include "ui/windows/about_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/look/design_metrics.h"
#include "ui/look/program_fonts.h"
#include "ui/look/window_placement.h"
#include "ui/pictures/program_pictures.h"

namespace velmora {

namespace {

constexpr QSize kDesignSize(320, 240);
constexpr int kMargin = 10;
constexpr double kFontPixels = 11;
const QColor kFrameColor(192, 192, 192);  // silver

}  // namespace

AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      version_(new QLabel(QStringLiteral("Version 1.00α"), this)),
      ok_(new QPushButton(QStringLiteral("OK"), this)) {
  // The window's name from the original design, for tools that look windows up by name.
  setObjectName(QStringLiteral("FormVersion"));
  setWindowTitle(tr("バージョン情報"));
  setModal(true);
  setFont(TahomaFont(kFontPixels));
  // The design size at 96 dpi grows with the screen, as the box's font does.
  setFixedSize(DesignPx(this, kDesignSize.width()), DesignPx(this, kDesignSize.height()));

  QFont versionFont = TahomaFont(kFontPixels + 1);
  versionFont.setBold(true);
  version_->setFont(versionFont);
  version_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QPalette light = version_->palette();
  light.setColor(QPalette::WindowText, Qt::white);
  version_->setPalette(light);
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(ok_);
  bottom->addStretch(1);
  bottom->addWidget(version_);
  auto* layout = new QVBoxLayout(this);
  const int margin = DesignPx(this, kMargin);
  layout->setContentsMargins(margin, margin, margin, margin);
  // The stretch takes all the spare height, which keeps the row at the bottom and the picture
  // above it free.
  layout->addStretch(1);
  layout->addLayout(bottom);
}

void AboutBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  PaintAboutPicture(painter, QRectF(rect()));
  // Without antialiasing the one-pixel frame stays sharp instead of being blended over two rows of
  // pixels.
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(kFrameColor);
  painter.setBrush(Qt::NoBrush);
  // An outline drawn with whole numbers reaches one pixel beyond its rectangle's width and height.
  // At 320 x 240 it must be given 319 x 239, or the right and bottom edges would fall outside the
  // box.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void AboutBox::showEvent(QShowEvent* event) {
  // Only a show asked for by the program centres the box. One that comes from the window system,
  // such as a restore, leaves it where the user dragged it.
  if (!event->spontaneous()) {
    CentreOnScreen(this);
  }
  QDialog::showEvent(event);
}

void AboutBox::mousePressEvent(QMouseEvent* event) {
  // The label passes on presses it does not use, so they arrive here too and have to be told apart
  // from presses on the bare picture.
  const QWidget* under = childAt(event->position().toPoint());
  if (event->button() == Qt::LeftButton && under != version_ && under != ok_) {
    dragging_ = true;
    // With the box at (400, 200) and the pointer at (500, 300) the offset is (100, 100); a move to
    // (520, 310) then puts the box at (420, 210).
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    event->accept();
    return;
  }
  QDialog::mousePressEvent(event);
}

void AboutBox::mouseMoveEvent(QMouseEvent* event) {
  // The button state is checked as well, so that the box does not stick to the pointer if the
  // release never arrived.
  if (dragging_ && event->buttons().testFlag(Qt::LeftButton)) {
    move(event->globalPosition().toPoint() - dragOffset_);
    event->accept();
    return;
  }
  QDialog::mouseMoveEvent(event);
}

void AboutBox::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    dragging_ = false;
  }
  QDialog::mouseReleaseEvent(event);
}

}  // namespace velmora
