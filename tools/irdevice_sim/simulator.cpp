/*
 * Runs the simulated device behind a pseudo-terminal from a single poll loop. Run opens the signal
 * descriptor, control socket, sample FIFO and terminal, then serves events until quit_ is set.
 * Bytes from the program go through ReadTerminal to the device, whose answers come back through
 * Send and HangUp; delayed ones wait in scheduled_ until RunDue. Lines from stdin and from socket
 * clients meet in HandleLines, which executes them and writes the replies back. Plug and Unplug
 * replace the terminal, and a master_ below 0 means that there is none.
 */
#include "simulator.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "named_signals.h"

namespace velmora::irsim {
namespace {

// How often a terminal that no program holds open is looked at again.
constexpr int kIdleTerminalCheckMs = 50;

std::string ErrorText(int error) {
  return std::generic_category().message(error);
}

// Takes the error number as an argument because cleanup before the call may change errno.
[[noreturn]] void Fail(const std::string& what, int error) {
  throw std::runtime_error(what + ": " + ErrorText(error));
}

void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = write(fd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return;  // the reader has gone; nobody to tell
    done += static_cast<std::size_t>(written);
  }
}

// lstat looks at the path itself, so a symbolic link is seen as a link and not as its target.
bool IsOfType(const std::string& path, mode_t type) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == type;
}

bool Exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

}  // namespace

// Without a seed a fresh random one is used. The device keeps references into this object, so it
// has to stay in place; the terminal and the socket are not opened until Run.
Simulator::Simulator(SimulatorOptions options)
    : options_(std::move(options)),
      random_(options_.seed.value_or(std::random_device{}())),
      device_(
          *this, [this](const std::string& message) { Log(message); }, random_) {}

Simulator::~Simulator() {
  if (master_ >= 0)
    close(master_);
  if (!options_.linkPath.empty() && IsOfType(options_.linkPath, S_IFLNK)) {
    unlink(options_.linkPath.c_str());
  }
  for (const Client& client : clients_)
    close(client.fd);
  if (listenFd_ >= 0) {
    close(listenFd_);
    unlink(options_.controlPath.c_str());
  }
  if (signalFd_ >= 0)
    close(signalFd_);
}

int Simulator::Run() {
  sigset_t terminating;
  sigemptyset(&terminating);
  sigaddset(&terminating, SIGINT);
  sigaddset(&terminating, SIGTERM);
  sigaddset(&terminating, SIGHUP);
  // Blocked so that the signals arrive through signalFd_; their default action would end the
  // process without running the destructor.
  sigprocmask(SIG_BLOCK, &terminating, nullptr);
  signalFd_ = signalfd(-1, &terminating, SFD_NONBLOCK | SFD_CLOEXEC);
  if (signalFd_ < 0)
    Fail("cannot watch for signals", errno);
  // Writing to a client that has left then fails with EPIPE instead of killing the process.
  signal(SIGPIPE, SIG_IGN);

  if (!options_.linkPath.empty() && Exists(options_.linkPath) &&
      !IsOfType(options_.linkPath, S_IFLNK)) {
    throw std::runtime_error("--link " + options_.linkPath +
                             ": exists and is not a symbolic link; not replacing it");
  }
  // Socket and FIFO come before the terminal, so both are ready when the terminal's path is
  // printed for whoever started the simulator.
  OpenControlSocket();
  if (!options_.samplesPath.empty())
    samples_.Open(options_.samplesPath);
  Plug();
  WriteAll(STDOUT_FILENO, terminalPath_ + "\n");
  Log("infrared device on " + terminalPath_ +
      (options_.linkPath.empty() ? "" : " (link " + options_.linkPath + ")") +
      "; control lines on stdin" +
      (options_.controlPath.empty() ? "" : " and " + options_.controlPath) +
      "; \"help\" lists them" +
      (samples_.IsOpen() ? "; kernel-style samples on " + samples_.Path() : std::string()));

  while (!quit_) {
    // Rebuilt each round because entries come and go. Each index is where its entry would be: with
    // stdin closed, a listening socket and two clients, the listener is 1, the clients are 2 and
    // 3, and the master is 4.
    std::vector<pollfd> fds;
    fds.push_back({signalFd_, POLLIN, 0});
    const std::size_t stdinIndex = fds.size();
    if (stdinOpen_)
      fds.push_back({STDIN_FILENO, POLLIN, 0});
    const std::size_t listenIndex = fds.size();
    if (listenFd_ >= 0)
      fds.push_back({listenFd_, POLLIN, 0});
    const std::size_t clientsIndex = fds.size();
    for (const Client& client : clients_)
      fds.push_back({client.fd, POLLIN, 0});
    const std::size_t masterIndex = fds.size();
    // Once a program has closed its side, poll would report POLLHUP at once each time; leaving the
    // master out until hangUpCheck_ avoids a busy loop.
    const bool watchMaster = master_ >= 0 && (!hangUpCheck_ || Clock::now() >= *hangUpCheck_);
    if (watchMaster)
      fds.push_back({master_, POLLIN, 0});

    if (poll(fds.data(), fds.size(), PollTimeout()) < 0 && errno != EINTR) {
      Fail("poll", errno);
    }
    if ((fds[0].revents & POLLIN) != 0) {
      signalfd_siginfo info{};
      if (read(signalFd_, &info, sizeof info) > 0) {
        Log(std::string("signal ") + strsignal(static_cast<int>(info.ssi_signo)) + "; quitting");
      }
      quit_ = true;
      break;
    }
    if (watchMaster) {
      const short events = fds[masterIndex].revents;
      // Input goes before hang-up, so bytes sent just before the program closed are still handled.
      if ((events & POLLIN) != 0) {
        ReadTerminal();
      } else if ((events & (POLLHUP | POLLERR)) != 0) {
        // No program holds the terminal open: look again a little later.
        if (programAttached_) {
          programAttached_ = false;
          device_.Reset();
          Log("the program closed the terminal");
        }
        hangUpCheck_ = Clock::now() + std::chrono::milliseconds(kIdleTerminalCheckMs);
      } else {
        hangUpCheck_.reset();
      }
    }
    // Comes after the terminal's events, since a due hang-up closes the master they belong to.
    RunDue();
    if (stdinOpen_ && (fds[stdinIndex].revents & (POLLIN | POLLHUP)) != 0)
      ReadStdin();
    // Backwards, because ReadClient may erase its entry and move the later ones down.
    for (std::size_t i = clients_.size(); i-- > 0;) {
      if ((fds[clientsIndex + i].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
        ReadClient(i);
    }
    // Last, so that a new client, which has no poll entry yet, is not looked up in the loop above.
    if (listenFd_ >= 0 && (fds[listenIndex].revents & POLLIN) != 0)
      AcceptClient();
  }
  return 0;
}

void Simulator::Plug() {
  if (master_ >= 0)
    return;
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master < 0)
    Fail("cannot create a pseudo-terminal", errno);
  char name[128] = {};
  if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0) {
    const int error = errno;
    close(master);
    Fail("cannot prepare the pseudo-terminal", error);
  }
  // The terminal side's settings live in the pair: raw bytes, whatever the program does.
  termios settings{};
  if (tcgetattr(master, &settings) == 0) {
    cfmakeraw(&settings);
    cfsetispeed(&settings, B115200);
    cfsetospeed(&settings, B115200);
    tcsetattr(master, TCSANOW, &settings);
  }
  // Set once the steps that can fail with an exception are over, so such a failure leaves the
  // simulator unplugged.
  master_ = master;
  terminalPath_ = name;
  programAttached_ = false;
  hangUpCheck_.reset();
  device_.Reset();
  UpdateLink();
}

