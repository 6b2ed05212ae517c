/*
 * Plays an AnimationClip by counting frames on a FrameTicker's ticks and having the clip paint the
 * current one. Starting and stopping also refresh the text that screen readers get.
 */
#include "ui/widgets/animation_box.h"

#include <QPainter>

#include <utility>

#include "ui/widgets/accessible_value.h"

namespace velmora {

AnimationBox::AnimationBox(AnimationClip clip, QWidget* parent)
    : QWidget(parent),
      clip_(std::move(clip)),
      ticker_(new FrameTicker(this, clip_.FrameIntervalMs, [this] { NextFrame(); })) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  UpdateAccessibleValue();
  setAccessibleName(clip_.Name);
}

void AnimationBox::Start() {
  ticker_->SetRunning(true);
  UpdateAccessibleValue();
}

void AnimationBox::Stop() {
  ticker_->SetRunning(false);
  UpdateAccessibleValue();
}

bool AnimationBox::IsPlaying() const {
  return ticker_->IsRunning();
}

bool AnimationBox::IsTicking() const {
  return ticker_->IsTicking();
}

void AnimationBox::Rewind() {
  frame_ = 0;
  update();
}

void AnimationBox::NextFrame() {
  // Wraps round: with 8 frames, frame 7 is followed by 0.
  frame_ = (frame_ + 1) % clip_.FrameCount;
  update();
}

void AnimationBox::UpdateAccessibleValue() {
  SetAccessibleValue(this, QAccessible::Animation,
                     IsPlaying() ? QStringLiteral("running") : QStringLiteral("stopped"));
}

void AnimationBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  clip_.PaintFrame(painter, QRectF(rect()), frame_);
}

}  // namespace velmora
