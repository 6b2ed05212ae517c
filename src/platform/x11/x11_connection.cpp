#include "platform/x11/x11_connection.h"

#include <poll.h>

#include <map>
#include <mutex>
#include <vector>

namespace velmora {

namespace {

// Xlib has one error handler for the whole process. Ours records errors on the adapters'
// connections and hands every other connection's errors to the handler that was there before
// (Xlib's default, or the toolkit's).
std::mutex registryMutex;
std::map<Display*, int>* registry = nullptr;  // connection -> first error code, 0 for none
XErrorHandler previousHandler = nullptr;
XIOErrorHandler previousIoHandler = nullptr;

bool IsRegistered(Display* display) {
  std::lock_guard<std::mutex> lock(registryMutex);
  return registry != nullptr && registry->count(display) != 0;
}

int RecordError(Display* display, XErrorEvent* event) {
  {
    std::lock_guard<std::mutex> lock(registryMutex);
    if (registry != nullptr) {
      const auto found = registry->find(display);
      if (found != registry->end()) {
        if (found->second == 0) {
          found->second = event->error_code;
        }
        return 0;
      }
    }
  }
  return previousHandler != nullptr ? previousHandler(display, event) : 0;
}

// Xlib's default ends the process when a connection breaks. For the adapters' connections a
// lost server means only that the desktop is gone: the handler returns, and so does the
// connection's exit handler (OnConnectionLost), which leaves the connection dead.
int HandleConnectionLoss(Display* display) {
  if (IsRegistered(display)) {
    return 0;
  }
  return previousIoHandler != nullptr ? previousIoHandler(display) : 0;
}

void InstallHandlerOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The adapters run on several threads; with libX11 1.8 this is already done, and it must
    // come before the first connection.
    XInitThreads();
    registry = new std::map<Display*, int>();
    previousHandler = XSetErrorHandler(RecordError);
    previousIoHandler = XSetIOErrorHandler(HandleConnectionLoss);
  });
}

}  // namespace

X11Connection::X11Connection(const std::string& displayName) {
  InstallHandlerOnce();
  display_ = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
  if (display_ == nullptr) {
    return;
  }
  {
    std::lock_guard<std::mutex> lock(registryMutex);
    (*registry)[display_] = 0;
  }
  XSetIOErrorExitHandler(display_, &X11Connection::OnConnectionLost, this);
}

X11Connection::~X11Connection() {
  if (display_ == nullptr) {
    return;
  }
  if (CheckOpen() || lostInXlib_) {
    XCloseDisplay(display_);
  } else {
    // The server went away and Xlib does not know yet: closing would make it talk to the
    // server and take its fatal-error path on the way. The connection is left as it is, once
    // per lost server, and kept reachable.
    static std::vector<Display*>* const abandoned = new std::vector<Display*>();
    std::lock_guard<std::mutex> lock(registryMutex);
    abandoned->push_back(display_);
  }
  std::lock_guard<std::mutex> lock(registryMutex);
  registry->erase(display_);
}

void X11Connection::OnConnectionLost(Display* /*display*/, void* self) {
  // Returning (instead of exiting, Xlib's default) leaves the connection dead: later calls on
  // it return at once.
  auto* connection = static_cast<X11Connection*>(self);
  connection->lostInXlib_ = true;
  connection->lost_ = true;
}

bool X11Connection::CheckOpen() {
  if (!IsOpen()) {
    return false;
  }
  // POLLRDHUP tells of the server's end even when unread data comes before it.
  pollfd descriptor{ConnectionNumber(display_), POLLRDHUP, 0};
  if (poll(&descriptor, 1, 0) > 0 && (descriptor.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) {
    lost_ = true;
  }
  return IsOpen();
}

int X11Connection::SyncAndTakeError() {
  if (!IsOpen()) {
    return 0;
  }
  XSync(display_, False);
  return TakeError();
}

int X11Connection::TakeError() {
  if (display_ == nullptr) {
    return 0;
  }
  std::lock_guard<std::mutex> lock(registryMutex);
  int& slot = (*registry)[display_];
  const int error = slot;
  slot = 0;
  return error;
}

}  // namespace velmora
