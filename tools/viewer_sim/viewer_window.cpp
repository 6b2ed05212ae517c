/*
 * Shows an X11 window that receives messages as client events, has ApplyMessage carry them out,
 * and sends the result back to the window named in the message. RunViewerWindow blocks the stop
 * signals and opens the display, then Create makes the window and Serve loops until a signal, a
 * close request or a lost connection. Everything runs on one thread, so state and drawing need no
 * lock, and a delayed reply holds up the messages after it.
 */
#include "viewer_window.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace velmora::viewer_sim {

namespace {

constexpr char kSupportWindowClass[] = "TVelmoraRemoteSupport";
constexpr unsigned kWidth = 380;
constexpr unsigned kHeight = 190;

// Takes the place of Xlib's default error handler, which ends the process. Errors arrive
// asynchronously, possibly well after the request that caused them; Xlib ignores the return value.
int ReportXError(Display* display, XErrorEvent* event) {
  // A sender that gave up may be gone before its answer is sent: worth a line, not an exit.
  char text[128];
  XGetErrorText(display, event->error_code, text, sizeof text);
  std::fprintf(stderr, "velmora-viewer-sim: X error: %s (resource 0x%lx)\n", text,
               event->resourceid);
  return 0;
}

// Holds the window, its drawing context and the simulated state. The display is borrowed:
// RunViewerWindow opens it and closes it after this object is gone.
class Viewer {
 public:
  Viewer(Display* display, const ViewerOptions& options)
      : display_(display), options_(options), state_(options.Initial) {}

  // Must come before Serve, which compares incoming events with the window and atoms set here.
  bool Create();
  // Returns the exit status: 0 after a signal or a close request, 1 when the X connection fails.
  int Serve();

 private:
  void HandleClientMessage(const XClientMessageEvent& event);
  void Answer(Window replyWindow, std::uint32_t serial, std::int32_t result);
  void ShowFullScreen();
  void Draw();

  Display* display_;
  ViewerOptions options_;
  ViewerState state_;
  Window window_ = 0;
  GC gc_ = nullptr;
  Atom messageAtom_ = 0;
  Atom replyAtom_ = 0;
  Atom protocolsAtom_ = 0;
  Atom deleteAtom_ = 0;
  std::string lastMessage_ = "(none yet)";
  unsigned long messageCount_ = 0;
};

bool Viewer::Create() {
  const int screen = DefaultScreen(display_);
  window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 40, 40, kWidth, kHeight, 1,
                                BlackPixel(display_, screen), WhitePixel(display_, screen));
  messageAtom_ = XInternAtom(display_, "_VELMORA_REMOTE_MESSAGE", False);
  replyAtom_ = XInternAtom(display_, "_VELMORA_REMOTE_REPLY", False);
  protocolsAtom_ = XInternAtom(display_, "WM_PROTOCOLS", False);
  deleteAtom_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);

  // XClassHint has non-const char pointers, so the names are put into writable strings; they need
  // to live only until XSetClassHint returns.
  std::string name = "velmora-viewer-sim";
  std::string windowClass = kSupportWindowClass;
  XClassHint hint{name.data(), windowClass.data()};
  XSetClassHint(display_, window_, &hint);
  XStoreName(display_, window_, options_.Title.c_str());
  XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_NAME", False),
                  XInternAtom(display_, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(options_.Title.data()),
                  static_cast<int>(options_.Title.size()));
  // Xlib reads format 32 property data as an array of long, even where long has 64 bits, so the
  // process id must be widened before its address is passed.
  const long pid = getpid();
  XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
  // Asks the window manager to send a close request as a client message, which Serve turns into an
  // orderly exit with status 0.
  XSetWMProtocols(display_, window_, &deleteAtom_, 1);
  // Selected before the window is mapped, as the loop below waits for the MapNotify that
  // StructureNotifyMask delivers. Client messages need no mask.
  XSelectInput(display_, window_, ExposureMask | StructureNotifyMask);
  gc_ = XCreateGC(display_, window_, 0, nullptr);
  XMapWindow(display_, window_);
  // Announced only once shown, so that whoever started the simulator can find it at once.
  for (;;) {
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type == MapNotify && event.xmap.window == window_) {
      break;
    }
  }
  std::printf("window 0x%lx\n", window_);
  // Stdout is usually block-buffered when it goes to a pipe; without the flush a waiting program
  // would not see the line.
  std::fflush(stdout);
  return true;
}

