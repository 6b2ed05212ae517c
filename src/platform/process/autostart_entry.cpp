#include "platform/process/autostart_entry.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/files/settings_store.h"
#include "platform/locale/cp932_codec.h"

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

// The length of the UTF-8 sequence at the start of `text`, or 0 when it is none (a stray or
// overlong byte, a surrogate, a code point past U+10FFFF).
std::size_t Utf8SequenceLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80)
    return 1;
  std::size_t length = 0;
  char32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1FU;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0FU;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07U;
  } else {
    return 0;
  }
  if (text.size() < length)
    return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0U) != 0x80U)
      return 0;
    code = (code << 6) | (byte(i) & 0x3FU);
  }
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    return 0;
  return length;
}

// An argument the entry can carry: UTF-8 without control characters other than the three
// that its strings escape. The desktop refuses the whole Exec value for any other byte, and
// the program would then silently not start at login.
bool FitsAnEntry(std::string_view argument) {
  while (!argument.empty()) {
    const unsigned char c = static_cast<unsigned char>(argument.front());
    const bool control = c < 0x20 || c == 0x7F;
    const std::size_t length = Utf8SequenceLength(argument);
    if (length == 0 || (control && c != '\n' && c != '\t' && c != '\r'))
      return false;
    argument.remove_prefix(length);
  }
  return true;
}

// `path` for a message: bytes that are no UTF-8 character, and control characters, as \xNN.
std::string ShownPath(std::string_view path) {
  std::string shown;
  while (!path.empty()) {
    const unsigned char c = static_cast<unsigned char>(path.front());
    const std::size_t length = Utf8SequenceLength(path);
    if (length == 0 || c < 0x20 || c == 0x7F) {
      constexpr char kDigits[] = "0123456789ABCDEF";
      shown += {'\\', 'x', kDigits[c >> 4], kDigits[c & 0xFU]};
      path.remove_prefix(1);
    } else {
      shown += path.substr(0, length);
      path.remove_prefix(length);
    }
  }
  return shown;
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
  for (const std::string* argument : {&program_, &settingsFile_}) {
    if (!FitsAnEntry(*argument)) {
      throw CannotCreateFileError(path_,
                                  Utf8ToCp932("\"" + ShownPath(*argument) +
                                              "\" の名前にUTF-8でない文字か制御文字があるため、"
                                              "ログイン時に起動する設定に書けません。"));
    }
  }
  const fs::path folder = fs::path(path_).parent_path();
  std::error_code error;
  fs::create_directories(folder, error);
  if (error)
    throw CannotCreateFileError(path_, error.value());
  WriteFileAtomically(path_, Text());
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
