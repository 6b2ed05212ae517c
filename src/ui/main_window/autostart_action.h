#pragma once

#include <QAction>

#include "platform/process/autostart_entry.h"
#include "ui/widgets/error_box.h"

class QMenu;

namespace velmora {

// The choice "ログイン時に起動": checked while the login start entry exists (read again each
// time a menu that holds it opens); choosing it writes or removes the entry.
class AutostartAction final : public QAction {
  Q_OBJECT

 public:
  AutostartAction(AutostartEntry entry, QObject* parent);

  void SetErrorDisplay(ErrorDisplay display) { showError_ = std::move(display); }
  // Puts the choice into `menu`, before `before` or at the end.
  void AddTo(QMenu* menu, QAction* before = nullptr);
  // Takes the state from the file again.
  void Refresh();

 private:
  void Choose(bool startAtLogin);

  AutostartEntry entry_;
  ErrorDisplay showError_;
};

}  // namespace velmora
