#include "app/demo_folders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace velmora {

namespace {

namespace fs = std::filesystem;

constexpr char kClaimName[] = "demo.lock";
constexpr char kClaimBeingMade[] = ".demo.lock.new";
constexpr std::size_t kRandomPartLength = 6;  // mkdtemp's XXXXXX

bool LockWithoutWaiting(int fd) {
  int result = 0;
  do {
    result = flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

// A folder of this user's that a demonstration made: a real folder, not a link to one.
bool IsOwnFolder(const fs::path& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid();
}

// True when the folder's claim exists and nobody holds it; `fd` then holds it for the caller,
// so that no other demonstration removes the folder at the same time.
bool TakeAbandonedClaim(const fs::path& folder, int& fd) {
  fd = open((folder / kClaimName).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0)
    return false;
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && LockWithoutWaiting(fd))
    return true;
  close(fd);
  fd = -1;
  return false;
}

}  // namespace

DemoFolderClaim::DemoFolderClaim(const std::string& folder) {
  // Locked under another name and then renamed: whoever looks for abandoned folders never
  // sees a claim that is not held yet.
  const std::string beingMade = folder + "/" + kClaimBeingMade;
  fd_ = open(beingMade.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0 || !LockWithoutWaiting(fd_) ||
      rename(beingMade.c_str(), (folder + "/" + kClaimName).c_str()) != 0) {
    const std::string reason = std::strerror(errno);
    if (fd_ >= 0)
      close(fd_);
    unlink(beingMade.c_str());
    throw std::runtime_error("cannot claim the demonstration's folder " + folder + ": " + reason);
  }
}

DemoFolderClaim::~DemoFolderClaim() {
  close(fd_);
}

int RemoveAbandonedDemoFolders(const std::string& parent, const std::string& namePrefix) {
  int removed = 0;
  std::error_code error;
  for (fs::directory_iterator it(parent, error), end; !error && it != end; it.increment(error)) {
    const fs::directory_entry& entry = *it;
    const std::string name = entry.path().filename().string();
    if (name.size() != namePrefix.size() + kRandomPartLength || name.rfind(namePrefix, 0) != 0 ||
        !IsOwnFolder(entry.path())) {
      continue;
    }
    int claim = -1;
    if (!TakeAbandonedClaim(entry.path(), claim))
      continue;
    std::error_code ignored;
    if (fs::remove_all(entry.path(), ignored) != static_cast<std::uintmax_t>(-1) && !ignored)
      ++removed;
    close(claim);
  }
  return removed;
}

}  // namespace velmora
