#include "ui/windows/popup_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QThread>

#include <algorithm>
#include <memory>

#include "platform/locale/system_clock.h"
#include "ui/look/colour_value.h"
#include "ui/look/design_metrics.h"
#include "ui/look/program_fonts.h"
#include "ui/text/ui_text.h"

namespace velmora {
namespace {

// Design sizes in pixels at 96 dpi.
constexpr int kWidth = 200;
constexpr int kTitleHeight = 25;
// With a width of 200 this leaves 10 pixels free at the right, the same as kBottomGap below.
constexpr int kRightGap = 210;  // from the work area's right edge to the popup's left edge
constexpr int kBottomGap = 10;
// The two rectangles overlap, so each request hides one child before showing the other.
constexpr QRect kMessageRect(16, 40, 169, 25);
constexpr QRect kProgressRect(16, 40, 169, 20);
// 26 steps of 3 pixels take the client area from 0 to its full 75 pixels and back.
constexpr int kLastStep = 25;
constexpr int kStepHeight = 3;
constexpr int kFullHeight = kLastStep * kStepHeight;
constexpr int kSlideInStepMs = 8;
constexpr int kSlideOutStepMs = 10;
constexpr int kCheckIntervalMs = 1000;
constexpr std::uint32_t kHoldMs = 3000;
constexpr QColor kFrameColour(176, 176, 176);

// Window systems that draw a window translucent when asked; the others (Wayland, the
// offscreen platform) answer the request with a warning and nothing else.
bool CanDrawTranslucent() {
  const QString platform = QGuiApplication::platformName();
  return platform == u"xcb" || platform == u"windows" || platform == u"cocoa";
}

QFont BuiltInMessageFont() {
  QFont font = StandInFont(QStringLiteral("Tahoma"), 15);
  font.setBold(true);
  return font;
}

}  // namespace

PopupWindow::PopupWindow(std::function<std::uint32_t()> tickCount, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus),
      tickCount_(tickCount
                     ? std::move(tickCount)
                     : [clock = std::make_shared<SystemClock>()] { return clock->TickCount(); }),
      fontColor_(Qt::black) {
  // The window's name from the original design, for tools that look windows up by name.
  setObjectName(QStringLiteral("MyPopup"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  setWindowTitle(QStringLiteral("Velmora Remote"));
  setAccessibleName(tr("ポップアップ"));
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    workArea_ = screen->availableGeometry();

  const auto scaled = [this](const QRect& rect) {
    return QRect(DesignPx(this, rect.x()), DesignPx(this, rect.y()), DesignPx(this, rect.width()),
                 DesignPx(this, rect.height()));
  };
  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("Message"));
  message_->setGeometry(scaled(kMessageRect));
  message_->setAlignment(Qt::AlignCenter);
  message_->setFont(BuiltInMessageFont());
  message_->hide();
  progressBar_ = new QProgressBar(this);
  progressBar_->setObjectName(QStringLiteral("ProgressBar"));
  progressBar_->setAccessibleName(accessibleName());
  progressBar_->setGeometry(scaled(kProgressRect));
  progressBar_->setTextVisible(false);
  progressBar_->hide();
  QPalette colours = message_->palette();
  colours.setColor(QPalette::WindowText, fontColor_);
  message_->setPalette(colours);

  // Single-shot, because SlideStep re-arms it with the interval of the current direction: 8 ms
  // going up, 10 ms going down.
  slideTimer_.setSingleShot(true);
  connect(&slideTimer_, &QTimer::timeout, this, &PopupWindow::SlideStep);
  timer1_.setInterval(kCheckIntervalMs);
  connect(&timer1_, &QTimer::timeout, this, &PopupWindow::Timer1Timer);
  // Applies the member defaults: 204 of 255 gives an opacity of 0.8.
  SetTransparency(alphaBlend_, alphaBlendValue_);
}

void PopupWindow::ShowPopupMessage(const QString& text) {
  // Text is captured by value, since the closure may run after the caller has returned.
  Request([this, text] {
    message_->setText(text);
    message_->show();
    progressBar_->hide();
  });
}

void PopupWindow::ShowPopupProgress(int position, int max) {
  Request([this, position, max] {
    message_->hide();
    // The maximum goes first: QProgressBar ignores a value outside its range, so 150 of 200 would
    // be lost while the maximum was still 100.
    progressBar_->setMaximum(max);
    progressBar_->setValue(position);
    progressBar_->show();
  });
}

void PopupWindow::Request(std::function<void()> content) {
  // Widgets may be touched only on their own thread. The queued call enters Request again there,
  // so showPopup_ is tested when the request is carried out, not when it is made.
  if (QThread::currentThread() != thread()) {
    QMetaObject::invokeMethod(
        this, [this, content = std::move(content)]() mutable { Request(std::move(content)); },
        Qt::QueuedConnection);
    return;
  }
  if (!showPopup_)
    return;
  content();
  lastRequest_ = Now();
  // Timer1Timer does nothing while this is set, so without the reset a popup shown again would
  // never slide out.
  closing_ = false;
  if (phase_ == Phase::kHidden) {
    FormShow();
  } else if (phase_ == Phase::kSlidingOut) {
    // Going on down would hide what was just asked for: it slides back up from where it is.
    StartSlideIn((designHeight_ + kStepHeight - 1) / kStepHeight);
  }
}

void PopupWindow::FormShow() {
  SetPhase(Phase::kSlidingIn);
  designHeight_ = 0;
  // Gives the window its place and smallest size before show(), so it does not appear elsewhere
  // first.
  SetDesignHeight(0);
  show();
  // The slide starts once the window is on screen.
  QMetaObject::invokeMethod(this, &PopupWindow::FormShowed, Qt::QueuedConnection);
}

void PopupWindow::FormShowed() {
  // The queued call may arrive late: a close may have hidden the popup, or a slide may already be
  // running, and neither may be restarted from the bottom.
  if (phase_ != Phase::kSlidingIn || slideTimer_.isActive())
    return;
  if (designHeight_ == kFullHeight) {
    SetPhase(Phase::kShown);
    return;
  }
  StartSlideIn(0);
}

// Runs its first step at once; stopping the timer first keeps a pending step of the previous slide
// from adding to the new one. Callers resuming a slide round the height up to a step: 40 pixels
// give step 14, which is 42 pixels.
void PopupWindow::StartSlideIn(int fromStep) {
  SetPhase(Phase::kSlidingIn);
  slideStep_ = fromStep;
  slideTimer_.stop();
  SlideStep();
}

// As the check comes once a second and a request does not restart it, the slide-out begins up to
// about a second after the hold time ends.
void PopupWindow::Timer1Timer() {
  if (closing_ || phase_ == Phase::kHidden || !Expired())
    return;
  closing_ = true;
  // The popup may still be rising, so the way down is scaled from the height it has reached.
  slideOutFrom_ = designHeight_;
  slideStep_ = 0;
  slideTimer_.stop();
  SetPhase(Phase::kSlidingOut);
  SlideStep();
}

void PopupWindow::SlideStep() {
  // The counter moves on before the step is drawn, so the next timeout takes the following step.
  const int step = slideStep_++;
  if (phase_ == Phase::kSlidingIn) {
    SetDesignHeight(step * kStepHeight);
    if (step < kLastStep) {
      slideTimer_.start(kSlideInStepMs);
      return;
    }
    progressBar_->update();
    SetPhase(Phase::kShown);
  } else if (phase_ == Phase::kSlidingOut) {
    // Shrinks in equal parts from the starting height: from 75, step 1 gives 24 * 75 / 25 = 72 and
    // step 25 gives 0. The division is in floating point so that other heights round properly; 30
    // gives 28.8, thus 29.
    SetDesignHeight(qRound((kLastStep - step) * slideOutFrom_ / double(kLastStep)));
    if (step < kLastStep) {
      slideTimer_.start(kSlideOutStepMs);
      return;
    }
    if (Expired())
      Close();
    else
      StartSlideIn(0);
  }
}

void PopupWindow::SetDesignHeight(int height) {
  designHeight_ = height;
  // x + width is the edge just past the area; QRect::right() would be one pixel less. The bottom
  // edge stays fixed and the top moves, which makes the popup grow upwards.
  const int right = workArea_.x() + workArea_.width();
  const int bottom = workArea_.y() + workArea_.height() - DesignPx(this, kBottomGap);
  const int pixels = DesignPx(this, height);
  // A window cannot be 0 pixels high; the first step shows one line of the title.
  setGeometry(right - DesignPx(this, kRightGap), bottom - std::max(pixels, 1),
              DesignPx(this, kWidth), std::max(pixels, 1));
}

bool PopupWindow::Expired() const {
  // Unsigned subtraction stays right across the counter's wrap: from 0xFFFFFF00 to 0x00000100 is
  // 512 ms.
  return Now() - lastRequest_ > kHoldMs;
}

void PopupWindow::Close() {
  slideTimer_.stop();
  SetPhase(Phase::kHidden);
  hide();
}

// A close from outside ends in the same state as Close(): no pending step, phase hidden, timer1_
// stopped.
void PopupWindow::closeEvent(QCloseEvent* event) {
  slideTimer_.stop();
  SetPhase(Phase::kHidden);
  event->accept();
}

void PopupWindow::SetPhase(Phase phase) {
  // Setting the same phase again emits nothing. Otherwise the phase and timer1_ are up to date
  // before the signal, so a slot sees the new state; the start of a slide is signalled as well as
  // its end.
  if (phase_ == phase)
    return;
  phase_ = phase;
  if (phase == Phase::kHidden)
    timer1_.stop();
  else if (!timer1_.isActive())
    timer1_.start();
  emit PhaseChanged(phase);
}

// Everything is laid out for the full height, whatever the present one. The window clips the rest,
// so a slide uncovers the picture instead of stretching it.
void PopupWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The title band: the program's name on a blue gradient.
  const QRect title(0, 0, width(), DesignPx(this, kTitleHeight));
  QLinearGradient gradient(title.topLeft(), title.topRight());
  gradient.setColorAt(0, QColor(18, 52, 110));
  gradient.setColorAt(1, QColor(72, 136, 206));
  painter.fillRect(title, gradient);
  QFont titleFont = StandInFont(QStringLiteral("Tahoma"), 13);
  titleFont.setBold(true);
  painter.setFont(titleFont);
  painter.setPen(Qt::white);
  painter.drawText(title.adjusted(DesignPx(this, 8), 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Velmora Remote"));
  // The frame: white inside a grey line, over the rest of the full height.
  const QRectF frame(0, title.height(), width(), DesignPx(this, kFullHeight) - title.height());
  painter.setPen(QPen(kFrameColour, 1));
  painter.setBrush(Qt::white);
  // An outline is centred on the rectangle's edge; the half-pixel inset keeps the one-pixel line
  // inside the frame.
  painter.drawRect(frame.adjusted(0.5, 0.5, -0.5, -0.5));
}

void PopupWindow::ApplyFontSettings(const PopupSettings& settings) {
  QFont font = StandInFont(FromCp932(settings.FontName));
  // A positive size is in points, a negative one in pixels (-16 is 16 pixels high), and 0 takes
  // the built-in size.
  if (settings.FontSize > 0)
    font.setPointSize(settings.FontSize);
  else if (settings.FontSize < 0)
    font.setPixelSize(-settings.FontSize);
  else
    font.setPointSizeF(BuiltInMessageFont().pointSizeF());
  // The style is a bit set: 5 is bold and underlined.
  font.setBold((settings.FontStyle & 1) != 0);
  font.setItalic((settings.FontStyle & 2) != 0);
  font.setUnderline((settings.FontStyle & 4) != 0);
  font.setStrikeOut((settings.FontStyle & 8) != 0);
  message_->setFont(font);
  // The raw value is kept beside the resolved colour so that StoreSettings writes back exactly
  // what was read.
  fontColorValue_ = settings.FontColor;
  fontColor_ = ColorFromValue(settings.FontColor, palette());
  QPalette colours = message_->palette();
  colours.setColor(QPalette::WindowText, fontColor_);
  message_->setPalette(colours);
}

void PopupWindow::SetMessageFont(const QFont& font) {
  QFont backed = font;
  // Replaces only the family list; size and style stay as chosen.
  backed.setFamilies(StandInFont(font.family()).families());
  message_->setFont(backed);
}

QFont PopupWindow::MessageFont() const {
  return message_->font();
}

QColor PopupWindow::MessageColor() const {
  return fontColor_;
}

// Both values are kept even where they cannot be drawn, so StoreSettings still returns them. Only
// the opacity is clamped, not the stored value.
void PopupWindow::SetTransparency(bool alphaBlend, int alphaBlendValue) {
  alphaBlend_ = alphaBlend;
  alphaBlendValue_ = alphaBlendValue;
  if (CanDrawTranslucent())
    setWindowOpacity(alphaBlend ? std::clamp(alphaBlendValue, 0, 255) / 255.0 : 1.0);
}

void PopupWindow::StoreSettings(PopupSettings& settings) const {
  const QFont font = message_->font();
  // A family name that ToCp932 cannot give leaves the previous FontName in place.
  if (const auto name = ToCp932(font.family()))
    settings.FontName = *name;
  // Qt reports a point size of -1 for a font set in pixels. Such a size is converted, 16 pixels at
  // 96 dpi becoming 12, so the stored size is in points.
  settings.FontSize = font.pointSizeF() > 0 ? qRound(font.pointSizeF())
                                            : qRound(font.pixelSize() * 72.0 / logicalDpiY());
  settings.FontStyle =
      static_cast<std::uint8_t>((font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) |
                                (font.underline() ? 4 : 0) | (font.strikeOut() ? 8 : 0));
  settings.FontColor = fontColorValue_;
  settings.AlphaBlendValue = alphaBlendValue_;
  settings.AlphaBlend = alphaBlend_;
}

}  // namespace velmora
