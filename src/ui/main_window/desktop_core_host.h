#pragma once

#include <memory>
#include <string_view>

#include "session/platform_services.h"

namespace velmora {

class CoreSession;
class QtSessionFrontEnd;
class QtUiDispatcher;

// The desktop program's home for the core's session: the session over the services, reporting
// to a front end that speaks in Qt signals, with the GUI thread as its user-interface thread.
// The application makes it before the main window and hands it over; it outlives the window.
class DesktopCoreHost {
 public:
  // Takes the settings file for `program` and reads it; raises when another program holds the
  // file (SettingsInUseError) or it cannot be read (then nothing may be saved over it).
  explicit DesktopCoreHost(PlatformServices services, std::string_view program = "velmora-remote");
  // Nothing reports any more once it is gone: reception has ended by now (the window's close
  // waited for it).
  ~DesktopCoreHost();
  DesktopCoreHost(const DesktopCoreHost&) = delete;
  DesktopCoreHost& operator=(const DesktopCoreHost&) = delete;

  CoreSession& Session() { return *session_; }
  QtSessionFrontEnd& FrontEnd() { return *frontEnd_; }

 private:
  std::unique_ptr<QtUiDispatcher> ui_;
  std::unique_ptr<QtSessionFrontEnd> frontEnd_;
  std::unique_ptr<CoreSession> session_;
};

}  // namespace velmora