int Viewer::Serve() {
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Turns the stop signals into a readable descriptor, so that one poll can wait for them and for
  // X events. This works because RunViewerWindow has already blocked their normal delivery.
  const int signalFd = signalfd(-1, &stopSignals, SFD_CLOEXEC);
  pollfd descriptors[2] = {{ConnectionNumber(display_), POLLIN, 0}, {signalFd, POLLIN, 0}};
  for (;;) {
    // The queue is emptied before poll: events that Xlib has already read from the socket would
    // not make it readable again, and poll could sleep while they wait. XPending also flushes
    // pending output.
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      // One exposure can come as several events; count is 0 on the last, so the window is redrawn
      // once.
      if (event.type == Expose && event.xexpose.count == 0) {
        Draw();
      } else if (event.type == ClientMessage && event.xclient.window == window_) {
        if (event.xclient.message_type == protocolsAtom_ &&
            static_cast<Atom>(event.xclient.data.l[0]) == deleteAtom_) {
          close(signalFd);
          return 0;
        }
        HandleClientMessage(event.xclient);
      }
    }
    // An interrupted poll leaves nothing to look at, so the loop starts again.
    if (poll(descriptors, 2, -1) < 0) {
      continue;
    }
    // The signal need not be read from the descriptor, as both lead to the same exit.
    if ((descriptors[1].revents & POLLIN) != 0) {
      close(signalFd);
      return 0;
    }
    if ((descriptors[0].revents & (POLLHUP | POLLERR)) != 0) {
      close(signalFd);
      return 1;
    }
  }
}

void Viewer::HandleClientMessage(const XClientMessageEvent& event) {
  if (event.message_type != messageAtom_ || event.format != 32) {
    return;
  }
  // 32-bit values on the wire; Xlib has sign-extended them into the longs.
  const auto message = static_cast<std::uint32_t>(event.data.l[0]);
  const auto wParam = static_cast<std::int32_t>(event.data.l[1]);
  const auto lParam = static_cast<std::int32_t>(event.data.l[2]);
  // The detour through 32 unsigned bits removes the sign extension, which would otherwise fill the
  // upper half of a 64-bit window id.
  const auto replyWindow = static_cast<Window>(static_cast<std::uint32_t>(event.data.l[3]));
  const auto serial = static_cast<std::uint32_t>(event.data.l[4]);

  // Comparing the state before and after finds a change of full screen without knowing which
  // message causes it.
  const bool wasFullScreen = state_.FullScreen;
  const std::int32_t result = ApplyMessage(state_, message, wParam, lParam);
  if (state_.FullScreen != wasFullScreen) {
    ShowFullScreen();
  }
  const char* how = "";
  if (replyWindow == 0) {
    how = " posted";
  } else if (!options_.Answer) {
    how = " unanswered";
  }
  char line[160];
  std::snprintf(line, sizeof line, "msg %u wparam %d lparam %d -> %d%s", message, wParam, lParam,
                result, how);
  std::printf("%s\n", line);
  std::fflush(stdout);
  // Skips the 4 characters of "msg ", as the window has its own label for this line.
  lastMessage_ = line + 4;
  ++messageCount_;
  // State, output line and drawing are finished before the reply goes out, so a sender that has
  // its answer finds them up to date.
  Draw();
  if (replyWindow != 0 && options_.Answer) {
    if (options_.ReplyDelayMs > 0) {
      // Sleeps on the only thread: further messages queue up meanwhile, and a stop signal stays
      // pending until Serve polls again.
      std::this_thread::sleep_for(std::chrono::milliseconds(options_.ReplyDelayMs));
    }
    Answer(replyWindow, serial, result);
  }
}

