#include "ui/windows/closing_window.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/look/program_fonts.h"
#include "ui/look/window_placement.h"
#include "ui/widgets/animation_box.h"
#include "ui/widgets/marquee_bar.h"

namespace velmora {

namespace {

constexpr QSize kDesignClientSize(164, 207);
constexpr int kFrameWidth = 2;
constexpr int kMarqueeHeight = 12;
constexpr int kMarqueeInset = 8;
constexpr double kFontPixels = 11;
constexpr double kMessageFontPixels = 11;
const QColor kBackground(236, 161, 106);
const QColor kFrame(168, 84, 21);
const QColor kNavy(0, 0, 128);

}  // namespace

ClosingWindow::ClosingWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      animate1_(new AnimationBox(ClosingClip(), this)),
      marquee_(new MarqueeBar(kNavy, this)),
      message_(new QLabel(QStringLiteral("Closing now, Please wait."), this)),
      forceClose_(new QPushButton(QStringLiteral("Force Close"), this)) {
  // The window's name from the original design, for tools that look windows up by name.
  setObjectName(QStringLiteral("ClosingDlg"));
  setWindowTitle(QStringLiteral("CLOSING"));
  setFont(TahomaFont(kFontPixels));
  QPalette colours = palette();
  colours.setColor(QPalette::Window, kBackground);
  colours.setColor(QPalette::WindowText, Qt::black);
  setPalette(colours);

  animate1_->setFixedSize(animate1_->sizeHint());
  marquee_->setFixedHeight(kMarqueeHeight);
  marquee_->setAccessibleName(QStringLiteral("Closing"));
  message_->setFont(TimesFont(kMessageFontPixels, true));
  message_->setAlignment(Qt::AlignCenter);
  // Push buttons in a dialog are auto-default, so Enter could press this one by accident; turning
  // that off prevents it.
  forceClose_->setAutoDefault(false);
  connect(forceClose_, &QPushButton::clicked, this, &ClosingWindow::ForceCloseRequested);

  auto* layout = new QVBoxLayout(this);
  // The margins keep the child widgets off the frame that paintEvent draws along the edge; the
  // bottom gets 4 pixels more, the same as the spacing between rows.
  layout->setContentsMargins(kFrameWidth, kFrameWidth, kFrameWidth, kFrameWidth + 4);
  layout->setSpacing(4);
  layout->addWidget(animate1_, 0, Qt::AlignHCenter);
  auto* barRow = new QHBoxLayout;
  barRow->setContentsMargins(kMarqueeInset, 0, kMarqueeInset, 0);
  barRow->addWidget(marquee_);
  layout->addLayout(barRow);
  layout->addWidget(message_);
  layout->addWidget(forceClose_, 0, Qt::AlignHCenter);
  // The larger measure wins in each direction: a layout of 180 x 190 gives a window of 180 x 207,
  // so a wider font makes the window grow instead of cutting off text.
  setFixedSize(layout->sizeHint().expandedTo(kDesignClientSize));
}

ClosingWindow::~ClosingWindow() {
  // The clip is halted before it is rewound, and here the box still exists: child widgets are
  // deleted later, by the base class destructor.
  animate1_->Stop();
  animate1_->Rewind();
}

void ClosingWindow::ShowCentredOn(const QWidget* owner) {
  // Placed before it is shown, so that it does not appear elsewhere first and then jump.
  CentreOnWindow(this, owner);
  show();
  raise();
}

void ClosingWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kBackground);
  QPen pen(kFrame, kFrameWidth);
  // The mitre join keeps the corners of the thick frame square.
  pen.setJoinStyle(Qt::MiterJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  // A pen is centred on its line, so half its width would fall outside the window. Moved in by 1,
  // the line of a 164 x 207 window runs from (1, 1) to (163, 206) and the stroke covers exactly
  // the outer 2 pixels.
  painter.drawRect(QRectF(rect()).adjusted(kFrameWidth / 2.0, kFrameWidth / 2.0, -kFrameWidth / 2.0,
                                           -kFrameWidth / 2.0));
}

void ClosingWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  animate1_->Start();
  marquee_->Start();
}

// QDialog sends both Escape and a close request through reject, so with this empty body close()
// leaves the window open too. Code that is done with it has to hide, accept or delete it.
void ClosingWindow::reject() {
  // Escape does not close it: only the end of shut-down or "Force Close" does.
}

}  // namespace velmora
