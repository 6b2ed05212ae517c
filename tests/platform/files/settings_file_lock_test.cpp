#include "platform/files/settings_file_lock.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/files/settings_store.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// A child process of this test: runs `body` and exits with its result. Stopped with SIGKILL
// (and reaped) when the object goes.
class Child {
 public:
  template <class Body>
  explicit Child(Body body) {
    pid_ = fork();
    if (pid_ == 0)
      _exit(body());
  }
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t Pid() const { return pid_; }
  void Kill() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  // The exit code, -1 when it did not exit normally.
  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
};

// One byte through a pipe: a child tells the test that it has got somewhere.
class Signal {
 public:
  Signal() { EXPECT_EQ(pipe(fds_), 0); }
  ~Signal() {
    close(fds_[0]);
    close(fds_[1]);
  }
  void Give() { (void)!write(fds_[1], "x", 1); }
  bool Wait() {
    char byte = 0;
    return read(fds_[0], &byte, 1) == 1;
  }

 private:
  int fds_[2] = {-1, -1};
};

class SettingsFileLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "velmora-lock-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    path_ = PathOf("a.ini");
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Who refuses a lock of `path` now; nothing when the lock could be taken.
  static std::optional<SettingsLockHolder> Refuser(const std::string& path) {
    try {
      SettingsFileLock probe(path, "probe");
      return std::nullopt;
    } catch (const SettingsInUseError& e) {
      return e.Holder();
    }
  }

  fs::path folder_;
  std::string path_;
};

TEST_F(SettingsFileLockTest, ASecondHolderIsRefusedWithTheFirstOnesNameAndProcess) {
  const SettingsFileLock first(path_, "velmora-remote");
  try {
    SettingsFileLock second(path_, "velmora-remote-cli");
    FAIL() << "taken twice";
  } catch (const SettingsInUseError& e) {
    EXPECT_EQ(e.Holder().Program, "velmora-remote");
    EXPECT_EQ(e.Holder().ProcessId, getpid());
    EXPECT_EQ(std::string(e.what()), "the settings file is in use by velmora-remote, process " +
                                         std::to_string(getpid()) + "; stop it first");
  }
  EXPECT_EQ(first.LockPath(), PathOf(".a.ini.lock"));
}

// The save replaces the settings file with a new one; the lock is on the companion file, so it
// holds across saves, and it ends with its holder.
TEST_F(SettingsFileLockTest, HoldsAcrossSavesAndEndsWithItsHolder) {
  {
    const SettingsFileLock lock(path_, "velmora-remote");
    WriteFileAtomically(path_, "one");
    WriteFileAtomically(path_, "two");
    EXPECT_TRUE(Refuser(path_));
  }
  EXPECT_FALSE(Refuser(path_));
  EXPECT_EQ(ReadSettingsFile(PathOf(".a.ini.lock")), "") << "no holder is named any more";
  EXPECT_EQ(Names(), (std::vector<std::string>{".a.ini.lock", "a.ini"}));
}

TEST_F(SettingsFileLockTest, ALinkAndTheFileItNamesShareOneLock) {
  fs::create_directory(PathOf("real"));
  fs::create_symlink("real/a.ini", PathOf("link.ini"));
  const SettingsFileLock lock(PathOf("link.ini"), "velmora-remote");
  EXPECT_TRUE(Refuser(PathOf("real/a.ini")));
  EXPECT_EQ(lock.LockPath(), PathOf("real/.a.ini.lock"));
}

TEST_F(SettingsFileLockTest, AFolderThatCannotHoldTheLockIsAnError) {
  EXPECT_THROW(SettingsFileLock(PathOf("missing/a.ini"), "x"), SettingsWriteError);
}

// The kernel lets go of a killed holder's lock; the line it left names nobody afterwards.
TEST_F(SettingsFileLockTest, AKilledHolderLeavesNoStaleLock) {
  Signal locked;
  Child holder([&] {
    const SettingsFileLock lock(path_, "velmora-remote");
    locked.Give();
    pause();
    return 0;
  });
  ASSERT_TRUE(locked.Wait());
  const auto refuser = Refuser(path_);
  ASSERT_TRUE(refuser);
  EXPECT_EQ(refuser->Program, "velmora-remote");
  EXPECT_EQ(refuser->ProcessId, holder.Pid());

  holder.Kill();
  const SettingsFileLock after(path_, "velmora-remote-cli");
  EXPECT_EQ(ReadSettingsFile(after.LockPath()), std::to_string(getpid()) + " velmora-remote-cli\n");
}

