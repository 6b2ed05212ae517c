#include "ui/main_window/desktop_core_host.h"

#include "session/core_session.h"
#include "ui/main_window/qt_session_front_end.h"
#include "ui/program/qt_ui_dispatcher.h"

namespace velmora {

DesktopCoreHost::DesktopCoreHost(PlatformServices services, std::string_view program)
    : ui_(std::make_unique<QtUiDispatcher>()), frontEnd_(std::make_unique<QtSessionFrontEnd>()) {
  session_ = std::make_unique<CoreSession>(std::move(services), *frontEnd_, *ui_);
  // A program that saves the file holds it for its whole run; then the file is read.
  session_->LockSettings(program);
  session_->Load();
}

DesktopCoreHost::~DesktopCoreHost() {
  ui_->Shutdown();
  session_.reset();
}

}  // namespace velmora
