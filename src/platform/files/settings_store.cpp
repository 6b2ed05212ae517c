#include "platform/files/settings_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <system_error>

#include "common/core_texts.h"
#include "platform/files/regular_file.h"
#include "platform/locale/cp932_codec.h"

namespace velmora {
namespace {

constexpr std::string_view kFileName = "velmora-remote.ini";
constexpr std::string_view kConfigFolderName = "velmora-remote";
// Where an installation puts the data folder, seen from the programs' folder ("../share").
constexpr std::string_view kDataFolderFromPrograms = VELMORA_DATA_FROM_BIN;

std::string ParentFolder(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string ExecutableFolder() {
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0)
    return {};
  return ParentFolder(std::string(buffer, static_cast<std::size_t>(length)));
}

// An installed program's folder (/usr/bin) holds programs only, even for root, who may write
// there: the installation put the desktop entry into the data folder beside it.
bool IsInstalledProgramFolder(const std::string& folder) {
  const std::string entry =
      folder + "/" + std::string(kDataFolderFromPrograms) + "/applications/velmora-remote.desktop";
  return access(entry.c_str(), F_OK) == 0;
}

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home)
    return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
    return entry->pw_dir;
  return "/tmp";
}

// Creates `folder` and its missing parents; failures show later, when the file is written.
void MakeFolders(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
      return;
    if (slash == std::string::npos)
      return;
  }
}

std::string ReasonText(int error) {
  return Utf8ToCp932(std::generic_category().message(error));
}

// The program's message: the file name and the reason, both as code page 932.
SettingsWriteError WriteError(const std::string& path, const std::string& reason) {
  std::string message(kTextCannotCreateFile);
  const std::string name = Utf8ToCp932(path);
  const auto first = message.find("%s");
  message.replace(first, 2, name);
  message.replace(message.find("%s", first + name.size()), 2, reason);
  return SettingsWriteError(message);
}

[[noreturn]] void ThrowWriteError(const std::string& path, const std::string& reason) {
  throw WriteError(path, reason);
}

[[noreturn]] void ThrowWriteError(const std::string& path, int error) {
  throw CannotCreateFileError(path, error);
}

[[noreturn]] void ThrowReadError(const std::string& path, const std::string& reason) {
  throw SettingsReadError("cannot read \"" + Utf8ToCp932(path) + "\": " + reason);
}

constexpr std::string_view kNotRegularFile = "not a regular file";

// Closes a descriptor and removes a temporary file unless told that all went well.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (fd_ >= 0)
      close(fd_);
    if (!kept_)
      unlink(path_.c_str());
  }
  int Fd() const { return fd_; }
  const std::string& Path() const { return path_; }
  // Returns the error of close(), or 0.
  int Close() {
    const int result = close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }
  void Keep() { kept_ = true; }

 private:
  std::string path_;
  int fd_;
  bool kept_ = false;
};

int WriteAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR)
        continue;
      return errno;
    }
    done += static_cast<std::size_t>(written);
  }
  return 0;
}

// Collects the pieces of an image into large writes; after the first failure the rest is
// dropped and the failure kept.
class BufferedWriter {
 public:
  explicit BufferedWriter(int fd) : fd_(fd) { buffer_.reserve(kBufferSize); }
  void Add(std::string_view piece) {
    if (error_ != 0)
      return;
    if (buffer_.size() + piece.size() > kBufferSize)
      Flush();
    if (piece.size() >= kBufferSize) {
      if (error_ == 0)
        error_ = WriteAll(fd_, piece);
    } else {
      buffer_.append(piece);
    }
  }
  // Writes what is buffered; returns the first failure, or 0.
  int Flush() {
    if (error_ == 0 && !buffer_.empty())
      error_ = WriteAll(fd_, buffer_);
    buffer_.clear();
    return error_;
  }

 private:
  static constexpr std::size_t kBufferSize = 256 * 1024;
  int fd_;
  std::string buffer_;
  int error_ = 0;
};

std::string FileNameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What mkostemp makes of a save's pattern: "." name "." and six letters or digits.
bool IsTemporaryOf(std::string_view entry, std::string_view name) {
  constexpr std::size_t kRandomPart = 6;
  if (entry.size() != name.size() + 2 + kRandomPart || entry[0] != '.' ||
      entry.substr(1, name.size()) != name || entry[name.size() + 1] != '.') {
    return false;
  }
  for (const char c : entry.substr(name.size() + 2)) {
    const bool letterOrDigit =
        (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letterOrDigit)
      return false;
  }
  return true;
}

// The new file takes the owner and group of the one it replaces, as far as this process may
// give them: root may give both, others at most a group they belong to.
void KeepOwner(int fd, const struct stat& old) {
  if (old.st_uid == geteuid() && old.st_gid == getegid())
    return;
  if (fchown(fd, old.st_uid, old.st_gid) != 0)
    (void)fchown(fd, static_cast<uid_t>(-1), old.st_gid);
}

}  // namespace

SettingsWriteError CannotCreateFileError(const std::string& path, int error) {
  return WriteError(path, ReasonText(error));
}

SettingsWriteError CannotCreateFileError(const std::string& path, const std::string& reason) {
  return WriteError(path, reason);
}

std::string SettingsLockFilePath(const std::string& path) {
  const std::string target = SettingsFileTarget(path);
  return ParentFolder(target) + "/." + FileNameOf(target) + ".lock";
}

