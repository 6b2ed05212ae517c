#include "platform/serial/serial_port_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace velmora {
namespace {

using SteadyClock = std::chrono::steady_clock;

std::string SystemText(int error) {
  return std::generic_category().message(error) + " (errno " + std::to_string(error) + ")";
}

[[noreturn]] void ThrowSystemError(const std::string& what, int error) {
  throw SerialError(what + ": " + SystemText(error));
}

[[noreturn]] void ThrowBusy(const std::string& device, int error) {
  throw SerialPortBusyError("Cannot open serial port " + device +
                            ": it is in use by another program (" + SystemText(error) + ")");
}

int CreateWakeFd() {
  const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (fd < 0)
    ThrowSystemError("Cannot create the serial port's abort event", errno);
  return fd;
}

void DrainWakeFd(int fd) {
  std::uint64_t value = 0;
  while (read(fd, &value, sizeof value) > 0) {
  }
}

int MillisecondsUntil(SteadyClock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// A terminal that a session uses (the program's own, a shell's in another window, a console
// with a login) or a virtual console: putting it into raw mode at 115200 baud would leave
// the user's terminal without echo or Ctrl-C, and the bytes of the exchange would land on the
// screen. Serial ports and the pseudo-terminals of a device belong to no session.
bool IsControllingTerminalOfAnyProcess(dev_t device) {
  // The kernel tells a session's terminal only to the session itself (TIOCGSID); every
  // process's terminal is in its stat line, field 7.
  DIR* processes = opendir("/proc");
  if (processes == nullptr)
    return false;
  bool found = false;
  while (const dirent* entry = readdir(processes)) {
    if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
      continue;
    std::ifstream in(std::string("/proc/") + entry->d_name + "/stat");
    std::string line;
    if (!std::getline(in, line))
      continue;
    const std::size_t name = line.rfind(')');
    if (name == std::string::npos)
      continue;
    std::istringstream fields(line.substr(name + 1));
    std::string state;
    long long parent = 0, group = 0, session = 0, tty = 0;
    if (!(fields >> state >> parent >> group >> session >> tty) || tty == 0)
      continue;
    const auto number = static_cast<unsigned long long>(tty);
    const unsigned kind = (number >> 8) & 0xFFF;
    const unsigned minorNumber = (number & 0xFF) | ((number >> 12) & 0xFFF00);
    if (makedev(kind, minorNumber) == device) {
      found = true;
      break;
    }
  }
  closedir(processes);
  return found;
}

bool IsSomeonesTerminal(int fd) {
  if (tcgetsid(fd) >= 0)
    return true;  // this program's own
  struct stat info {};
  if (fstat(fd, &info) != 0)
    return false;
  const unsigned kind = major(info.st_rdev);
  const unsigned number = minor(info.st_rdev);
  // tty0..tty63 are the virtual consoles; 5:0 is /dev/tty, 5:1 the console.
  if ((kind == 4 && number < 64) || (kind == 5 && number <= 1))
    return true;
  return IsControllingTerminalOfAnyProcess(info.st_rdev);
}

// 115200 bit/s, 8 data bits, no parity, one stop bit, raw bytes both ways, no flow control
// of any kind; the descriptor is non-blocking: the waits are ours.
void ApplyLineSettings(int fd, const std::string& device) {
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) {
    ThrowSystemError("Cannot read the line settings of " + device, errno);
  }
  cfmakeraw(&settings);
  settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS | HUPCL);
  settings.c_cflag |= CS8 | CREAD | CLOCAL;
  settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  // With O_NONBLOCK, VMIN 1 makes an empty queue EAGAIN, so that a read of 0 bytes always
  // means the other side has gone (VMIN 0 would give 0 for both).
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  cfsetispeed(&settings, B115200);
  cfsetospeed(&settings, B115200);
  if (tcsetattr(fd, TCSANOW, &settings) != 0) {
    ThrowSystemError("Cannot apply the line settings (115200 8N1) to " + device, errno);
  }
  // Pseudo-terminals and some adapters have no modem lines: nothing to hold inactive then.
  int lines = TIOCM_DTR | TIOCM_RTS;
  ioctl(fd, TIOCMBIC, &lines);
  // A freshly opened port starts with empty buffers, whatever came while it was closed.
  tcflush(fd, TCIOFLUSH);
}

}  // namespace

struct PosixSerialPort::ReadRequest {
  enum class State { kIdle, kQueued, kDone, kFailed };