void Simulator::Unplug(const std::string& why) {
  if (master_ < 0)
    return;
  close(master_);
  master_ = -1;
  // A late "E" meant for the old terminal must not reach the next one.
  scheduled_.clear();
  device_.Reset();
  programAttached_ = false;
  hangUpCheck_.reset();
  UpdateLink();
  Log("terminal " + terminalPath_ + " closed (" + why + "); \"plug\" makes a new one");
}

void Simulator::UpdateLink() {
  const std::string& link = options_.linkPath;
  if (link.empty())
    return;
  if (master_ < 0) {
    if (IsOfType(link, S_IFLNK))
      unlink(link.c_str());
    return;
  }
  // Replaced in one step, so a program never finds the link missing while it moves.
  const std::string temporary = link + ".new." + std::to_string(getpid());
  unlink(temporary.c_str());
  if (symlink(terminalPath_.c_str(), temporary.c_str()) != 0 ||
      rename(temporary.c_str(), link.c_str()) != 0) {
    const int error = errno;
    unlink(temporary.c_str());
    Log("cannot point " + link + " at " + terminalPath_ + ": " + ErrorText(error));
  }
}

// Reads until the non-blocking master has no more. The first bytes are what marks a program as
// attached; opening the terminal alone does not.
void Simulator::ReadTerminal() {
  std::uint8_t buffer[512];
  for (;;) {
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got > 0) {
      if (!programAttached_) {
        programAttached_ = true;
        hangUpCheck_.reset();
      }
      for (ssize_t i = 0; i < got && master_ >= 0; ++i)
        device_.OnByte(buffer[i]);
      if (master_ < 0)
        return;
      continue;
    }
    if (got < 0 && errno == EINTR)
      continue;
    return;  // EAGAIN: all read; EIO: nobody on the other side (seen by the next poll)
  }
}

// The master is non-blocking, so when its buffer is full the rest is logged and dropped and the
// loop is not held up.
void Simulator::WriteTerminal(const std::vector<std::uint8_t>& bytes) {
  if (master_ < 0) {
    Log("   (unplugged: " + std::to_string(bytes.size()) + " bytes not sent)");
    return;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = write(master_, bytes.data() + done, bytes.size() - done);
    if (written > 0) {
      done += static_cast<std::size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR)
      continue;
    Log("   " + std::to_string(bytes.size() - done) +
        " bytes not sent: " + (written < 0 ? ErrorText(errno) : std::string("nothing written")));
    return;
  }
}