std::string SettingsFileTarget(const std::string& path) {
  // As many links as the kernel follows in one path before it gives up.
  constexpr int kMaxLinks = 40;
  std::string current = path;
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat info {};
    if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
      return current;
    char buffer[PATH_MAX];
    const ssize_t length = readlink(current.c_str(), buffer, sizeof buffer);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer)
      return current;
    const std::string target(buffer, static_cast<std::size_t>(length));
    current = target.front() == '/' || current.find('/') == std::string::npos
                  ? target
                  : ParentFolder(current) + "/" + target;
  }
  ThrowWriteError(path, ELOOP);
}

void RemoveInterruptedSaves(const std::string& path) {
  std::string target;
  try {
    target = SettingsFileTarget(path);
  } catch (const SettingsWriteError&) {
    return;
  }
  const std::string folder = ParentFolder(target);
  const std::string name = FileNameOf(target);
  DIR* dir = opendir(folder.c_str());
  if (!dir)
    return;
  while (const dirent* entry = readdir(dir)) {
    if (IsTemporaryOf(entry->d_name, name))
      unlinkat(dirfd(dir), entry->d_name, 0);
  }
  closedir(dir);
}

namespace {

std::string ConfigFolder() {
  // A relative XDG_CONFIG_HOME is invalid and is ignored, as the base directory rules say.
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const std::string config = xdg && xdg[0] == '/' ? std::string(xdg) : HomeFolder() + "/.config";
  return config + "/" + std::string(kConfigFolderName);
}

}  // namespace

std::string SettingsFilePathFor(const std::string& executableFolder) {
  if (!executableFolder.empty() && !IsInstalledProgramFolder(executableFolder) &&
      access(executableFolder.c_str(), W_OK) == 0) {
    return executableFolder + "/" + std::string(kFileName);
  }
  return ConfigFolder() + "/" + std::string(kFileName);
}

void MakeSettingsFolder(const std::string& path) {
  const std::string folder = ConfigFolder();
  if (ParentFolder(path) == folder)
    MakeFolders(folder);
}

std::string SettingsFilePath(const std::string& override) {
  if (!override.empty())
    return override;
  return SettingsFilePathFor(ExecutableFolder());
}

std::optional<std::string> ReadSettingsFile(const std::string& path) {
  RegularFile file(path, kMaxSettingsFileSize);
  const std::string tooLarge = "larger than " + std::to_string(kMaxSettingsFileSize >> 20) +
                               " MB, more than any settings file holds";
  switch (file.State()) {
    case RegularFile::Status::kOpen:
      break;
    case RegularFile::Status::kMissing:
      return std::nullopt;
    case RegularFile::Status::kNotRegular:
      ThrowReadError(path,
                     file.Error() != 0 ? ReasonText(file.Error()) : std::string(kNotRegularFile));
    case RegularFile::Status::kTooLarge:
      ThrowReadError(path, tooLarge);
    case RegularFile::Status::kFailed:
      ThrowReadError(path, ReasonText(file.Error()));
  }
  const int fd = file.Fd();

  // Read to the end, not just st_size bytes: the file may have grown meanwhile.
  std::string bytes;
  bytes.resize(static_cast<std::size_t>(file.Size()) + 1);
  std::size_t used = 0;
  for (;;) {
    if (used == bytes.size()) {
      if (used > kMaxSettingsFileSize)
        ThrowReadError(path, tooLarge);
      bytes.resize(std::min(bytes.size() * 2, kMaxSettingsFileSize + 1));
    }
    const ssize_t count = read(fd, bytes.data() + used, bytes.size() - used);
    if (count < 0 && errno == EINTR)
      continue;
    if (count < 0)
      ThrowReadError(path, ReasonText(errno));
    if (count == 0)
      break;
    used += static_cast<std::size_t>(count);
  }
  bytes.resize(used);
  return bytes;
}

void WriteFileAtomically(const std::string& path, const std::string& image) {
  WriteFileAtomically(path, [&](const FileImageSink& sink) { sink(image); });
}

void WriteFileAtomically(const std::string& path, const FileImageSource& source) {
  MakeSettingsFolder(path);
  const std::string target = SettingsFileTarget(path);
  struct stat old {};
  const bool replacing = stat(target.c_str(), &old) == 0;
  if (replacing && S_ISDIR(old.st_mode))
    ThrowWriteError(path, EISDIR);
  if (replacing && !S_ISREG(old.st_mode))
    ThrowWriteError(path, std::string(kNotRegularFile));

  const std::string folder = ParentFolder(target);
  // mkstemp creates the file with permissions 0600, so the password is never readable by others.
  std::string pattern = folder + "/." + FileNameOf(target) + ".XXXXXX";
  const int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0)
    ThrowWriteError(path, errno);
  TemporaryFile temporary(pattern, fd);

  if (replacing)
    KeepOwner(temporary.Fd(), old);
  // After fchown, which may clear mode bits.
  if (fchmod(temporary.Fd(), 0600) != 0)
    ThrowWriteError(path, errno);
  BufferedWriter writer(temporary.Fd());
  source([&](std::string_view piece) { writer.Add(piece); });
  if (const int error = writer.Flush())
    ThrowWriteError(path, error);
  if (fsync(temporary.Fd()) != 0)
    ThrowWriteError(path, errno);
  if (const int error = temporary.Close())
    ThrowWriteError(path, error);
  if (rename(temporary.Path().c_str(), target.c_str()) != 0)
    ThrowWriteError(path, errno);
  temporary.Keep();

  // The rename itself reaches the disk with the folder's entry.
  if (const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    fsync(dir);
    close(dir);
  }
}

}  // namespace velmora
