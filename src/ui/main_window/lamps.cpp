/*
 * Paints the two lamps of the main window and keeps what they tell assistive tools in step with
 * what they show. The base class holds the state; a change of state, or of the status lamp's text,
 * asks for a repaint and then rewrites the accessible value, the tooltip and the description. The
 * subclasses supply the wording and the shape through virtual methods, which is why each of their
 * constructors makes the first UpdateAccessibleValue() call.
 */
#include "ui/main_window/lamps.h"

#include <QPainter>

#include <algorithm>

#include "ui/look/program_fonts.h"
#include "ui/widgets/accessible_value.h"

namespace velmora {

namespace {

constexpr double kLampFontPixels = 11;

}  // namespace

// The accessible texts are not set here: during this constructor a virtual call cannot reach the
// subclass, and Explanation() has no body in this class.
Lamp::Lamp(const QString& name, QSize designSize, QWidget* parent)
    : QWidget(parent), designSize_(designSize) {
  setAccessibleName(name);
  setFont(TahomaFont(kLampFontPixels));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Lamp::SetState(LampState state) {
  // Setting the same state again causes neither a repaint nor a new announcement to screen
  // readers.
  if (state == state_)
    return;
  state_ = state;
  update();
  UpdateAccessibleValue();
}

QString Lamp::Meaning() const {
  const std::string_view meaning = MeaningOf(state_);
  // The length is passed along because a string view need not end in a null character.
  return QString::fromLatin1(meaning.data(), static_cast<qsizetype>(meaning.size()));
}

void Lamp::UpdateAccessibleValue() {
  const QString value = AccessibleValueText();
  SetAccessibleValue(this, QAccessible::Indicator, value);
  const QString explanation = Explanation();
  setToolTip(explanation);
  // The value first, as tools that read the state expect it; then what it means to the user.
  setAccessibleDescription(value + ExplanationSeparator() + explanation);
}

StatusLamp::StatusLamp(QWidget* parent)
    : Lamp(QStringLiteral("Status lamp"), QSize(103, 21), parent) {
  UpdateAccessibleValue();
}

void StatusLamp::SetText(const QString& text) {
  if (text == text_) {
    return;
  }
  text_ = text;
  update();
  UpdateAccessibleValue();
}

QString StatusLamp::AccessibleValueText() const {
  // The state comes first, then the text on the lamp if there is one: "learning ready: Learning
  // Ready".
  return text_.isEmpty() ? Meaning() : Meaning() + QStringLiteral(": ") + text_;
}

QString StatusLamp::Explanation() const {
  // States without a text of their own, kIdle among them, show the idle hint on how to start
  // learning and finding.
  switch (State()) {
    case LampState::kLearningReady:
      return tr(
          "学習の準備ができています。リモコンのボタンを押すと、選んだ行がその信号を"
          "学習します。");
    case LampState::kFindReady:
      return tr(
          "検索の準備ができています。リモコンのボタンを押すと、その信号に一致する"
          "コマンドに印が付きます。");
    case LampState::kLearned:
    case LampState::kLearnedReceive:
      return tr("信号を学習しました。");
    default:
      return tr(
          "待機中です。一覧の行で Ctrl を押したままにすると学習、Ctrl+F を押したままに"
          "すると検索の準備になります。");
  }
}

void StatusLamp::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Color());
  painter.setPen(Qt::black);
  painter.drawText(rect(), Qt::AlignCenter, text_);
}

ReceiveLamp::ReceiveLamp(QWidget* parent)
    : Lamp(QStringLiteral("Receive lamp"), QSize(26, 21), parent) {
  UpdateAccessibleValue();
}

QString ReceiveLamp::Explanation() const {
  // Unlike the status lamp, this one tells passing over, receiving and matching apart; the
  // remaining states get the general legend of the colours.
  switch (State()) {
    case LampState::kPassingOver:
      return tr("受信ランプ: 連続受信スルー時間の間に届いた信号を無視しました。");
    case LampState::kReceived:
      return tr("受信ランプ: 信号を受信し、コマンドと照合しています。");
    case LampState::kMatched:
      return tr("受信ランプ: 受信した信号がコマンドに一致し、実行しました。");
    case LampState::kLearnedReceive:
    case LampState::kLearned:
      return tr("受信ランプ: 受信した信号を学習しました。");
    default:
      return tr(
          "受信ランプ（ボタンではありません）: 信号を受信すると色が変わります。"
          "赤は照合中、橙は実行、青は無視、黄緑は学習です。");
  }
}

void ReceiveLamp::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const qreal diameter = std::min(width(), height());
  // The largest circle that fits, centred: at 26 by 21 the diameter is 21 and the circle starts
  // 2.5 pixels from the left and 0 from the top.
  const QRectF circle((width() - diameter) / 2, (height() - diameter) / 2, diameter, diameter);
  // The edge is smoothed outside the circle only, so that every pixel inside it has the lamp's
  // exact colour.
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Color());
  painter.drawEllipse(circle);
  painter.setPen(Qt::black);
  painter.drawText(circle, Qt::AlignCenter, QStringLiteral("R"));
}

}  // namespace velmora
