/*
 * Runs the desktop program in a folder tree and on an X display of the test's own, and tells its
 * windows apart by their X properties. SetUp makes the folders that Start names in the
 * environment, so it has to run first. The window queries walk the viewable top-level windows: one
 * with the program's class and title is the main window when it belongs to no other window, and a
 * message box when it does. The waits poll every 50 ms up to a steady-clock deadline.
 */
#include "app/desktop_program.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include <X11/Xutil.h>

namespace velmora::testing {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void DesktopProgramTest::SetUp() {
  for (const char* sub : {"run", "home", "settings", "tmp"})
    fs::create_directories(PathOf(sub));
  // The XDG base directory specification wants mode 0700 here, while create_directories leaves the
  // mode to the umask.
  fs::permissions(PathOf("run"), fs::perms::owner_all);
}

std::unique_ptr<ChildProcess> DesktopProgramTest::Start(
    const std::vector<std::string>& args, const std::vector<std::string>& environment) {
  std::vector<std::string> argv = {VELMORA_REMOTE};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildOptions options;
  options.errorFile = PathOf("stderr-" + std::to_string(++starts_));
  options.environment = {"DISPLAY=" + xvfb_.DisplayName(),
                         "XDG_RUNTIME_DIR=" + PathOf("run"),
                         "HOME=" + PathOf("home"),
                         "XDG_CONFIG_HOME=" + PathOf("home/.config"),
                         "TMPDIR=" + PathOf("tmp"),
                         "QT_QPA_PLATFORM=xcb",
                         "LANG=C.UTF-8",
                         "PATH=/usr/bin:/bin"};
  for (const std::string& setting : environment) {
    // The name keeps its "=", so "HOME=/x" replaces the "HOME=" entry but no longer name that
    // begins with HOME. Of two settings with one name, the later wins.
    const std::string name = setting.substr(0, setting.find('=') + 1);
    std::erase_if(options.environment, [&](const std::string& s) { return s.rfind(name, 0) == 0; });
    options.environment.push_back(setting);
  }
  return std::make_unique<ChildProcess>(argv, options);
}

Window DesktopProgramTest::WaitForMainWindow(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    for (const Window window : display_.ViewableTopLevelsFrontFirst()) {
      if (IsMainWindow(window))
        return window;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return 0;
}

namespace {

// A window named and classed as the program's windows are.
bool IsProgramWindow(Display* display, Window window) {
  XClassHint hint{};
  char* name = nullptr;
  bool found = false;
  if (XGetClassHint(display, window, &hint) != 0) {
    // The title is fetched only once the class matches, so name may still be null below.
    found = std::string(hint.res_class) == "Velmora Remote" &&
            XFetchName(display, window, &name) != 0 && name &&
            std::string(name) == "Velmora Remote";
    XFree(hint.res_name);
    XFree(hint.res_class);
  }
  if (name)
    XFree(name);
  return found;
}

bool BelongsToAnother(Display* display, Window window) {
  Window owner = 0;
  // Only the presence of the transient-for hint counts; which window it names does not matter.
  return XGetTransientForHint(display, window, &owner) != 0;
}

}  // namespace

bool DesktopProgramTest::IsMainWindow(Window window) const {
  // The program's message boxes have its name and class too, but belong to a window.
  return !BelongsToAnother(display_.Get(), window) && IsProgramWindow(display_.Get(), window);
}

int DesktopProgramTest::MessageBoxes() {
  int boxes = 0;
  for (const Window window : display_.ViewableTopLevelsFrontFirst()) {
    if (BelongsToAnother(display_.Get(), window) && IsProgramWindow(display_.Get(), window))
      ++boxes;
  }
  return boxes;
}

Window DesktopProgramTest::FrontWindow(Window expected, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  // Looks before testing the deadline, so even a zero timeout gets one look.
  for (;;) {
    const auto windows = display_.ViewableTopLevelsFrontFirst();
    const Window front = windows.empty() ? 0 : windows.front();
    if (front == expected || Clock::now() >= deadline)
      return front;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

std::vector<int> DesktopProgramTest::Geometry(Window window) const {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display_.Get(), window, &attributes) == 0)
    return {};
  return {attributes.x, attributes.y, attributes.width, attributes.height};
}

bool DesktopProgramTest::EndedWithZero(std::optional<int> status) {
  // A process killed by a signal has no exit code, so WIFEXITED must come first.
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

long DesktopProgramTest::PeakMemoryKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // From "VmHWM:  5120 kB", substr(6) drops the label; stol skips the blanks and stops at the
    // unit, giving 5120.
    if (line.rfind("VmHWM:", 0) == 0)
      return std::stol(line.substr(6));
  }
  return 0;
}

}  // namespace velmora::testing