  // Touched only by the thread that holds ioMutex_.
  std::uint8_t* buffer = nullptr;
  int count = 0;
  int done = 0;
  // Guarded by mutex_.
  int totalTimeout = 0;  // 0 or less: the read takes what has come and ends
  bool timerStarted = false;
  SteadyClock::time_point deadline;
  State state = State::kIdle;
  std::string error;
  // Set by the owner when it lets the read go; the queue then drops it untouched.
  std::atomic<bool> released{false};
};

class PosixSerialPort::AsyncOperation final : public SerialAsyncOperation {
 public:
  ~AsyncOperation() override {
    if (request)
      request->released = true;
  }
  std::shared_ptr<ReadRequest> request;
};

PosixSerialPort::PosixSerialPort() : wakeFd_(CreateWakeFd()) {}

PosixSerialPort::~PosixSerialPort() {
  Close();
  close(wakeFd_);
}

void PosixSerialPort::SetDevice(const std::string& path) {
  bool mustClose = false;
  {
    std::lock_guard lock(mutex_);
    mustClose = fd_ >= 0 && path != device_;
  }
  if (mustClose)
    Close();
  std::lock_guard lock(mutex_);
  device_ = path;
}

const std::string& PosixSerialPort::Device() const {
  return device_;
}

void PosixSerialPort::Open() {
  std::lock_guard io(ioMutex_);
  std::lock_guard lock(mutex_);
  if (fd_ >= 0)
    return;
  if (device_.empty())
    throw SerialError("Cannot open the serial port: no device is named");
  const int fd = open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    // A terminal another program holds exclusively refuses every other opening.
    if (error == EBUSY)
      ThrowBusy(device_, error);
    ThrowSystemError("Cannot open serial port " + device_, error);
  }
  try {
    if (!isatty(fd))
      ThrowSystemError("Cannot open serial port " + device_, ENOTTY);
    if (IsSomeonesTerminal(fd))
      throw SerialError("Cannot open serial port " + device_ +
                        ": it is a terminal in use (a session's or a console), not a serial port");
    // TIOCEXCL keeps other users out, but root passes it; the advisory lock stops every
    // program that takes it too, root or not.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      if (error == EWOULDBLOCK)
        ThrowBusy(device_, error);
      ThrowSystemError("Cannot lock serial port " + device_, error);
    }
    if (ioctl(fd, TIOCEXCL) != 0) {
      ThrowSystemError("Cannot open serial port " + device_ + " exclusively", errno);
    }
    savedSettings_.reset();
    if (termios before{}; tcgetattr(fd, &before) == 0)
      savedSettings_ = std::make_unique<termios>(before);
    ApplyLineSettings(fd, device_);
  } catch (...) {
    close(fd);
    throw;
  }
  lineCountersSupported_ = ReadLineCounters(fd, lineCounters_);
  DrainWakeFd(wakeFd_);
  transfersAborted_ = false;
  fd_ = fd;
}

void PosixSerialPort::Close() {
  {
    std::lock_guard lock(mutex_);
    CancelReads("Reading from the serial port was aborted: the port was closed");
    ++abortGeneration_;
  }
  WakeWaiter();
  std::lock_guard io(ioMutex_);
  std::lock_guard lock(mutex_);
  if (fd_ < 0)
    return;
  // The exclusive mark outlives this descriptor when someone else holds the terminal open
  // (the device simulator does); without this the next open would fail with EBUSY.
  ioctl(fd_, TIOCNXCL);
  // What the port was set to before: another program using it next finds it as it left it.
  if (savedSettings_)
    tcsetattr(fd_, TCSANOW, savedSettings_.get());
  savedSettings_.reset();
  flock(fd_, LOCK_UN);
  close(fd_);
  fd_ = -1;
}

bool PosixSerialPort::IsOpen() const {
  std::lock_guard lock(mutex_);
  return fd_ >= 0;
}

unsigned PosixSerialPort::ReadAndClearLineErrors() {
  std::lock_guard lock(mutex_);
  LineCounters now;
  if (fd_ < 0 || !lineCountersSupported_ || !ReadLineCounters(fd_, now))
    return 0;
  unsigned flags = 0;
  if (now.frame != lineCounters_.frame)
    flags |= kLineErrorFrame;
  if (now.parity != lineCounters_.parity)
    flags |= kLineErrorParity;
  if (now.overrun != lineCounters_.overrun)
    flags |= kLineErrorOverrun;
  if (now.brk != lineCounters_.brk)
    flags |= kLineErrorBreak;
  if (now.bufferOverrun != lineCounters_.bufferOverrun)
    flags |= kLineErrorInputOverflow;
  lineCounters_ = now;
  return flags;
}

