/*
 * Builds the panel's controls, lays them out in three rows and paints the background behind them.
 * The controls carry no action here beyond the reception button's own description; other code
 * reaches them through the accessors and connects to them. Colour and picture are only stored by
 * their setters, which ask for a repaint, and paintEvent draws both.
 */
#include "ui/main_window/top_panel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

#include "ui/look/design_metrics.h"
#include "ui/main_window/lamps.h"
#include "ui/widgets/animation_box.h"
#include "ui/widgets/cp932_validator.h"

namespace velmora {

namespace {
// A thin sunken frame around a lamp, so that a white lamp still shows on a light panel; the
// lamp itself keeps its exact colour over its whole area.
QWidget* Framed(QWidget* lamp) {
  auto* frame = new QFrame(lamp->parentWidget());
  frame->setFrameShape(QFrame::StyledPanel);
  frame->setFrameShadow(QFrame::Sunken);
  auto* layout = new QHBoxLayout(frame);
  layout->setContentsMargins(1, 1, 1, 1);
  // Adding the lamp to the layout also makes the frame its parent, so the frame must be created
  // under the lamp's old parent first.
  layout->addWidget(lamp);
  return frame;
}
}  // namespace

TopPanel::TopPanel(QWidget* parent) : QFrame(parent) {
  setAccessibleName(QStringLiteral("Velmora Remote"));
  // paintEvent fills the whole area itself, so Qt need not fill it beforehand.
  setAutoFillBackground(false);

  auto* addressLabel = new QLabel(tr("Velmora番組表のアドレス:"), this);
  address_ = new QLineEdit(this);
  // The validator is owned by the edit and goes with it.
  address_->setValidator(new Cp932Validator(address_));
  addressLabel->setBuddy(address_);
  addressOptions_ = new QToolButton(this);
  addressOptions_->setText(QStringLiteral("..."));
  addressOptions_->setAccessibleName(tr("アクセスオプション"));
  scan_ = new QPushButton(tr("コマンドスキャン"), this);

  resetCommands_ = new QCheckBox(tr("既存のコマンドをリセット"), this);
  exclusiveMode_ = new QCheckBox(tr("排他モード"), this);
  tunerShare_ = new QCheckBox(tr("チューナ別ボタン共有"), this);
  showPopup_ = new QCheckBox(tr("ポップアップ"), this);

  auto* statusLabel = new QLabel(tr("リモコンステータス"), this);
  animation_ = new AnimationBox(ProgressBarClip(), this);
  statusLamp_ = new StatusLamp(this);
  receiveLamp_ = new ReceiveLamp(this);
  reception_ = new QPushButton(tr("リモコン受信開始"), this);
  reception_->setCheckable(true);
  // The caption is the same in both states; the tooltip and description say which it is.
  const auto describeReception = [this](bool down) {
    const QString text =
        down ? tr("受信中です。リモコンの信号を待っています。クリックすると受信を止めます。")
             : tr("受信は止まっています。クリックすると受信機を開き、受信を始めます。");
    reception_->setToolTip(text);
    reception_->setAccessibleDescription(text);
  };
  // The toggled signal comes only with a change, so the text for the initial, unpressed state is
  // set by hand.
  describeReception(false);
  // Follows the button's state whether the user or code changes it.
  connect(reception_, &QPushButton::toggled, this, describeReception);
  receiverOptions_ = new QToolButton(this);
  receiverOptions_->setText(QStringLiteral("..."));
  receiverOptions_->setAccessibleName(tr("リモコン受信オプション"));

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(DesignPx(this, 8), DesignPx(this, 6), DesignPx(this, 8),
                           DesignPx(this, 6));
  grid->setHorizontalSpacing(DesignPx(this, 6));
  grid->setVerticalSpacing(DesignPx(this, 4));

  auto* addressRow = new QHBoxLayout;
  addressRow->addWidget(addressLabel);
  // The edit has the only stretch in this row, so it takes the width the others leave.
  addressRow->addWidget(address_, 1);
  addressRow->addWidget(addressOptions_);
  addressRow->addSpacing(DesignPx(this, 8));
  addressRow->addWidget(scan_);
  // Each row is its own box layout spanning both grid columns, so the widths in one row do not
  // affect another.
  grid->addLayout(addressRow, 0, 0, 1, 2);

  auto* boxes = new QHBoxLayout;
  for (QCheckBox* box : {resetCommands_, exclusiveMode_, tunerShare_, showPopup_})
    boxes->addWidget(box);
  boxes->addStretch(1);
  grid->addLayout(boxes, 1, 0, 1, 2);

  auto* status = new QHBoxLayout;
  status->addWidget(statusLabel);
  status->addWidget(animation_);
  status->addWidget(Framed(statusLamp_));
  status->addWidget(Framed(receiveLamp_));
  status->addStretch(1);
  status->addWidget(reception_);
  status->addWidget(receiverOptions_);
  grid->addLayout(status, 2, 0, 1, 2);
  // The empty fourth row takes up spare height and keeps the three real rows together at the top.
  grid->setRowStretch(3, 1);
}

void TopPanel::SetColour(const QColor& colour) {
  colour_ = colour;
  update();
}

void TopPanel::SetPicture(const QPixmap& picture) {
  picture_ = picture;
  // The check boxes are drawn again over the new picture.
  update();
}

void TopPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // A default QColor is invalid, so until a colour is set the panel has the palette's button
  // colour.
  painter.fillRect(rect(), colour_.isValid() ? colour_ : palette().color(QPalette::Button));
  if (!picture_.isNull()) {
    // At the panel's right edge, at its own size.
    const QSize size = picture_.deviceIndependentSize().toSize();
    // The size is in logical pixels: a pixmap 600 pixels wide with a device pixel ratio of 2
    // counts as 300, and in a panel 800 wide it starts at x = 500. A picture wider than the panel
    // gets a negative x and loses its left part.
    painter.drawPixmap(QRect(QPoint(width() - size.width(), 0), size), picture_);
  }
}

void TopPanel::mouseDoubleClickEvent(QMouseEvent* event) {
  emit DoubleClicked();
  // The base class gets the event after the signal's directly connected slots have run.
  QFrame::mouseDoubleClickEvent(event);
}

}  // namespace velmora
