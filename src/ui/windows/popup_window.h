#pragma once

#include <QColor>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>

#include "command_table/settings.h"

class QLabel;
class QProgressBar;

namespace velmora {

// The popup notification: a small borderless window that slides up at the bottom right of
// the work area, stays on top without ever taking the keyboard focus, shows a message or a
// progress bar, and slides down again once three seconds have passed without a request.
//
// Created once and hidden, not destroyed, between requests. The slides are driven by timer
// steps, never by waiting. Requests may come from any thread; they are carried out on the
// popup's thread and the caller does not wait. The popup must outlive the threads that call
// it.
class PopupWindow : public QWidget {
  Q_OBJECT

 public:
  enum class Phase { kHidden, kSlidingIn, kShown, kSlidingOut };
  Q_ENUM(Phase)

  // `tickCount`: the millisecond tick counter, wrapping at 2^32 (the system's unless a test
  // runs the popup in virtual time). Give it no parent: a tool window hides with its parent,
  // and the main window may be hidden in the tray while the popup reports.
  explicit PopupWindow(std::function<std::uint32_t()> tickCount = {}, QWidget* parent = nullptr);

  // The check box "ポップアップ": off, requests do nothing.
  void SetShowPopup(bool on) { showPopup_ = on; }
  bool ShowPopup() const { return showPopup_; }

  void ShowPopupMessage(const QString& text);
  void ShowPopupProgress(int position, int max);

  // The font of "@Popup", applied only when the settings file has that section; otherwise
  // the message keeps its built-in bold font.
  void ApplyFontSettings(const PopupSettings& settings);
  // A font chosen by the user (the font dialog); the colour stays.
  void SetMessageFont(const QFont& font);
  QFont MessageFont() const;
  QColor MessageColor() const;

  // Translucency, where the window system can draw it; elsewhere the popup stays opaque
  // and says nothing.
  void SetTransparency(bool alphaBlend, int alphaBlendValue);
  bool AlphaBlend() const { return alphaBlend_; }
  int AlphaBlendValue() const { return alphaBlendValue_; }

  // The popup's font and transparency as "@Popup" holds them.
  void StoreSettings(PopupSettings& settings) const;

  // Once a second: starts the slide-out when three seconds have passed since the last
  // request.
  void Timer1Timer();
  // Whether that timer runs: only while the popup is on screen, so that a hidden popup wakes
  // nobody up.
  bool Timer1Running() const { return timer1_.isActive(); }

  Phase CurrentPhase() const { return phase_; }
  // The work area the popup sits in, read when it was created.
  QRect WorkArea() const { return workArea_; }

 signals:
  // The popup finished sliding in or out (for whoever waits on the screen).
  void PhaseChanged(velmora::PopupWindow::Phase phase);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // Runs `request` on the popup's thread unless popups are off.
  void Request(std::function<void()> content);
  void FormShow();
  void FormShowed();
  void StartSlideIn(int fromStep);
  void SlideStep();
  // Height of the client area in design pixels: 0 to 75.
  void SetDesignHeight(int height);
  void Close();
  void SetPhase(Phase phase);
  std::uint32_t Now() const { return tickCount_(); }
  bool Expired() const;

  std::function<std::uint32_t()> tickCount_;
  QRect workArea_;
  QLabel* message_;
  QProgressBar* progressBar_;
  QTimer timer1_;
  QTimer slideTimer_;

  bool showPopup_ = true;
  std::uint32_t lastRequest_ = 0;
  bool closing_ = false;
  Phase phase_ = Phase::kHidden;
  int designHeight_ = 0;
  int slideStep_ = 0;     // the next step, 0 to 25
  int slideOutFrom_ = 0;  // the height the slide-out started from

  QColor fontColor_;
  std::int32_t fontColorValue_ = 0;  // as the settings hold it, a desktop colour included
  bool alphaBlend_ = true;
  int alphaBlendValue_ = 204;
};

}  // namespace velmora