void PosixSerialPort::SetTimeouts(const SerialTimeouts& timeouts) {
  std::lock_guard lock(mutex_);
  timeouts_ = timeouts;
}

SerialTimeouts PosixSerialPort::Timeouts() const {
  std::lock_guard lock(mutex_);
  return timeouts_;
}

int PosixSerialPort::Write(const std::uint8_t* data, int count) {
  if (count <= 0)
    return 0;
  std::lock_guard io(ioMutex_);
  waitAbortRequested_ = false;
  const std::uint64_t generation = abortGeneration_.load();
  const int fd = OpenFd();
  if (transfersAborted_)
    FailAborted("Writing to");
  int total = 0;
  {
    std::lock_guard lock(mutex_);
    total = timeouts_.WriteTotalConstant + timeouts_.WriteTotalMultiplier * count;
  }
  // A write without a total time-out waits until the driver has taken every byte.
  const bool bounded = total > 0;
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(total);
  int done = 0;
  while (done < count) {
    const ssize_t written = write(fd, data + done, static_cast<std::size_t>(count - done));
    if (written > 0) {
      done += static_cast<int>(written);
      continue;
    }
    if (written < 0 && errno == EINTR)
      continue;
    if (written < 0 && errno != EAGAIN)
      FailVanished(errno);
    if (bounded && SteadyClock::now() >= deadline)
      break;
    WaitForEvent(fd, POLLOUT, bounded ? MillisecondsUntil(deadline) : -1);
    if (abortGeneration_.load() != generation || transfersAborted_)
      FailAborted("Writing to");
    if (waitAbortRequested_.exchange(false)) {
      throw SerialError("The wait for serial port " + device_ + " was aborted");
    }
  }
  return done;
}

int PosixSerialPort::Read(std::uint8_t* buffer, int count) {
  if (count <= 0)
    return 0;
  std::lock_guard io(ioMutex_);
  const std::shared_ptr<ReadRequest> request = QueueRead(buffer, count);
  // The caller's buffer is gone once this returns, whichever way.
  struct Release {
    ReadRequest& request;
    ~Release() { request.released = true; }
  } release{*request};
  return WaitForRead(request);
}

void PosixSerialPort::DiscardInput() {
  std::lock_guard lock(mutex_);
  if (fd_ >= 0)
    tcflush(fd_, TCIFLUSH);
}

std::unique_ptr<SerialAsyncOperation> PosixSerialPort::CreateAsync() {
  return std::make_unique<AsyncOperation>();
}

void PosixSerialPort::StartAsyncRead(SerialAsyncOperation& operation, std::uint8_t* buffer,
                                     int count) {
  auto* async = dynamic_cast<AsyncOperation*>(&operation);
  if (!async)
    throw std::invalid_argument("StartAsyncRead: an operation of another port");
  if (async->request)
    async->request->released = true;
  async->request = QueueRead(buffer, count);
}

int PosixSerialPort::WaitAsync(SerialAsyncOperation& operation) {
  auto* async = dynamic_cast<AsyncOperation*>(&operation);
  if (!async)
    throw std::invalid_argument("WaitAsync: an operation of another port");
  if (!async->request)
    return 0;
  std::lock_guard io(ioMutex_);
  return WaitForRead(async->request);
}

void PosixSerialPort::AbortAll() {
  {
    std::lock_guard lock(mutex_);
    transfersAborted_ = true;
    CancelReads("Reading from serial port " + device_ + " was aborted");
    ++abortGeneration_;
  }
  WakeWaiter();
}

void PosixSerialPort::ResumeTransfers() {
  transfersAborted_ = false;
}

void PosixSerialPort::RequestWaitAbort() {
  waitAbortRequested_ = true;
  WakeWaiter();
}

int PosixSerialPort::OpenFd() const {
  std::lock_guard lock(mutex_);
  if (fd_ < 0)
    throw SerialError("Serial port " + device_ + " is not open");
  return fd_;
}

std::shared_ptr<PosixSerialPort::ReadRequest> PosixSerialPort::QueueRead(std::uint8_t* buffer,
                                                                         int count) {
  auto request = std::make_shared<ReadRequest>();
  request->buffer = buffer;
  request->count = count;
  std::lock_guard lock(mutex_);
  if (fd_ < 0)
    throw SerialError("Cannot read: serial port " + device_ + " is not open");
  if (transfersAborted_)
    FailAborted("Reading from");
  request->totalTimeout = timeouts_.ReadTotalConstant + timeouts_.ReadTotalMultiplier * count;
  request->state = ReadRequest::State::kQueued;
  reads_.push_back(request);
  return request;
}

