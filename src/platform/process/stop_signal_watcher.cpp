#include "platform/process/stop_signal_watcher.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

namespace velmora {
namespace {

constexpr unsigned char kQuit = 0;

// One pipe for the life of the process: a handler may still hold its write end's number
// after a watcher has gone, so that number must never be closed and reused.
int pipeFds[2] = {-1, -1};
// True while a watcher reads the pipe; without one a signal is ignored.
std::atomic<bool> watching{false};

void OpenPipeOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
      throw std::runtime_error(std::string("cannot watch for signals: ") + std::strerror(errno));
    }
    // The handler must never block on a full pipe.
    fcntl(pipeFds[1], F_SETFL, fcntl(pipeFds[1], F_GETFL) | O_NONBLOCK);
  });
}

extern "C" void OnStopSignal(int signal) {
  if (!watching.load())
    return;
  const int savedErrno = errno;
  const auto byte = static_cast<unsigned char>(signal);
  // A full pipe already holds a wake-up; nothing is lost by dropping this one.
  [[maybe_unused]] const ssize_t ignored = write(pipeFds[1], &byte, 1);
  errno = savedErrno;
}

// What an earlier watcher left unread (a signal after it went) must not stop this one.
void DrainPipe() {
  pollfd fd{pipeFds[0], POLLIN, 0};
  unsigned char byte = 0;
  while (poll(&fd, 1, 0) > 0 && read(pipeFds[0], &byte, 1) > 0) {
  }
}

}  // namespace

StopSignalWatcher::StopSignalWatcher(std::function<void()> onSignal)
    : onSignal_(std::move(onSignal)) {
  OpenPipeOnce();
  DrainPipe();
  thread_ = std::thread([this] { Watch(); });
  watching = true;

  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

StopSignalWatcher::~StopSignalWatcher() {
  watching = false;
  const unsigned char quit = kQuit;
  // The thread empties the pipe, so it cannot stay full for long.
  while (write(pipeFds[1], &quit, 1) < 0 && (errno == EAGAIN || errno == EINTR))
    std::this_thread::yield();
  thread_.join();
}

void StopSignalWatcher::Watch() {
  for (;;) {
    unsigned char byte = kQuit;
    const ssize_t got = read(pipeFds[0], &byte, 1);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0 || byte == kQuit)
      return;
    received_ = true;
    if (onSignal_)
      onSignal_();
  }
}

}  // namespace velmora
