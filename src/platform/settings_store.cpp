#include "platform/settings_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <system_error>

#include "command_table/core_texts.h"
#include "platform/cp932_codec.h"

namespace velmora {
namespace {

constexpr std::string_view kFileName = "velmora-remote.ini";
constexpr std::string_view kConfigFolderName = "velmora-remote";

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

// The program's message: the file name and the system's reason, both as code page 932.
[[noreturn]] void ThrowWriteError(const std::string& path, int error) {
  std::string message(kTextCannotCreateFile);
  const std::string name = Utf8ToCp932(path);
  const auto first = message.find("%s");
  message.replace(first, 2, name);
  message.replace(message.find("%s", first + name.size()), 2, ReasonText(error));
  throw SettingsWriteError(message);
}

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

int WriteAll(int fd, const std::string& bytes) {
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

// A symbolic link stays a link: its target is the file that is replaced.
std::string ReplacedFile(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
    return path;
  char* target = realpath(path.c_str(), nullptr);
  if (!target)
    return path;
  std::string resolved(target);
  std::free(target);
  return resolved;
}

}  // namespace

std::string SettingsFilePathFor(const std::string& executableFolder) {
  if (!executableFolder.empty() && access(executableFolder.c_str(), W_OK) == 0) {
    return executableFolder + "/" + std::string(kFileName);
  }
  // A relative XDG_CONFIG_HOME is invalid and is ignored, as the base directory rules say.
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const std::string config = xdg && xdg[0] == '/' ? std::string(xdg) : HomeFolder() + "/.config";
  const std::string folder = config + "/" + std::string(kConfigFolderName);
  MakeFolders(folder);
  return folder + "/" + std::string(kFileName);
}

std::string SettingsFilePath(const std::string& override) {
  if (!override.empty())
    return override;
  return SettingsFilePathFor(ExecutableFolder());
}

std::optional<std::string> ReadSettingsFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT)
      return std::nullopt;
    throw SettingsReadError("cannot read \"" + Utf8ToCp932(path) + "\": " + ReasonText(errno));
  }
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR)
      continue;
    if (count < 0) {
      const int error = errno;
      close(fd);
      throw SettingsReadError("cannot read \"" + Utf8ToCp932(path) + "\": " + ReasonText(error));
    }
    if (count == 0)
      break;
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
  close(fd);
  return bytes;
}

void WriteSettingsFile(const std::string& path, const std::string& image) {
  const std::string target = ReplacedFile(path);
  const std::string folder = ParentFolder(target);
  std::string name =
      target.substr(target.rfind('/') == std::string::npos ? 0 : target.rfind('/') + 1);
  // mkstemp creates the file with permissions 0600, so the password is never readable by others.
  std::string pattern = folder + "/." + name + ".XXXXXX";
  const int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0)
    ThrowWriteError(path, errno);
  TemporaryFile temporary(pattern, fd);

  if (fchmod(temporary.Fd(), 0600) != 0)
    ThrowWriteError(path, errno);
  if (const int error = WriteAll(temporary.Fd(), image))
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
