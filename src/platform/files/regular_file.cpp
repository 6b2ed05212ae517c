/*
 * Opens a path without waiting, then checks the descriptor rather than the path, so the checks
 * hold for the very file read later. Only a regular file within the limit keeps its descriptor;
 * other outcomes leave fd_ at -1.
 */
#include "platform/files/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace velmora {

RegularFile::RegularFile(const std::string& path, std::uint64_t maxSize) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    // Saved first, because the stat below can overwrite errno.
    error_ = errno;
    struct stat info {};
    if (error_ == ENOENT)
      status_ = Status::kMissing;
    else if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
      Refuse(info);  // a socket cannot be opened at all
    else
      status_ = Status::kFailed;
    return;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    error_ = errno;
    status_ = Status::kFailed;
  } else if (!S_ISREG(info.st_mode)) {
    Refuse(info);
  } else if (static_cast<std::uint64_t>(info.st_size) > maxSize) {
    // Size() works for a refused file too; one of exactly maxSize bytes still passes.
    size_ = static_cast<std::uint64_t>(info.st_size);
    status_ = Status::kTooLarge;
  } else {
    // Reads of a regular file never wait anyway; whoever reads on expects ordinary ones.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    size_ = static_cast<std::uint64_t>(info.st_size);
    status_ = Status::kOpen;
    fd_ = fd;
    return;
  }
  close(fd);
}

void RegularFile::Refuse(const struct stat& info) {
  // Overwrites the errno of a failed open, so a socket's ENXIO becomes 0.
  error_ = S_ISDIR(info.st_mode) ? EISDIR : 0;
  status_ = Status::kNotRegular;
}

RegularFile::~RegularFile() {
  if (fd_ >= 0)
    close(fd_);
}

int RegularFile::Release() {
  // The -1 left behind keeps the destructor from closing the caller's descriptor.
  return std::exchange(fd_, -1);
}

}  // namespace velmora
