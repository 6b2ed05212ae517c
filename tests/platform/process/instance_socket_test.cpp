/*
 * Checks which socket path belongs to a settings file: one file gives one path however it is
 * spelled, inside the runtime folder or, when that is unfit, a private folder under the temporary
 * one. If neither will do, the path is empty. Each test computes paths in a temporary tree of its
 * own, which SetUp fills, and opens no socket.
 */
#include "platform/process/instance_socket.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_folder.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

class InstanceSocketTest : public ::testing::Test {
 public:
  void SetUp() override {
    fs::create_directories(PathOf("run"));
    // Set outright, since create_directories leaves the mode to the umask, and a group or other
    // bit would get the folder turned down.
    fs::permissions(PathOf("run"), fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directories(PathOf("settings/sub"));
    fs::create_directories(PathOf("tmp"));
  }

  std::string PathOf(const std::string& name) const { return folder_.PathOf(name); }
  std::string SocketOf(const std::string& name) const {
    return InstanceSocketPathIn(PathOf(name), PathOf("run"), PathOf("tmp"));
  }

  testing::TempFolder folder_{"velmora-instance"};
};

TEST_F(InstanceSocketTest, EverySpellingOfOneFileMeetsAndOtherFilesDoNot) {
  fs::create_directory_symlink(PathOf("settings"), PathOf("linked-folder"));
  // The link's target is relative and missing, so it has to be resolved without the file being
  // there.
  fs::create_symlink("tv.ini", PathOf("settings/linked.ini"));
  // The file need not exist yet: the first start of all.
  const std::string socket = SocketOf("settings/tv.ini");
  // A search from position 0 backwards can match only at the start, so this tests for a prefix.
  EXPECT_EQ(socket.rfind(PathOf("run/velmora-remote-"), 0), 0U) << socket;
  EXPECT_LT(socket.size(), 100U) << "a socket's path has room for about 100 bytes";
  for (const char* spelling : {"settings/./tv.ini", "settings/sub/../tv.ini",
                               "linked-folder/tv.ini", "settings/linked.ini"}) {
    EXPECT_EQ(SocketOf(spelling), socket) << spelling;
  }
  EXPECT_NE(SocketOf("settings/other.ini"), socket);
  EXPECT_NE(SocketOf("settings/sub/tv.ini"), socket);
}

TEST_F(InstanceSocketTest, WithoutAUsableRuntimeFolderAPrivateOneStandsIn) {
  const std::string fallback = PathOf("tmp/velmora-remote-") + std::to_string(geteuid());
  for (const std::string& runtime :
       {std::string(), std::string("relative/run"), PathOf("missing")}) {
    const std::string socket =
        InstanceSocketPathIn(PathOf("settings/tv.ini"), runtime, PathOf("tmp"));
    EXPECT_EQ(socket.rfind(fallback + "/velmora-remote-", 0), 0U) << runtime << ": " << socket;
  }
  struct stat info {};
  // lstat does not follow links, so a link to a folder would fail the check below.
  ASSERT_EQ(lstat(fallback.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700U);
  EXPECT_EQ(info.st_uid, geteuid());
}

TEST_F(InstanceSocketTest, ARuntimeFolderThatIsNotTheUsersAloneIsNotUsed) {
  const std::string fallback = PathOf("tmp/velmora-remote-") + std::to_string(geteuid());
  const auto socketIn = [&](const std::string& runtime) {
    return InstanceSocketPathIn(PathOf("settings/tv.ini"), PathOf(runtime), PathOf("tmp"));
  };
  EXPECT_EQ(socketIn("run").rfind(PathOf("run/"), 0), 0U);
  for (const char* open : {"group", "others"}) {
    fs::create_directories(PathOf(open));
    // One bit too many is enough: the modes are 0710 and 0704.
    fs::permissions(PathOf(open),
                    fs::perms::owner_all | (std::string(open) == "group" ? fs::perms::group_exec
                                                                         : fs::perms::others_read),
                    fs::perm_options::replace);
    EXPECT_EQ(socketIn(open).rfind(fallback + "/", 0), 0U) << open;
  }
  // The target is the folder accepted above, so only the link itself can rule it out.
  fs::create_directory_symlink(PathOf("run"), PathOf("linked"));
  EXPECT_EQ(socketIn("linked").rfind(fallback + "/", 0), 0U);
  if (geteuid() != 0)
    GTEST_SKIP() << "only root can give a folder to another user";
  fs::create_directories(PathOf("foreign"));
  // The mode is the accepted 0700, which leaves the owner as the only difference.
  fs::permissions(PathOf("foreign"), fs::perms::owner_all, fs::perm_options::replace);
  ASSERT_EQ(chown(PathOf("foreign").c_str(), 65534, 65534), 0);
  EXPECT_EQ(socketIn("foreign").rfind(fallback + "/", 0), 0U);
}

TEST_F(InstanceSocketTest, AFallbackFolderThatOthersCouldEnterIsNotUsed) {
  // In the shared folder, a link put there by someone else, or a folder others may enter,
  // must not hold the socket.
  const std::string fallback = PathOf("tmp/velmora-remote-") + std::to_string(geteuid());
  // The link leads to a folder that would pass by itself.
  fs::create_directory_symlink(PathOf("run"), fallback);
  EXPECT_EQ(InstanceSocketPathIn(PathOf("settings/tv.ini"), "", PathOf("tmp")), "");
  fs::remove(fallback);
  ASSERT_EQ(mkdir(fallback.c_str(), 0755), 0);
  // A umask of 077 would have cut mkdir's 0755 down to 0700, a mode that is accepted; chmod is not
  // subject to it.
  chmod(fallback.c_str(), 0755);
  EXPECT_EQ(InstanceSocketPathIn(PathOf("settings/tv.ini"), "", PathOf("tmp")), "");
}

}  // namespace
}  // namespace velmora
