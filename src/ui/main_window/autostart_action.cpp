#include "ui/main_window/autostart_action.h"

#include <QMenu>

#include <exception>

#include "ui/text/ui_text.h"

namespace velmora {

AutostartAction::AutostartAction(AutostartEntry entry, QObject* parent)
    : QAction(tr("ログイン時に起動"), parent), entry_(std::move(entry)) {
  setCheckable(true);
  Refresh();
  // Not toggled, which Refresh would set off as well.
  connect(this, &QAction::triggered, this, &AutostartAction::Choose);
}

void AutostartAction::AddTo(QMenu* menu, QAction* before) {
  menu->insertAction(before, this);
  connect(menu, &QMenu::aboutToShow, this, &AutostartAction::Refresh);
}

void AutostartAction::Refresh() {
  setChecked(entry_.Exists());
}

void AutostartAction::Choose(bool startAtLogin) {
  try {
    if (startAtLogin)
      entry_.Create();
    else
      entry_.Remove();
  } catch (const std::exception& error) {
    if (showError_)
      showError_(FromCp932(error.what()));
  }
  // Qt has already flipped the mark; after a failure this puts it back.
  Refresh();
}

}  // namespace velmora
