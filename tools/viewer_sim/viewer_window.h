#pragma once

#include <string>

#include "viewer_state.h"

namespace velmora::viewer_sim {

struct ViewerOptions {
  std::string DisplayName;  // empty: $DISPLAY
  std::string Title = "Velmora Viewer Simulator";
  bool Answer = true;
  int ReplyDelayMs = 0;
  ViewerState Initial;
};

// Opens the support window, prints "window 0x..." once it is shown, then serves messages
// until SIGINT, SIGTERM or the window is closed. The exit status of the program.
int RunViewerWindow(const ViewerOptions& options);

}  // namespace velmora::viewer_sim
