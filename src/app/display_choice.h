#pragma once

#include <string>
#include <vector>

class QWidget;

namespace velmora {

// What the desktop program finds of the desktop it starts on.
struct DesktopEnvironment {
  std::string Display;                  // DISPLAY: an X server, XWayland's under a Wayland session
  std::string WaylandDisplay;           // WAYLAND_DISPLAY
  std::string SessionType;              // XDG_SESSION_TYPE
  std::string QtPlatform;               // QT_QPA_PLATFORM, or -platform on the command line
  bool WaylandPluginInstalled = false;  // Qt's Wayland platform (Debian's qt6-wayland)
};

// The environment of this process; `argc` and `argv` as main() has them.
DesktopEnvironment ReadDesktopEnvironment(int argc, char** argv);

// The window system the program asks Qt for. Key strokes and the viewer support window are
// X11 (XTest and client messages between X11 windows), and only X11 lets the program place
// the popup at the screen's corner, so an X server is taken whenever there is one, also
// under Wayland, where it is XWayland's; Qt alone would take Wayland there. Without one a
// Wayland session is used as it is, with those features missing. The user's own choice
// (QT_QPA_PLATFORM, -platform) always stands.
struct DisplayChoice {
  std::string Platform;  // "xcb", "wayland", or empty: Qt's own choice
  std::string Refusal;   // not empty: no window can be shown, and why
};
DisplayChoice ChooseDisplay(const DesktopEnvironment& environment);

// The command line for QApplication: the program's own, with "-platform PLATFORM" after the
// program's name when `platform` is not empty. Lives as long as the application.
class QtArguments {
 public:
  QtArguments(int argc, char** argv, std::string platform);
  QtArguments(const QtArguments&) = delete;
  QtArguments& operator=(const QtArguments&) = delete;

  int& Count() { return count_; }
  char** Values() { return values_.data(); }

 private:
  std::string switch_ = "-platform";
  std::string platform_;
  std::vector<char*> values_;
  int count_ = 0;
};

// The features that need X11 and are missing from this start, as short phrases.
std::vector<std::string> MissingX11Features(bool keyStrokes, bool supportWindow,
                                            bool placesWindows);
// What the program says at start about `missing`: one line for standard error...
std::string MissingFeaturesLine(const std::vector<std::string>& missing);
// ...and the text of the message that the window shows: `display` is DISPLAY, `platform` the
// window system Qt took ("xcb", "wayland").
std::string MissingFeaturesNotice(const std::vector<std::string>& missing,
                                  const std::string& display, const std::string& platform);
// Says it: the line on standard error and the message in a window of its own beside
// `parent`, which waits for nothing.
void TellMissingFeatures(const std::vector<std::string>& missing, const std::string& display,
                         QWidget* parent);

}  // namespace velmora
