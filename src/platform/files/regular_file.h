#pragma once

#include <cstdint>
#include <string>

struct stat;

namespace velmora {

// A file opened for reading only when it is a regular file of a bounded size. The open never
// waits: a pipe with no writer would block an ordinary open for ever, a device would never
// end, and neither is a file the program means to read.
class RegularFile {
 public:
  enum class Status {
    kOpen,
    kMissing,     // nothing at the path
    kNotRegular,  // a folder, a pipe, a device or a socket
    kTooLarge,    // larger than the size allowed
    kFailed,      // cannot be opened or examined: Error() says why
  };

  // Opens `path` when it is a regular file of at most `maxSize` bytes.
  RegularFile(const std::string& path, std::uint64_t maxSize);
  ~RegularFile();
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  Status State() const { return status_; }
  // The errno of kFailed; EISDIR for a folder.
  int Error() const { return error_; }
  std::uint64_t Size() const { return size_; }
  // The descriptor (blocking, closed on exec) while kOpen, else -1. Still owned by this object.
  int Fd() const { return fd_; }
  // Hands the descriptor over to the caller, who closes it.
  int Release();

 private:
  void Refuse(const struct stat& info);

  int fd_ = -1;
  Status status_ = Status::kFailed;
  int error_ = 0;
  std::uint64_t size_ = 0;
};

}  // namespace velmora
