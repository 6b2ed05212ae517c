#pragma once

#include <string>

namespace velmora {

// The entry that starts the desktop program at login: velmora-remote.desktop in the user's
// autostart folder ($XDG_CONFIG_HOME/autostart, ~/.config/autostart when unset). Whether the
// program starts at login is whether the file exists, so a file removed by hand or by another
// tool is never contradicted.
class AutostartEntry {
 public:
  // `program` starts the desktop program (a name found in PATH or an absolute path);
  // `settingsFile`, when not empty, is passed on as --settings (made absolute: the entry runs
  // in the home folder). `configHome` is the folder autostart/ lies in.
  AutostartEntry(std::string program, std::string settingsFile, std::string configHome);
  // The user's own: $XDG_CONFIG_HOME or ~/.config.
  AutostartEntry(std::string program, std::string settingsFile);

  const std::string& Path() const { return path_; }
  bool Exists() const;
  // Writes the entry, making the autostart folder when it is missing; SettingsWriteError with
  // the program's message ("ファイル "%s" を作成できません。%s") when it cannot.
  void Create() const;
  // Removes the entry; one that is not there is fine. SettingsWriteError when it stays.
  void Remove() const;
  // The entry's text: the program started with "-min".
  std::string Text() const;

 private:
  std::string program_;
  std::string settingsFile_;
  std::string path_;
};

// What an entry should run to start the program at `executablePath`: its bare name when PATH
// finds this same program under it (an installed program), else the absolute path (a build
// folder, an unpacked copy), so that the entry always starts the program that wrote it.
std::string AutostartProgram(const std::string& executablePath, const std::string& searchPath);

}  // namespace velmora
