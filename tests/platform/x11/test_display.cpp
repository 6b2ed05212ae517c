/*
 * Makes, raises and inspects windows over an X connection separate from the one under test.
 * Creation goes through class, event selection, mapping and a wait for MapNotify, then an XSync,
 * so the server has handled everything before another connection looks. The connection is set up
 * to survive the loss of its server, and the destructor closes it only while the server is still
 * there.
 */
#include "test_display.h"

#include <poll.h>

#include <stdexcept>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace velmora::testing {

TestDisplay::TestDisplay(const std::string& displayName)
    : display_(XOpenDisplay(displayName.c_str())) {
  if (display_ == nullptr) {
    throw std::runtime_error("cannot open the display " + displayName);
  }
  // A test may stop the server first: the connection then dies quietly instead of ending the
  // test program.
  static const XIOErrorHandler previous = XSetIOErrorHandler([](Display*) { return 0; });
  static_cast<void>(previous);
  XSetIOErrorExitHandler(
      display_, [](Display*, void*) {}, nullptr);
}

TestDisplay::~TestDisplay() {
  // After a test stopped the server, closing would take Xlib's fatal-error path; the dead
  // connection is kept instead (reachable, so not a leak). POLLRDHUP tells of the server's
  // end even when unread events come before it.
  pollfd descriptor{ConnectionNumber(display_), POLLRDHUP, 0};
  const bool closed =
      poll(&descriptor, 1, 0) > 0 && (descriptor.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
  if (closed) {
    static std::vector<Display*>* const abandoned = new std::vector<Display*>();
    abandoned->push_back(display_);
  } else {
    XCloseDisplay(display_);
  }
}

Window TestDisplay::CreateWindow(const std::string& windowClass, bool mapped, long eventMask) {
  const Window window =
      XCreateSimpleWindow(display_, DefaultRootWindow(display_), 10, 10, 200, 100, 0, 0, 0);
  if (!windowClass.empty()) {
    // XClassHint takes non-const pointers, hence the local copies. Only the class part comes from
    // the caller.
    std::string name = "test";
    std::string copy = windowClass;
    XClassHint hint{name.data(), copy.data()};
    XSetClassHint(display_, window, &hint);
  }
  // StructureNotifyMask is added whatever the caller asks for, and before mapping: without it no
  // MapNotify would come and WaitForMap would block for ever.
  XSelectInput(display_, window, eventMask | StructureNotifyMask);
  if (mapped) {
    XMapWindow(display_, window);
    WaitForMap(window);
  }
  XSync(display_, False);
  return window;
}

Window TestDisplay::CreateClientWindow(Window parent, const std::string& windowClass) {
  const Window window = XCreateSimpleWindow(display_, parent, 0, 0, 180, 80, 0, 0, 0);
  std::string name = "test";
  std::string copy = windowClass;
  XClassHint hint{name.data(), copy.data()};
  XSetClassHint(display_, window, &hint);
  const Atom wmState = XInternAtom(display_, "WM_STATE", False);
  // The values are NormalState and no icon window. Xlib expects format 32 data as an array of
  // long, even where long has 64 bits.
  const long normalState[2] = {1, 0};
  XChangeProperty(display_, window, wmState, wmState, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(normalState), 2);
  XSelectInput(display_, window, StructureNotifyMask);
  XMapWindow(display_, window);
  WaitForMap(window);
  XSync(display_, False);
  return window;
}

// Takes the window's structure events off the queue and drops them until MapNotify. It has no time
// limit, so call it only after mapping the window.
void TestDisplay::WaitForMap(Window window) {
  XEvent event;
  XWindowEvent(display_, window, StructureNotifyMask, &event);
  while (event.type != MapNotify) {
    XWindowEvent(display_, window, StructureNotifyMask, &event);
  }
}

void TestDisplay::Raise(Window window) {
  XRaiseWindow(display_, window);
  XSync(display_, False);
}

Window TestDisplay::Focus() {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  return focus;
}

std::vector<Window> TestDisplay::ViewableTopLevelsFrontFirst() {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<Window> result;
  XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count);
  // XQueryTree lists children from bottom to top, so the loop runs backwards: with 3 children it
  // visits 2, 1, 0, and with none it does not run.
  for (unsigned int i = count; i-- > 0;) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display_, children[i], &attributes) != 0 &&
        attributes.map_state == IsViewable) {
      result.push_back(children[i]);
    }
  }
  if (children != nullptr) {
    XFree(children);
  }
  return result;
}

}  // namespace velmora::testing