// A service's user and root, taking the lock of the service's file in turn: the lock file that
// root makes belongs to the service, so the service can still take it when root is done.
TEST_F(SettingsFileLockTest, RootAndTheServicesUserShareTheServicesFile) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root to act as another user";
  constexpr uid_t kService = 65534;  // nobody
  ASSERT_EQ(chmod(folder_.c_str(), 0711), 0);
  const std::string serviceFolder = PathOf("service");
  fs::create_directory(serviceFolder);
  ASSERT_EQ(chown(serviceFolder.c_str(), kService, kService), 0);
  const std::string path = serviceFolder + "/velmora-remote.ini";
  auto asService = [&](auto body) {
    Child child([&] {
      if (setgid(kService) != 0 || setuid(kService) != 0)
        return 99;
      return body();
    });
    return child.Wait();
  };
  // 0: the lock was taken and the file saved; 1: refused, root named as the holder.
  auto serviceSaves = [&] {
    try {
      const SettingsFileLock lock(path, "velmora-remote-cli");
      WriteFileAtomically(path, "by the service");
      return 0;
    } catch (const SettingsInUseError& e) {
      return e.Holder().Program == "root-program" ? 1 : 2;
    } catch (const std::exception&) {
      return 3;
    }
  };

  ASSERT_EQ(asService(serviceSaves), 0);
  {
    const SettingsFileLock lock(path, "root-program");
    WriteFileAtomically(path, "by root");
    EXPECT_EQ(asService(serviceSaves), 1);
  }
  for (const std::string& file : {path, serviceFolder + "/.velmora-remote.ini.lock"}) {
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, kService) << file;
  }
  fs::remove(serviceFolder + "/.velmora-remote.ini.lock");
  {
    // A lock file made by root before the service ever ran belongs to the service too.
    const SettingsFileLock lock(path, "root-program");
  }
  EXPECT_EQ(asService(serviceSaves), 0);
  EXPECT_EQ(ReadSettingsFile(path), "by the service");
}

// A save killed at any moment leaves the file as it was before or after that save, never torn;
// its temporary file is gone once the next program has taken the lock.
TEST_F(SettingsFileLockTest, ASaveKilledAtAnyMomentLeavesAWholeFileAndNoTemporary) {
  const std::string before(300'000, 'o');
  const std::string images[] = {std::string(1'000'000, 'a'), std::string(700'000, 'b')};
  WriteFileAtomically(path_, before);
  // How long one save takes here, so that kills fall before, inside and after saves.
  const auto start = std::chrono::steady_clock::now();
  WriteFileAtomically(path_, images[0]);
  const auto saveTime = std::chrono::steady_clock::now() - start;
  WriteFileAtomically(path_, before);

  std::mt19937 random(7);
  std::uniform_int_distribution<long> delayUs(
      0, std::chrono::duration_cast<std::chrono::microseconds>(saveTime * 3).count());
  constexpr int kKills = 40;
  int interrupted = 0;  // kills that left a temporary file
  for (int kill = 0; kill < kKills; ++kill) {
    Signal started;
    Child saver([&] {
      const SettingsFileLock lock(path_, "saver");
      started.Give();
      for (int i = 0;; ++i)
        WriteFileAtomically(path_, images[i % 2]);
      return 0;
    });
    ASSERT_TRUE(started.Wait());
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    saver.Kill();
    const auto image = ReadSettingsFile(path_);
    ASSERT_TRUE(image == before || image == images[0] || image == images[1])
        << "torn after kill " << kill << ": " << (image ? image->size() : 0) << " bytes";
    interrupted += Names().size() > 2 ? 1 : 0;
  }

  EXPECT_GT(interrupted, 0) << "no kill fell inside a save";
  const SettingsFileLock next(path_, "velmora-remote");
  EXPECT_EQ(Names(), (std::vector<std::string>{".a.ini.lock", "a.ini"}));
}

}  // namespace
}  // namespace velmora