void Viewer::Answer(Window replyWindow, std::uint32_t serial, std::int32_t result) {
  XEvent reply{};
  reply.xclient.type = ClientMessage;
  reply.xclient.window = replyWindow;
  reply.xclient.message_type = replyAtom_;
  reply.xclient.format = 32;
  // The serial goes back as it came, which lets the sender match the answer to its message.
  reply.xclient.data.l[0] = static_cast<long>(serial);
  reply.xclient.data.l[1] = result;
  // With an empty event mask the X server delivers the event to the client that created the reply
  // window.
  XSendEvent(display_, replyWindow, False, NoEventMask, &reply);
  XFlush(display_);
}

void Viewer::ShowFullScreen() {
  // A window manager that follows the extended hints switches the window; without one the
  // state is only drawn.
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window_;
  event.xclient.message_type = XInternAtom(display_, "_NET_WM_STATE", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = state_.FullScreen ? 1 : 0;  // _NET_WM_STATE_ADD or _REMOVE
  event.xclient.data.l[1] =
      static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_FULLSCREEN", False));
  // Marks the request as coming from a normal application, as the window manager hints define it.
  event.xclient.data.l[3] = 1;
  // Such requests go to the root window with these two masks, where a window manager listens. The
  // Draw that follows in HandleClientMessage flushes this one.
  XSendEvent(display_, DefaultRootWindow(display_), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

void Viewer::Draw() {
  XClearWindow(display_, window_);
  const int screen = DefaultScreen(display_);
  XSetForeground(display_, gc_, BlackPixel(display_, screen));
  int y = 20;
  // Captures y by reference and moves it down 18 pixels after each line, so the order of the calls
  // is the layout.
  const auto text = [&](const std::string& line) {
    XDrawString(display_, window_, gc_, 12, y, line.c_str(), static_cast<int>(line.size()));
    y += 18;
  };
  text(options_.Title + (options_.Answer ? "" : "  [not answering]"));
  text("Volume:      " + std::to_string(state_.Volume));
  // The volume as a bar, 2 pixels per step.
  XDrawRectangle(display_, window_, gc_, 120, y - 30, 202, 10);
  // y already points to the next line here: the volume text has its baseline at 38, y is 56, and
  // the outline starts at 26, beside the text. A volume of 50 fills 100 pixels, and 100 fills 200
  // within the outline of 202.
  XFillRectangle(display_, window_, gc_, 121, y - 29, static_cast<unsigned>(state_.Volume * 2), 9);
  text(std::string("Mute:        ") + (state_.Muted ? "on" : "off"));
  text("Audio mode:  " + std::to_string(state_.AudioMode) + " (" + AudioModeName(state_.AudioMode) +
       ")");
  text(std::string("Full screen: ") + (state_.FullScreen ? "on" : "off"));
  text("Screen mode: " + std::to_string(state_.ScreenMode) + " (" +
       ScreenModeName(state_.ScreenMode) + ")");
  text("Messages:    " + std::to_string(messageCount_));
  text("Last:        " + lastMessage_);
  XFlush(display_);
}

}  // namespace

// Returns 1 when the display cannot be opened, otherwise the status from Serve.
int RunViewerWindow(const ViewerOptions& options) {
  // Blocked before any thread exists, so that only the signal descriptor receives them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  sigprocmask(SIG_BLOCK, &stopSignals, nullptr);

  // A null name makes Xlib use the DISPLAY variable.
  Display* display =
      XOpenDisplay(options.DisplayName.empty() ? nullptr : options.DisplayName.c_str());
  if (display == nullptr) {
    const char* name =
        options.DisplayName.empty() ? std::getenv("DISPLAY") : options.DisplayName.c_str();
    std::fprintf(stderr, "velmora-viewer-sim: cannot open the X display %s\n",
                 name != nullptr ? name : "(DISPLAY is not set)");
    return 1;
  }
  XSetErrorHandler(ReportXError);
  int status = 1;
  {
    // The inner block ends the viewer's life before the display it uses is closed.
    Viewer viewer(display, options);
    if (viewer.Create()) {
      status = viewer.Serve();
    }
  }
  XCloseDisplay(display);
  return status;
}

}  // namespace velmora::viewer_sim
