#include "platform/process/instance_listener.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velmora {

namespace {

// Later starts come one at a time; a few more may queue while the program is busy.
constexpr int kBacklog = 16;

}  // namespace

InstanceListener::~InstanceListener() {
  Close();
}

bool InstanceListener::Listen(const std::string& path) {
  Close();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path)
    return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return false;
  struct stat info {};
  unlink(path.c_str());
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(fd, kBacklog) != 0 || lstat(path.c_str(), &info) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return false;
  }
  fd_ = fd;
  path_ = path;
  device_ = info.st_dev;
  inode_ = info.st_ino;
  return true;
}

InstanceListener::Accepted InstanceListener::Accept(int& connection) {
  connection = -1;
  if (fd_ < 0)
    return Accepted::kFailed;
  for (;;) {
    const int fd = accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0) {
      connection = fd;
      return Accepted::kConnection;
    }
    switch (errno) {
      case EINTR:
      case ECONNABORTED:  // the client gave up while waiting: take the next
        continue;
      case EAGAIN:
        return Accepted::kNone;
      case EMFILE:
      case ENFILE:
      case ENOBUFS:
      case ENOMEM:
        return Accepted::kOutOfDescriptors;
      default:
        return Accepted::kFailed;
    }
  }
}

bool InstanceListener::SocketFileIsOurs() const {
  struct stat info {};
  return fd_ >= 0 && lstat(path_.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) &&
         info.st_dev == device_ && info.st_ino == inode_;
}

void InstanceListener::Close() {
  if (fd_ < 0)
    return;
  if (SocketFileIsOurs())
    unlink(path_.c_str());
  close(fd_);
  fd_ = -1;
}

}  // namespace velmora
