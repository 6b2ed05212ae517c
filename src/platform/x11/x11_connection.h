#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <string>

// Xlib's header defines macros such as None, Bool and Status: include this header only from
// .cpp files, after every other header.

namespace velmora {

// A connection of the program's own to the X server, for one adapter. Protocol errors on it
// (a window that vanished between two requests) are recorded instead of ending the process as
// Xlib's default handler would, and a lost server makes the connection unusable instead of
// ending the process. Not thread-safe by itself: its owner serialises the calls.
class X11Connection {
 public:
  // `displayName` empty: the DISPLAY environment variable. Never fails: without a server,
  // IsOpen() is false.
  explicit X11Connection(const std::string& displayName);
  ~X11Connection();
  X11Connection(const X11Connection&) = delete;
  X11Connection& operator=(const X11Connection&) = delete;

  // True while the server can be talked to.
  bool IsOpen() const { return display_ != nullptr && !lost_.load(); }
  // IsOpen(), after a look at the socket: a server that went away while the connection was
  // idle is noticed here, before Xlib stumbles over it in the middle of a request.
  bool CheckOpen();
  Display* Get() const { return display_; }

  // The first protocol error recorded since the last call (0 when none), after a round trip
  // that makes every request sent so far reach the server.
  int SyncAndTakeError();
  // The same without the round trip.
  int TakeError();

 private:
  static void OnConnectionLost(Display* display, void* self);

  Display* display_ = nullptr;
  std::atomic<bool> lost_{false};
  // Xlib itself met the loss, and so will not talk to the server when closing.
  std::atomic<bool> lostInXlib_{false};
};

}  // namespace velmora
