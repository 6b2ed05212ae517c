#include "ui/main_window/status_panel.h"

#include <algorithm>

#include "session/core_session.h"
#include "ui/main_window/lamps.h"
#include "ui/main_window/top_panel.h"
#include "ui/main_window/tray_icon.h"
#include "ui/widgets/animation_box.h"

namespace velmora {

namespace {
// A timer longer than a day is as good as none; QTimer takes an int.
constexpr std::uint32_t kLongestTick = 24U * 3600 * 1000;
}  // namespace

StatusPanel::StatusPanel(CoreSession& session, TopPanel& top, TrayIcon& tray, QObject* parent)
    : QObject(parent), session_(session), top_(top), tray_(tray) {
  tick_.setSingleShot(true);
  connect(&tick_, &QTimer::timeout, this, [this] {
    session_.TickStatus();
    ScheduleTick();
  });
}

void StatusPanel::Show() {
  const StatusView& view = session_.Status().View();
  top_.Status()->SetState(view.StatusLamp);
  top_.Status()->SetText(ShownStatusText(view));
  top_.Receive()->SetState(view.ReceiveLamp);
  tray_.SetImage(view.TrayImage);
  AnimationBox* animation = top_.Animation();
  if (view.AnimationRunning && !animation->IsPlaying()) {
    animation->Start();
  } else if (!view.AnimationRunning && animation->IsPlaying()) {
    animation->Stop();
    animation->Rewind();
  }
  ScheduleTick();
}

QString StatusPanel::ShownStatusText(const StatusView& view) {
  if (!view.StatusText.empty())
    return QString::fromStdString(view.StatusText);
  if (!view.DeviceProblem.empty())
    return QString::fromStdString(view.DeviceProblem);
  if (view.Unmatched)
    return tr("未登録の信号");
  // The port is open while reception is on: say that it waits rather than show nothing.
  if (view.AnimationRunning)
    return tr("受信待ち");
  return {};
}

void StatusPanel::ScheduleTick() {
  const auto next = session_.Status().MillisecondsToNextTimer();
  if (!next) {
    tick_.stop();
    return;
  }
  tick_.start(static_cast<int>(std::min(*next, kLongestTick)));
}

}  // namespace velmora
