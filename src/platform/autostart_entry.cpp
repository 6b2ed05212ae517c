#include "platform/autostart_entry.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/settings_store.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kEntryName = "velmora-remote.desktop";

std::string UserConfigHome() {
  // A relative XDG_CONFIG_HOME is invalid and is ignored, as the base directory rules say.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
    return xdg;
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.config";
}

// One argument of an Exec line: quoted when it holds a character the desktop entry rules
// reserve, with the characters that stay special inside the quotes escaped.
std::string QuotedArgument(const std::string& argument) {
  constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  if (!argument.empty() && argument.find_first_of(kReserved) == std::string::npos)
    return argument;
  std::string quoted = "\"";
  for (const char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\')
      quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// The Exec value as a desktop entry string: backslashes and control characters escaped, and
// "%" doubled so that it is no field code.
std::string ExecValue(const std::string& commandLine) {
  std::string value;
  for (const char c : commandLine) {
    switch (c) {
      case '\\':
        value += "\\\\";
        break;
      case '\n':
        value += "\\n";
        break;
      case '\t':
        value += "\\t";
        break;
      case '\r':
        value += "\\r";
        break;
      case '%':
        value += "%%";
        break;
      default:
        value += c;
    }
  }
  return value;
}

std::string RealPath(const std::string& path) {
  char buffer[PATH_MAX];
  return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

}  // namespace

AutostartEntry::AutostartEntry(std::string program, std::string settingsFile,
                               std::string configHome)
    : program_(std::move(program)),
      path_(std::move(configHome) + "/autostart/" + std::string(kEntryName)) {
  if (!settingsFile.empty()) {
    std::error_code ignored;
    const fs::path absolute = fs::absolute(settingsFile, ignored);
    settingsFile_ = absolute.empty() ? settingsFile : absolute.lexically_normal().string();
  }
}

AutostartEntry::AutostartEntry(std::string program, std::string settingsFile)
    : AutostartEntry(std::move(program), std::move(settingsFile), UserConfigHome()) {}

bool AutostartEntry::Exists() const {
  return access(path_.c_str(), F_OK) == 0;
}

std::string AutostartEntry::Text() const {
  std::string commandLine = QuotedArgument(program_);
  if (!settingsFile_.empty())
    commandLine += " --settings " + QuotedArgument(settingsFile_);
  commandLine += " -min";
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Velmora Remote\n"
         "Comment=Drives a Velmora recorder with an infrared remote control\n"
         "Exec=" +
         ExecValue(commandLine) +
         "\n"
         "Icon=velmora-remote\n"
         "Terminal=false\n";
}

void AutostartEntry::Create() const {
  const fs::path folder = fs::path(path_).parent_path();
  std::error_code error;
  fs::create_directories(folder, error);
  if (error)
    throw CannotCreateFileError(path_, error.value());
  WriteSettingsFile(path_, Text());
}

void AutostartEntry::Remove() const {
  if (unlink(path_.c_str()) != 0 && errno != ENOENT)
    throw CannotCreateFileError(path_, errno);
}

std::string AutostartProgram(const std::string& executablePath, const std::string& searchPath) {
  const std::string real = RealPath(executablePath);
  const std::string name = fs::path(executablePath).filename().string();
  std::size_t start = 0;
  while (!real.empty() && start <= searchPath.size()) {
    const std::size_t end = std::min(searchPath.find(':', start), searchPath.size());
    // Only absolute entries: the login session's working folder is not this one's.
    const std::string folder = searchPath.substr(start, end - start);
    if (!folder.empty() && folder.front() == '/' && RealPath(folder + "/" + name) == real)
      return name;
    start = end + 1;
  }
  return executablePath;
}

}  // namespace velmora
