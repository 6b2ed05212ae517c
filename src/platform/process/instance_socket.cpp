#include "platform/process/instance_socket.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "matching/md5.h"
#include "platform/files/settings_store.h"

namespace velmora {
namespace {

// The file's path with every link and "." or ".." resolved; the file itself need not exist
// yet (a first start), its folder must.
std::string RealPathOf(const std::string& settingsPath) {
  std::string target;
  try {
    target = SettingsFileTarget(settingsPath);
  } catch (const SettingsWriteError&) {
    target = settingsPath;
  }
  const auto slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : target.substr(0, slash);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  char buffer[PATH_MAX];
  if (!realpath(folder.c_str(), buffer))
    return target;
  const std::string real(buffer);
  return (real == "/" ? "" : real) + "/" + name;
}

// A folder only this user can enter: its own, not a link, no access for others.
bool IsPrivateFolder(const std::string& folder) {
  struct stat info {};
  return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
         (info.st_mode & 077) == 0;
}

// /tmp/velmora-remote-UID, made when missing.
std::string FallbackFolder(const std::string& sharedFolder) {
  const std::string folder = sharedFolder + "/velmora-remote-" + std::to_string(geteuid());
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return {};
  return IsPrivateFolder(folder) ? folder : std::string();
}

}  // namespace

std::string InstanceSocketPathIn(const std::string& settingsPath, const std::string& runtimeFolder,
                                 const std::string& sharedFolder) {
  // The base directory rules ignore a relative runtime folder, and want it to be the user's
  // own with access for nobody else: a socket in any other folder could be taken over.
  std::string folder = runtimeFolder;
  if (folder.empty() || folder.front() != '/' || !IsPrivateFolder(folder))
    folder = FallbackFolder(sharedFolder);
  if (folder.empty())
    return {};
  // A digest keeps the name short: a socket's path has room for about 100 bytes.
  return folder + "/velmora-remote-" + Md5Hex(Md5::Of(RealPathOf(settingsPath))) + ".socket";
}

std::string InstanceSocketPath(const std::string& settingsPath) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return InstanceSocketPathIn(settingsPath, runtime ? runtime : "", "/tmp");
}

}  // namespace velmora
