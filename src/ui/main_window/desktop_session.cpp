#include "ui/main_window/desktop_session.h"

#include "session/remote_session.h"
#include "ui/common/qt_ui_dispatcher.h"
#include "ui/main_window/desktop_front_end.h"

namespace velmora {

DesktopSession::DesktopSession(PlatformServices services, std::string_view program)
    : ui_(std::make_unique<QtUiDispatcher>()), frontEnd_(std::make_unique<DesktopFrontEnd>()) {
  session_ = std::make_unique<RemoteSession>(std::move(services), *frontEnd_, *ui_);
  // A program that saves the file holds it for its whole run; then the file is read.
  session_->LockSettings(program);
  session_->Load();
}

DesktopSession::~DesktopSession() {
  ui_->Shutdown();
  session_.reset();
}

}  // namespace velmora
