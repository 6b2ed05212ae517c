#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace velmora {

// Who holds a settings file's lock, as the holder wrote it.
struct SettingsLockHolder {
  std::string Program;  // empty when the holder has not said yet
  long ProcessId = 0;   // 0 when the holder has not said yet
};

// Another program holds the lock. The message names it: "the settings file is in use by
// velmora-remote, process 1234; stop it first".
class SettingsInUseError : public std::runtime_error {
 public:
  explicit SettingsInUseError(SettingsLockHolder holder);
  const SettingsLockHolder& Holder() const { return holder_; }

 private:
  SettingsLockHolder holder_;
};

// The lock of a settings file, held by a program that will save the file, from before it reads
// the file until after it has saved it: a long-running program (listen, the desktop program)
// for its whole run, a command that changes the file for its own run. A second program that
// would save the same file is refused instead of undoing the first one's changes; programs
// that only read the file take no lock.
//
// The lock is an flock() on a companion file beside the settings file (".NAME.lock", NAME the
// settings file's name), because the save replaces the settings file itself with a new one. The
// kernel releases it when the holder ends in any way, so a crash leaves no stale lock. The holder
// writes its program name and process id into the companion file for the refused side to show.
// The companion file belongs to the settings file's owner (or, before there is one, the
// folder's), so that root and a service's own user can both take it in turn.
//
// Taking the lock also removes what saves interrupted by a crash left behind: no other program
// can be saving while it is held.
class SettingsFileLock {
 public:
  // Takes the lock of the settings file at `settingsPath` for `program`, without waiting.
  // SettingsInUseError when another program holds it; SettingsWriteError ("ファイル "%s" を
  // 作成できません。%s" for the companion file) when the lock file cannot be made or opened.
  SettingsFileLock(const std::string& settingsPath, std::string_view program);
  ~SettingsFileLock();
  SettingsFileLock(SettingsFileLock&& other) noexcept;
  SettingsFileLock& operator=(SettingsFileLock&& other) noexcept;
  SettingsFileLock(const SettingsFileLock&) = delete;
  SettingsFileLock& operator=(const SettingsFileLock&) = delete;

  // The companion file (SettingsLockFilePath).
  const std::string& LockPath() const { return lockPath_; }

 private:
  void Release();

  std::string lockPath_;
  int fd_ = -1;
};

}  // namespace velmora
