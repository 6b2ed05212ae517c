/*
 * Lights a label by changing the Window colour of its own palette, and puts the button colour back
 * when a single-shot timer runs out. The timer doubles as the flashing state, so a theme change
 * during a flash leaves the yellow alone and the timeout then picks up the new colour.
 */
#include "ui/main_window/remote_data_caption.h"

#include <QEvent>
#include <QMouseEvent>

#include "ui/look/program_fonts.h"

namespace velmora {

namespace {

constexpr int kFlashMs = 500;
constexpr int kDesignWidth = 96;
constexpr double kFontPixels = 11;

}  // namespace

RemoteDataCaption::RemoteDataCaption(QWidget* parent) : QLabel(tr("リモコンデータ"), parent) {
  setAlignment(Qt::AlignCenter);
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setAutoFillBackground(true);
  setFont(TahomaFont(kFontPixels));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  flashTimer_.setSingleShot(true);
  flashTimer_.setInterval(kFlashMs);
  connect(&flashTimer_, &QTimer::timeout, this, &RemoteDataCaption::ShowFaceColor);
  ShowFaceColor();
}

void RemoteDataCaption::Flash() {
  SetBackground(QColor(255, 255, 0));
  // Starting a running timer begins its interval again: a second flash 300 ms after the first
  // keeps the label yellow until 800 ms.
  flashTimer_.start();
}

QColor RemoteDataCaption::BackgroundColor() const {
  return palette().color(QPalette::Window);
}

QSize RemoteDataCaption::sizeHint() const {
  return {std::max(kDesignWidth, QLabel::sizeHint().width()), QLabel::sizeHint().height()};
}

void RemoteDataCaption::SetBackground(const QColor& color) {
  QPalette shown = palette();
  shown.setColor(QPalette::Window, color);
  setPalette(shown);
}

void RemoteDataCaption::ShowFaceColor() {
  // A default-constructed palette holds the application's colours, not the ones this label has set
  // for itself.
  SetBackground(QPalette().color(QPalette::Button));
}

void RemoteDataCaption::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    emit DoubleClicked();
  }
  QLabel::mouseDoubleClickEvent(event);
}

void RemoteDataCaption::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  // A new theme brings a new face colour.
  if (event->type() == QEvent::ApplicationPaletteChange && !flashTimer_.isActive()) {
    // Setting the palette raises PaletteChange, not ApplicationPaletteChange, so this does not
    // call itself again.
    ShowFaceColor();
  }
}

}  // namespace velmora