// Undelayed bytes go out at once, even ahead of items already scheduled.
void Simulator::Send(std::vector<std::uint8_t> bytes, int delayMilliseconds) {
  if (delayMilliseconds <= 0) {
    WriteTerminal(bytes);
    return;
  }
  scheduled_.push_back({Clock::now() + std::chrono::milliseconds(delayMilliseconds), nextOrder_++,
                        std::move(bytes)});
}

// Queued even with a delay of 0, so the terminal is not closed in the middle of the caller's work.
void Simulator::HangUp(int delayMilliseconds) {
  scheduled_.push_back(
      {Clock::now() + std::chrono::milliseconds(delayMilliseconds), nextOrder_++, {}, true});
}

void Simulator::RunDue() {
  for (;;) {
    const auto now = Clock::now();
    // The order number decides between equal times, so they run in the order they were queued.
    auto next = std::min_element(scheduled_.begin(), scheduled_.end(),
                                 [](const Scheduled& a, const Scheduled& b) {
                                   return a.due != b.due ? a.due < b.due : a.order < b.order;
                                 });
    if (next == scheduled_.end() || next->due > now)
      return;
    // Taken out before it runs, because Unplug clears scheduled_ and would leave the iterator
    // dangling.
    Scheduled item = std::move(*next);
    scheduled_.erase(next);
    if (item.hangUp) {
      Unplug("fault hangup");
    } else {
      Log("-> " + HexText(item.bytes.data(), item.bytes.size()) + " (delayed)");
      WriteTerminal(item.bytes);
    }
  }
}

int Simulator::PollTimeout() const {
  std::optional<Clock::time_point> next = hangUpCheck_;
  for (const Scheduled& item : scheduled_) {
    if (!next || item.due < *next)
      next = item.due;
  }
  if (!next)
    return -1;
  // Rounded up, as 0.4 ms cut to 0 would make poll return too early again and again. Past times
  // give 0, and long waits are cut to a minute, after which the loop works out the rest anew.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*next - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 60000));
}

void Simulator::OpenControlSocket() {
  const std::string& path = options_.controlPath;
  if (path.empty())
    return;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    throw std::runtime_error("--control " + path + ": the path is too long for a socket");
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  if (Exists(path)) {
    if (!IsOfType(path, S_IFSOCK)) {
      throw std::runtime_error("--control " + path + ": exists and is not a socket");
    }
    unlink(path.c_str());  // left behind by an earlier run
  }
  listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listenFd_ < 0)
    Fail("cannot create the control socket", errno);
  if (bind(listenFd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(listenFd_, 8) != 0) {
    const int error = errno;
    close(listenFd_);
    // Keeps the destructor from closing the descriptor again.
    listenFd_ = -1;
    Fail("cannot listen on " + path, error);
  }
}

void Simulator::AcceptClient() {
  const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd >= 0)
    clients_.push_back({fd, {}});
}

void Simulator::ReadClient(std::size_t index) {
  char buffer[1024];
  const ssize_t got = read(clients_[index].fd, buffer, sizeof buffer);
  // End of input or an error ends the client, and an unfinished line is lost.
  if (got <= 0) {
    close(clients_[index].fd);
    clients_.erase(clients_.begin() + static_cast<std::ptrdiff_t>(index));
    return;
  }
  clients_[index].pending.append(buffer, static_cast<std::size_t>(got));
  HandleLines(clients_[index].pending, clients_[index].fd);
}

void Simulator::ReadStdin() {
  char buffer[1024];
  const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
  if (got < 0 && errno == EINTR)
    return;
  if (got <= 0) {
    // Taken out of the poll set, where a closed stdin would be reported without end. With a
    // control socket the simulator keeps running.
    stdinOpen_ = false;
    if (listenFd_ < 0) {
      Log("end of stdin; quitting");
      quit_ = true;
    }
    return;
  }
  stdinPending_.append(buffer, static_cast<std::size_t>(got));
  HandleLines(stdinPending_, STDOUT_FILENO);
}

// Runs the complete lines and leaves the rest for the next read: "help\r\nst" executes "help" and
// keeps "st".
void Simulator::HandleLines(std::string& pending, int replyFd) {
  std::size_t end = 0;
  while (!quit_ && (end = pending.find('\n')) != std::string::npos) {
    std::string line = pending.substr(0, end);
    pending.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    const std::string reply = Execute(line);
    if (!reply.empty())
      WriteAll(replyFd, reply + "\n");
  }
}

// Goes to stderr with the seconds since started_, so it does not mix with the terminal path and
// the replies on stdout.
void Simulator::Log(const std::string& message) const {
  if (options_.quiet)
    return;
  const double seconds = std::chrono::duration<double>(Clock::now() - started_).count();
  std::fprintf(stderr, "[%9.3f] %s\n", seconds, message.c_str());
  std::fflush(stderr);
}

}  // namespace velmora::irsim
