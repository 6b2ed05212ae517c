/*
 * Settles which window system Qt is asked for and reports the features lost without X11.
 * ReadDesktopEnvironment gathers the facts, ChooseDisplay decides from them alone, and QtArguments
 * carries the result into the command line, so these three come before the QApplication. The
 * functions about missing features serve the time after it: they turn availability flags into
 * phrases, and TellMissingFeatures needs a running application for its message box.
 */
#include "app/display_choice.h"

#include <QDir>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace velmora {
namespace {

// A variable that is unset and one that is set but empty both come back as "", so callers test
// only for empty. The null check is needed because a std::string cannot be built from a null
// pointer.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Qt takes its own options with one dash or two.
std::string PlatformArgument(int argc, char** argv) {
  // Stops one short of the end so that argv[i + 1] is a real argument; a trailing -platform
  // without a value is ignored.
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-platform" || arg == "--platform")
      return argv[i + 1];
    // The value of --settings is a file name, whatever it looks like.
    if (arg == "--settings")
      ++i;
  }
  return {};
}

// Looks only for the file by name, in any variant, and does not load the plugin.
bool WaylandPluginInstalled() {
  const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                       QStringLiteral("/platforms"));
  return !platforms.entryList({QStringLiteral("libqwayland*")}, QDir::Files).isEmpty();
}

}  // namespace

DesktopEnvironment ReadDesktopEnvironment(int argc, char** argv) {
  DesktopEnvironment environment;
  environment.Display = Environment("DISPLAY");
  environment.WaylandDisplay = Environment("WAYLAND_DISPLAY");
  environment.SessionType = Environment("XDG_SESSION_TYPE");
  environment.QtPlatform = PlatformArgument(argc, argv);
  // The variable counts only when the command line named no platform.
  if (environment.QtPlatform.empty())
    environment.QtPlatform = Environment("QT_QPA_PLATFORM");
  environment.WaylandPluginInstalled = WaylandPluginInstalled();
  return environment;
}

// The order of the tests is the rule. With DISPLAY ":0" and WAYLAND_DISPLAY "wayland-0" the answer
// is xcb, since DISPLAY is tested first.
DisplayChoice ChooseDisplay(const DesktopEnvironment& environment) {
  if (!environment.QtPlatform.empty())
    return {};
  if (!environment.Display.empty())
    return {"xcb", {}};
  // Qt finds the compositor at wayland-0 when WAYLAND_DISPLAY is not set.
  if (!environment.WaylandDisplay.empty() || environment.SessionType == "wayland") {
    if (environment.WaylandPluginInstalled)
      return {"wayland", {}};
    return {{},
            "this Wayland session offers no X server (DISPLAY is not set), and Qt's Wayland "
            "support is not installed (Debian package qt6-wayland): start the session with "
            "XWayland, or install qt6-wayland"};
  }
  // An empty Platform also stands for Qt's own choice, so callers must look at Refusal to tell the
  // two apart.
  return {{},
          "no desktop to open a window on: neither DISPLAY nor WAYLAND_DISPLAY is set "
          "(velmora-remote-cli works without one)"};
}

// Stores pointers, not copies: argv's strings must outlive this object, and the inserted ones
// point into its own members, which is why it cannot be copied.
QtArguments::QtArguments(int argc, char** argv, std::string platform)
    : platform_(std::move(platform)), values_(argv, argv + argc) {
  // With platform xcb, {program, --demo} becomes {program, -platform, xcb, --demo}. The second
  // test keeps begin() + 1 valid when argc is 0.
  if (!platform_.empty() && !values_.empty())
    values_.insert(values_.begin() + 1, {switch_.data(), platform_.data()});
  // Counted before the closing null is added, as with main's argv: the example above gives 4 with
  // five pointers stored.
  count_ = static_cast<int>(values_.size());
  values_.push_back(nullptr);
}

std::vector<std::string> MissingX11Features(bool keyStrokes, bool supportWindow,
                                            bool placesWindows) {
  std::vector<std::string> missing;
  if (!keyStrokes)
    missing.emplace_back("key strokes (hot key commands)");
  if (!supportWindow)
    missing.emplace_back("the viewer support window (volume, mute, audio and screen mode)");
  if (!placesWindows)
    missing.emplace_back("placing the popup at the corner of the screen");
  return missing;
}

// Phrases are parted by "; " because some contain commas. The caller adds the line break.
std::string MissingFeaturesLine(const std::vector<std::string>& missing) {
  std::string line = "velmora-remote: unavailable without an X11 display: ";
  for (std::size_t i = 0; i < missing.size(); ++i)
    line += (i == 0 ? "" : "; ") + missing[i];
  return line;
}

std::string MissingFeaturesNotice(const std::vector<std::string>& missing,
                                  const std::string& display, const std::string& platform) {
  std::string text = "These features need X11 and are unavailable in this start (";
  text += display.empty() ? "DISPLAY is not set" : "DISPLAY=" + display;
  text += ", windows shown through " + platform + "):\n";
  for (const std::string& feature : missing)
    text += "\u2022 " + feature + "\n";
  text +=
      "\nEverything else works. Under Wayland, a session with XWayland gives the program an "
      "X11 display, and with it these features.";
  return text;
}

void TellMissingFeatures(const std::vector<std::string>& missing, const std::string& display,
                         QWidget* parent) {
  std::fprintf(stderr, "%s\n", MissingFeaturesLine(missing).c_str());
  auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Velmora Remote"),
                              QString::fromStdString(MissingFeaturesNotice(
                                  missing, display, QGuiApplication::platformName().toStdString())),
                              QMessageBox::Ok, parent);
  // The box outlives this call, since show returns at once; it therefore lives on the heap and
  // deletes itself when closed.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setModal(false);
  box->show();
}

}  // namespace velmora
