#pragma once

#include <QString>
#include <QWidget>

#include <functional>

#include "ui/widgets/frame_ticker.h"

namespace velmora {

// One clip of frames drawn by the program.
struct AnimationClip {
  QString Name;
  QSize DesignSize;  // pixels at 96 dpi
  int FrameCount = 1;
  int FrameIntervalMs = 100;
  std::function<void(QPainter& painter, const QRectF& rect, int frame)> PaintFrame;
};

// The "ProgressBar" clip (42 x 21): a signal travelling from a remote to the receiver; its first
// frame, shown while the clip stands still, has no signal on the way.
AnimationClip ProgressBarClip();
// The "CLOSING" clip (160 x 120): a power symbol inside a turning ring.
AnimationClip ClosingClip();

// Plays a clip in a loop. It shows its current frame while stopped and draws nothing while it
// cannot be seen, so a clip left running in a hidden window costs no wake-ups.
class AnimationBox : public QWidget {
  Q_OBJECT

 public:
  explicit AnimationBox(AnimationClip clip, QWidget* parent = nullptr);

  void Start();
  // Stops at the current frame.
  void Stop();
  // Back to the first frame, playing or not.
  void Rewind();
  bool IsPlaying() const;
  // Whether frames are being drawn now: playing and on screen.
  bool IsTicking() const;
  int Frame() const { return frame_; }
  const AnimationClip& Clip() const { return clip_; }

  QSize sizeHint() const override { return clip_.DesignSize; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void NextFrame();
  void UpdateAccessibleValue();

  AnimationClip clip_;
  FrameTicker* ticker_;
  int frame_ = 0;
};

}  // namespace velmora
