#pragma once

#include <string>
#include <vector>

// Include after every other header: Xlib defines macros such as None, Bool and Status.
#include <X11/Xlib.h>

namespace velmora::testing {

// The test's own connection to the X server, to make and inspect windows as other programs
// and a window manager would.
class TestDisplay {
 public:
  explicit TestDisplay(const std::string& displayName);
  ~TestDisplay();
  TestDisplay(const TestDisplay&) = delete;
  TestDisplay& operator=(const TestDisplay&) = delete;

  Display* Get() const { return display_; }

  // A top-level window with the given WM_CLASS class part (none when empty); mapped windows
  // are shown before this returns.
  Window CreateWindow(const std::string& windowClass, bool mapped, long eventMask = 0);
  // A child window of `parent`, shown before this returns, with the class part and, as a
  // window manager sets it on the clients it manages, WM_STATE.
  Window CreateClientWindow(Window parent, const std::string& windowClass);
  void Raise(Window window);
  Window Focus();
  // The root's children that are viewable, top-most first.
  std::vector<Window> ViewableTopLevelsFrontFirst();

 private:
  void WaitForMap(Window window);

  Display* display_ = nullptr;
};

}  // namespace velmora::testing
