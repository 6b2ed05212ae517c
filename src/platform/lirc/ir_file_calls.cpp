/*
 * Carries out each IIrFileCalls operation with a Linux system call and hands failure back as a
 * value: a negated errno, an empty optional or the poll result's error field. Both status calls
 * meet in StatusOf, which recognises a lirc node by the major number LircMajorIn finds in
 * /proc/devices. The class holds no state, so whoever receives a descriptor, the wake eventfd
 * included, has to close it.
 */
#include "platform/lirc/ir_file_calls.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <fstream>
#include <iterator>
#include <vector>

namespace velmora {

// From "Character devices:" followed by "249 lirc", the second line has its first digit at 0 and
// its space at 3; the rest is "lirc", so the result is 249.
std::optional<unsigned> LircMajorIn(std::string_view procDevices) {
  // "Character devices:" lines of "%3d %s", then a blank line and "Block devices:".
  bool character = false;
  std::size_t at = 0;
  while (at < procDevices.size()) {
    std::size_t end = procDevices.find('\n', at);
    if (end == std::string_view::npos)
      end = procDevices.size();
    const std::string_view line = procDevices.substr(at, end - at);
    // A last line without a newline has its end at the text's size, so this step goes past it and
    // ends the loop.
    at = end + 1;
    // Only the exact character heading switches the section on; a blank line or another heading
    // switches it off, so a block driver's number is not taken.
    if (line.empty() || line.back() == ':') {
      character = line == "Character devices:";
      continue;
    }
    if (!character)
      continue;
    const std::size_t first = line.find_first_not_of(' ');
    const std::size_t space = line.find(' ', first);
    if (first == std::string_view::npos || space == std::string_view::npos ||
        line.substr(space + 1) != "lirc")
      continue;
    unsigned number = 0;
    const auto [stop, error] = std::from_chars(line.data() + first, line.data() + space, number);
    // The digits must reach the space: "24x lirc" stops early and is passed over, as is a number
    // too large for unsigned.
    if (error == std::errc() && stop == line.data() + space)
      return number;
  }
  return std::nullopt;
}

namespace {

IrFileStatus StatusOf(const struct stat& info) {
  IrFileStatus status;
  status.CharDevice = S_ISCHR(info.st_mode);
  status.RegularFile = S_ISREG(info.st_mode);
  status.Fifo = S_ISFIFO(info.st_mode);
  status.Group = info.st_gid;
  status.Mode = info.st_mode & 07777;
  if (status.CharDevice) {
    // Asked anew each time: the major is given out when the rc core loads, which may be after
    // we started (a receiver plugged in, the module loaded again).
    std::ifstream devices("/proc/devices");
    const std::string text((std::istreambuf_iterator<char>(devices)),
                           std::istreambuf_iterator<char>());
    const std::optional<unsigned> lirc = LircMajorIn(text);
    // st_rdev is the device the node stands for; st_dev would be the file system that holds it.
    // Without a lirc major the flag stays false.
    status.LircNode = lirc && *lirc == major(info.st_rdev);
  }
  // getgrgid_r: the desktop asks from more than one thread.
  std::vector<char> buffer(16384);
  struct group entry {};
  struct group* found = nullptr;
  // An unknown id also returns 0 but leaves found null, hence both tests. The name points into
  // buffer, so it is copied before the buffer goes.
  if (getgrgid_r(info.st_gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
    status.GroupName = found->gr_name;
  return status;
}

}  // namespace

std::optional<IrFileStatus> PosixIrFileCalls::Stat(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0)
    return std::nullopt;
  return StatusOf(info);
}

std::optional<IrFileStatus> PosixIrFileCalls::StatOpen(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0)
    return std::nullopt;
  return StatusOf(info);
}

int PosixIrFileCalls::Open(const std::string& path, bool write) {
  // O_NONBLOCK also keeps the opening of a FIFO for reading from waiting until a writer appears.
  const int fd =
      open(path.c_str(), (write ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  return fd >= 0 ? fd : -errno;
}

void PosixIrFileCalls::Close(int fd) {
  if (fd >= 0)
    close(fd);
}

int PosixIrFileCalls::Ioctl(int fd, unsigned long request, std::uint32_t& value) {
  return ioctl(fd, request, &value) == 0 ? 0 : -errno;
}

long PosixIrFileCalls::Read(int fd, void* buffer, std::size_t size) {
  const ssize_t got = read(fd, buffer, size);
  return got >= 0 ? static_cast<long>(got) : -errno;
}

long PosixIrFileCalls::Write(int fd, const void* data, std::size_t size) {
  const ssize_t put = write(fd, data, size);
  return put >= 0 ? static_cast<long>(put) : -errno;
}

IrPollResult PosixIrFileCalls::Poll(int fd, int wakeFd, int milliseconds) {
  // poll skips a negative descriptor and leaves its revents 0, so without a wake descriptor the
  // wait still works but cannot be woken.
  pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
  IrPollResult result;
  const int ready = poll(fds, 2, milliseconds);
  if (ready < 0) {
    result.Error = errno;
    return result;
  }
  // Several flags can be set together: a pipe whose writer closed with data left is both readable
  // and hung up.
  result.Readable = (fds[0].revents & POLLIN) != 0;
  result.HangUp = (fds[0].revents & POLLHUP) != 0;
  result.Failed = (fds[0].revents & (POLLERR | POLLNVAL)) != 0;
  result.Woken = (fds[1].revents & POLLIN) != 0;
  return result;
}

int PosixIrFileCalls::MakeWake() {
  const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  return fd >= 0 ? fd : -errno;
}

void PosixIrFileCalls::RaiseWake(int wakeFd) {
  const std::uint64_t one = 1;
  // Adds 1 to the eventfd's counter, which stays readable until drained. A full counter refuses
  // the write, but it is readable already.
  [[maybe_unused]] const ssize_t put = write(wakeFd, &one, sizeof one);
}

void PosixIrFileCalls::DrainWake(int wakeFd) {
  std::uint64_t count = 0;
  // One read takes the whole count, so three raises need only one drain. With nothing raised, the
  // non-blocking read returns at once.
  [[maybe_unused]] const ssize_t got = read(wakeFd, &count, sizeof count);
}

}  // namespace velmora