int PosixSerialPort::WaitForRead(const std::shared_ptr<ReadRequest>& target) {
  waitAbortRequested_ = false;  // every wait clears the request when it begins
  for (;;) {
    int fd = -1;
    {
      std::lock_guard lock(mutex_);
      switch (target->state) {
        case ReadRequest::State::kIdle:
          return 0;
        case ReadRequest::State::kDone:
          return target->done;
        case ReadRequest::State::kFailed:
          throw SerialError(target->error);
        case ReadRequest::State::kQueued:
          break;
      }
      fd = fd_;
    }
    if (fd < 0)
      throw SerialError("Serial port " + device_ + " is not open");
    if (ServeOldestRead(fd))
      continue;
    int timeout = 0;
    {
      std::lock_guard lock(mutex_);
      // The oldest read has its deadline: serving it started its timer.
      if (!reads_.empty())
        timeout = MillisecondsUntil(reads_.front()->deadline);
    }
    WaitForEvent(fd, POLLIN, timeout);
    {
      std::lock_guard lock(mutex_);
      if (target->state != ReadRequest::State::kQueued)
        continue;
    }
    if (waitAbortRequested_.exchange(false)) {
      throw SerialError("The wait for serial port " + device_ + " was aborted");
    }
  }
}

bool PosixSerialPort::ServeOldestRead(int fd) {
  const std::shared_ptr<ReadRequest> oldest = OldestRead();
  if (!oldest)
    return false;
  bool progressed = false;
  while (oldest->done < oldest->count) {
    const ssize_t got = read(fd, oldest->buffer + oldest->done,
                             static_cast<std::size_t>(oldest->count - oldest->done));
    if (got > 0) {
      oldest->done += static_cast<int>(got);
      progressed = true;
      continue;
    }
    if (got == 0)
      FailVanished(0);
    if (errno == EINTR)
      continue;
    if (errno != EAGAIN)
      FailVanished(errno);
    break;
  }
  std::lock_guard lock(mutex_);
  if (oldest->state != ReadRequest::State::kQueued)
    return true;
  if (oldest->done == oldest->count || oldest->totalTimeout <= 0 ||
      SteadyClock::now() >= oldest->deadline) {
    oldest->state = ReadRequest::State::kDone;
    reads_.erase(std::find(reads_.begin(), reads_.end(), oldest));
    return true;
  }
  return progressed;
}

std::shared_ptr<PosixSerialPort::ReadRequest> PosixSerialPort::OldestRead() {
  std::lock_guard lock(mutex_);
  while (!reads_.empty() &&
         (reads_.front()->released || reads_.front()->state != ReadRequest::State::kQueued)) {
    reads_.pop_front();
  }
  if (reads_.empty())
    return nullptr;
  ReadRequest& oldest = *reads_.front();
  if (!oldest.timerStarted) {
    // Like a driver, the time-out of a read runs from when the reads before it are done.
    oldest.timerStarted = true;
    oldest.deadline = SteadyClock::now() + std::chrono::milliseconds(oldest.totalTimeout);
  }
  return reads_.front();
}

void PosixSerialPort::WaitForEvent(int fd, short events, int milliseconds) {
  pollfd fds[2] = {{fd, events, 0}, {wakeFd_, POLLIN, 0}};
  if (poll(fds, 2, milliseconds) > 0 && (fds[1].revents & POLLIN) != 0) {
    // Only the thread holding ioMutex_ waits here, so nobody else needs this wake-up.
    DrainWakeFd(wakeFd_);
  }
}

void PosixSerialPort::FailAborted(const std::string& what) {
  throw SerialError(what + " serial port " + device_ + " was aborted");
}

void PosixSerialPort::FailVanished(int error) {
  const std::string message =
      "Serial device " + device_ + " has gone: " +
      (error == 0 ? std::string("end of file (the other side closed)") : SystemText(error));
  {
    std::lock_guard lock(mutex_);
    CancelReads(message);
  }
  throw SerialError(message);
}

void PosixSerialPort::CancelReads(const std::string& reason) {
  for (const auto& request : reads_) {
    request->state = ReadRequest::State::kFailed;
    request->error = reason;
  }
  reads_.clear();
}

void PosixSerialPort::WakeWaiter() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t ignored = write(wakeFd_, &one, sizeof one);
}

bool PosixSerialPort::ReadLineCounters(int fd, LineCounters& counters) const {
  serial_icounter_struct raw{};
  if (ioctl(fd, TIOCGICOUNT, &raw) != 0)
    return false;
  counters = {raw.frame, raw.overrun, raw.parity, raw.brk, raw.buf_overrun};
  return true;
}

}  // namespace velmora
