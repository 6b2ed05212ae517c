#include "platform/files/settings_file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <thread>
#include <utility>

#include "platform/files/settings_store.h"

namespace velmora {
namespace {

// A new lock file belongs to whoever owns the settings file, or its folder before there is
// one: when root makes it, the service that owns the settings can still open it.
void GiveToSettingsOwner(int fd, const std::string& lockPath, const std::string& settingsTarget) {
  const auto slash = lockPath.rfind('/');
  const std::string folder = slash == 0 ? "/" : lockPath.substr(0, slash);
  struct stat owner {};
  if (stat(settingsTarget.c_str(), &owner) != 0 && stat(folder.c_str(), &owner) != 0)
    return;
  if (owner.st_uid != geteuid() || owner.st_gid != getegid()) {
    if (fchown(fd, owner.st_uid, owner.st_gid) != 0)
      (void)fchown(fd, static_cast<uid_t>(-1), owner.st_gid);
  }
}

// Opens the lock file, making it when it is missing. O_CREAT is used only together with
// O_EXCL: an existing file of another user in a sticky folder may not be opened with O_CREAT
// (fs.protected_regular), even by root.
int OpenLockFile(const std::string& lockPath, const std::string& settingsTarget) {
  for (;;) {
    const int fd = open(lockPath.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0 || errno != ENOENT) {
      if (fd < 0)
        throw CannotCreateFileError(lockPath, errno);
      return fd;
    }
    const int created =
        open(lockPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (created >= 0) {
      GiveToSettingsOwner(created, lockPath, settingsTarget);
      return created;
    }
    if (errno != EEXIST)
      throw CannotCreateFileError(lockPath, errno);
    // Another program made it in between: open that one.
  }
}

// The holder's line: its process id, a blank, its program name.
SettingsLockHolder ParseHolder(std::string_view line) {
  SettingsLockHolder holder;
  const auto blank = line.find(' ');
  const auto end = line.find('\n');
  if (blank == std::string_view::npos || end == std::string_view::npos || end < blank)
    return holder;
  long pid = 0;
  const auto [stop, error] = std::from_chars(line.data(), line.data() + blank, pid);
  if (error != std::errc() || stop != line.data() + blank || pid <= 0)
    return holder;
  holder.ProcessId = pid;
  holder.Program = std::string(line.substr(blank + 1, end - blank - 1));
  return holder;
}

// The holder may have taken the lock a moment ago and not written its line yet: wait a little.
SettingsLockHolder ReadHolder(int fd) {
  constexpr int kAttempts = 20;
  SettingsLockHolder holder;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    char buffer[512];
    const ssize_t count = pread(fd, buffer, sizeof buffer, 0);
    if (count > 0) {
      holder = ParseHolder(std::string_view(buffer, static_cast<std::size_t>(count)));
      if (holder.ProcessId != 0)
        return holder;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return holder;
}

std::string InUseMessage(const SettingsLockHolder& holder) {
  if (holder.ProcessId == 0)
    return "the settings file is in use by another program; stop it first";
  return "the settings file is in use by " + holder.Program + ", process " +
         std::to_string(holder.ProcessId) + "; stop it first";
}

}  // namespace

SettingsInUseError::SettingsInUseError(SettingsLockHolder holder)
    : std::runtime_error(InUseMessage(holder)), holder_(std::move(holder)) {}

SettingsFileLock::SettingsFileLock(const std::string& settingsPath, std::string_view program)
    : lockPath_(SettingsLockFilePath(settingsPath)) {
  MakeSettingsFolder(settingsPath);
  const int fd = OpenLockFile(lockPath_, SettingsFileTarget(settingsPath));
  int result = 0;
  do {
    result = flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    const int error = errno;
    if (error == EWOULDBLOCK) {
      SettingsLockHolder holder = ReadHolder(fd);
      close(fd);
      throw SettingsInUseError(std::move(holder));
    }
    close(fd);
    throw CannotCreateFileError(lockPath_, error);
  }
  fd_ = fd;
  // A crashed holder's line may still be there: replace it. The line is only a courtesy for
  // the refused side; the lock itself is the flock.
  const std::string line = std::to_string(getpid()) + " " + std::string(program) + "\n";
  if (ftruncate(fd_, 0) == 0)
    (void)pwrite(fd_, line.data(), line.size(), 0);
  RemoveInterruptedSaves(settingsPath);
}

SettingsFileLock::~SettingsFileLock() {
  Release();
}

SettingsFileLock::SettingsFileLock(SettingsFileLock&& other) noexcept
    : lockPath_(std::move(other.lockPath_)), fd_(std::exchange(other.fd_, -1)) {}

SettingsFileLock& SettingsFileLock::operator=(SettingsFileLock&& other) noexcept {
  if (this != &other) {
    Release();
    lockPath_ = std::move(other.lockPath_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void SettingsFileLock::Release() {
  if (fd_ < 0)
    return;
  // Still holding the lock: nobody reads a half-cleared line.
  (void)ftruncate(fd_, 0);
  close(fd_);
  fd_ = -1;
}

}  // namespace velmora
