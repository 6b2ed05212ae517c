/*
 * Runs reading, saving, clean-up and locating of the settings file against a real file system.
 * Each test works in a temporary folder from the shared fixture, then checks what is on disk:
 * bytes, permission bits, links and the sorted list of names, where a forgotten temporary file
 * would show. Two parameterized suites derive from that fixture to repeat one check over kinds of
 * links and over paths that must not be read. Umask, file size limit, signal handling and
 * environment belong to the whole process, so a test that changes one puts it back before later
 * tests run.
 */
#include "platform/files/settings_store.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "common/core_texts.h"
#include "platform/files/settings_file_lock.h"
#include "platform/locale/cp932_codec.h"
#include "support/scoped_env.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class SettingsStoreTest : public ::testing::Test {
 public:
  void SetUp() override {
    // mkdtemp replaces the six X characters inside this string, so afterwards the same variable
    // holds the real folder name.
    std::string pattern = (fs::temp_directory_path() / "velmora-store-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    // A test that stopped while the folder was read-only would otherwise leave it impossible to
    // empty. Errors go into a variable because a failed clean-up must not throw here.
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(folder_, ignored);
  }

  std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }
  // The stream is a temporary, so the file is closed and its bytes are visible to other readers
  // when the statement ends.
  static void Put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static mode_t ModeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    // The mask drops the file type and keeps the permission, set-id and sticky bits, so a plain
    // file compares equal to 0600 alone.
    return info.st_mode & 07777;
  }
  // The names in the folder, so that a left-over temporary file shows.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no defined order, so the names are sorted before they are compared
    // with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }
  // The message the program shows for a file it cannot write.
  static std::string CannotCreate(const std::string& path, const std::string& reason) {
    std::string message(kTextCannotCreateFile);
    message.replace(message.find("%s"), 2, path);
    // Searching from the end finds the placeholder for the reason even if the path just inserted
    // contains "%s" itself.
    message.replace(message.rfind("%s"), 2, reason);
    return message;
  }

  fs::path folder_;
};

TEST_F(SettingsStoreTest, ReadsTheBytesAsTheyAre) {
  // The length is passed explicitly because the data has a zero byte inside, where a plain C
  // string would end.
  const std::string bytes("[S]\r\nk=\x83\x65\x00\xff\r\n\n\r", 14);
  Put(PathOf("a.ini"), bytes);
  EXPECT_EQ(ReadSettingsFile(PathOf("a.ini")), bytes);
  // An empty file gives an empty string, which stays distinct from the nullopt of a missing file.
  Put(PathOf("empty.ini"), "");
  EXPECT_EQ(ReadSettingsFile(PathOf("empty.ini")), "");
}

TEST_F(SettingsStoreTest, AMissingFileIsNothingAndAnUnreadableOneAnError) {
  EXPECT_EQ(ReadSettingsFile(PathOf("missing.ini")), std::nullopt);
  // The path exists, so nullopt would be misleading: callers could take it for a first run and
  // start from nothing.
  fs::create_directory(PathOf("folder.ini"));
  EXPECT_THROW(ReadSettingsFile(PathOf("folder.ini")), SettingsReadError);
}

TEST_F(SettingsStoreTest, CreatesTheFileWithPermissions0600WhateverTheUmask) {
  // With no umask, each permission bit asked for at creation is granted, so 0600 has to come from
  // the save itself.
  const mode_t old = umask(0);
  WriteFileAtomically(PathOf("a.ini"), "[S]\r\n");
  umask(old);
  EXPECT_EQ(ModeOf(PathOf("a.ini")), 0600U);
  EXPECT_EQ(ReadSettingsFile(PathOf("a.ini")), "[S]\r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"a.ini"});
}

TEST_F(SettingsStoreTest, ReplacesAnOldFileAndTightensItsPermissions) {
  // The old file is far longer than the three new bytes, so a save that wrote over it without
  // truncating would leave a visible tail.
  Put(PathOf("a.ini"), std::string(10000, 'o'));
  chmod(PathOf("a.ini").c_str(), 0644);
  WriteFileAtomically(PathOf("a.ini"), "new");
  EXPECT_EQ(ReadSettingsFile(PathOf("a.ini")), "new");
  EXPECT_EQ(ModeOf(PathOf("a.ini")), 0600U);
  EXPECT_EQ(Names(), std::vector<std::string>{"a.ini"});
}

struct LinkCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> links;  // link -> target, made in order
  bool targetExists;
};

class SettingsLinkTest : public SettingsStoreTest,
                         public ::testing::WithParamInterface<LinkCase> {};

// The save writes the file the link names and leaves every link a link, also when the file does
// not exist yet.
TEST_P(SettingsLinkTest, WritesTheTargetAndKeepsTheLinks) {
  fs::create_directory(PathOf("real"));
  if (GetParam().targetExists)
    Put(PathOf("real/a.ini"), "old");
  // A target such as "/real/a.ini" loses its slash and becomes an absolute path in the test
  // folder. Other targets are stored as written, and the system resolves them from the folder of
  // the link.
  for (const auto& [link, target] : GetParam().links)
    fs::create_symlink(target[0] == '/' ? PathOf(target + 1) : target, PathOf(link));
  WriteFileAtomically(PathOf("link.ini"), "new");
  // Renaming a new file onto the link's own path would turn the link into a regular file and leave
  // the target with its old contents.
  for (const auto& [link, target] : GetParam().links)
    EXPECT_TRUE(fs::is_symlink(PathOf(link))) << link;
  EXPECT_EQ(ReadSettingsFile(PathOf("real/a.ini")), "new");
  EXPECT_EQ(ReadSettingsFile(PathOf("link.ini")), "new");
  // The whole chain is followed: link.ini to middle.ini to real/a.ini yields the last path, not
  // the next link.
  EXPECT_EQ(SettingsFileTarget(PathOf("link.ini")), PathOf("real/a.ini"));
}

// A leading "/" stands for this test's folder.
const LinkCase kLinkCases[] = {
    {"Absolute", {{"link.ini", "/real/a.ini"}}, true},
    {"Relative", {{"link.ini", "real/a.ini"}}, true},
    {"Dangling", {{"link.ini", "real/a.ini"}}, false},
    {"ChainOfTwo", {{"middle.ini", "real/a.ini"}, {"link.ini", "middle.ini"}}, false},
};

INSTANTIATE_TEST_SUITE_P(Links, SettingsLinkTest, ::testing::ValuesIn(kLinkCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(SettingsStoreTest, ALoopOfLinksIsReported) {
  // Each link names the other, so following them never reaches a file and the save has to give up
  // with an error.
  fs::create_symlink(PathOf("b.ini"), PathOf("a.ini"));
  fs::create_symlink(PathOf("a.ini"), PathOf("b.ini"));
  EXPECT_THROW(WriteFileAtomically(PathOf("a.ini"), "x"), SettingsWriteError);
  EXPECT_TRUE(fs::is_symlink(PathOf("a.ini")));
}

// The path is made by a function because the temporary folder is known only once the test runs.
// These functions get the fixture from outside, which is why its helpers are public.
struct NotAFileCase {
  const char* name;
  std::function<std::string(SettingsStoreTest&)> make;  // makes it, returns its path
  const char* reason;
  bool writable;  // a regular file, only too large to read: a save may replace it
};

class SettingsNotAFileTest : public SettingsStoreTest,
                             public ::testing::WithParamInterface<NotAFileCase> {};

// A pipe would block the program, a device never end, a huge file fill the memory: each is
// refused at once, for reading and for writing, and stays as it is.
TEST_P(SettingsNotAFileTest, IsRefusedAndLeftAlone) {
  const std::string path = GetParam().make(*this);
  try {
    ReadSettingsFile(path);
    ADD_FAILURE() << "read";
  } catch (const SettingsReadError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().reason), std::string::npos) << e.what();
  }
  // The bare /dev/zero case lies outside the test folder and is only read, so no save is tried in
  // /dev. The oversized file is left out because a save may replace it.
  if (!GetParam().writable && path.starts_with(folder_.string())) {
    EXPECT_THROW(WriteFileAtomically(path, "new"), SettingsWriteError);
    // symlink_status looks at the entry itself, so this also holds for a link to a device, and
    // fails if a save had put a regular file in its place.
    EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(path)));
    EXPECT_EQ(Names().size(), 1U) << "no temporary file is left";
  }
}

const NotAFileCase kNotAFileCases[] = {
    {"Fifo",
     [](SettingsStoreTest& t) {
       const std::string path = t.PathOf("a.ini");
       // Opening a pipe for reading normally waits for a writer, and none exists here, so a reader
       // without a guard would hang the test.
       EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
       return path;
     },
     "not a regular file", false},
    {"Device", [](SettingsStoreTest&) { return std::string("/dev/zero"); }, "not a regular file",
     false},
    {"LinkToDevice",
     [](SettingsStoreTest& t) {
       fs::create_symlink("/dev/zero", t.PathOf("a.ini"));
       return t.PathOf("a.ini");
     },
     "not a regular file", false},
    {"Oversized",
     [](SettingsStoreTest& t) {
       // Sparse: no disk space is used.
       const std::string path = t.PathOf("a.ini");
       SettingsStoreTest::Put(path, "");
       // One byte over the limit is the smallest size that must be refused.
       fs::resize_file(path, kMaxSettingsFileSize + 1);
       return path;
     },
     "larger than 256 MB", true},
};

INSTANTIATE_TEST_SUITE_P(Paths, SettingsNotAFileTest, ::testing::ValuesIn(kNotAFileCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(SettingsStoreTest, ALargeFileUnderTheLimitIsReadWhole) {
  Put(PathOf("a.ini"), "");
  fs::resize_file(PathOf("a.ini"), 1 << 20);
  EXPECT_EQ(ReadSettingsFile(PathOf("a.ini"))->size(), 1U << 20);
}

TEST_F(SettingsStoreTest, KeepsTheOwnerAndGroupOfTheFileItReplaces) {
  if (geteuid() != 0)
    GTEST_SKIP() << "only root may give a file to another user";
  constexpr uid_t kService = 65534;  // nobody
  Put(PathOf("a.ini"), "old");
  // The test runs as root, so a newly created replacement would belong to root unless the save
  // passes on the old owner and group.
  ASSERT_EQ(chown(PathOf("a.ini").c_str(), kService, kService), 0);
  WriteFileAtomically(PathOf("a.ini"), "new");
  struct stat info {};
  ASSERT_EQ(stat(PathOf("a.ini").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, kService);
  EXPECT_EQ(info.st_gid, kService);
  EXPECT_EQ(info.st_mode & 07777, 0600U);
  EXPECT_EQ(ReadSettingsFile(PathOf("a.ini")), "new");
}

// The pieces of an image arrive in order, small and large, and only whole images are renamed.
TEST_F(SettingsStoreTest, WritesAnImageHandedOverInPieces) {
  const std::string large(300'000, 'L');
  // This form of the save calls the function with a sink and appends each piece: 5 bytes, then
  // 300,000, then 100,000 single ones, 400,005 in all.
  WriteFileAtomically(PathOf("a.ini"), [&](const FileImageSink& sink) {
    sink("[S]\r\n");
    sink(large);
    for (int i = 0; i < 100'000; ++i)
      sink("k");
  });
  EXPECT_EQ(ReadSettingsFile(PathOf("a.ini")), "[S]\r\n" + large + std::string(100'000, 'k'));
}

TEST_F(SettingsStoreTest, RemovesOnlyTheTemporariesOfInterruptedSavesOfThisFile) {
  // Only ".a.ini." followed by exactly six letters or digits counts as a temporary, so the second
  // and third names go. The others fail on length, on the hyphen, on the missing leading dot or on
  // another file's name; the lock file survives because "lock" has four characters.
  for (const char* name : {"a.ini", ".a.ini.Xy3Zq9", ".a.ini.000000", ".a.ini.lock", ".a.ini.Xy3Zq",
                           ".a.ini.Xy3Zq9z", ".b.ini.Xy3Zq9", "a.ini.Xy3Zq9", ".a.ini.Xy-Zq9"}) {
    Put(PathOf(name), "x");
  }
  RemoveInterruptedSaves(PathOf("a.ini"));
  EXPECT_EQ(Names(),
            (std::vector<std::string>{".a.ini.Xy-Zq9", ".a.ini.Xy3Zq", ".a.ini.Xy3Zq9z",
                                      ".a.ini.lock", ".b.ini.Xy3Zq9", "a.ini", "a.ini.Xy3Zq9"}));
}

TEST_F(SettingsStoreTest, AMissingFolderIsReportedWithTheProgramsMessage) {
  const std::string path = PathOf("no-such-folder/a.ini");
  try {
    WriteFileAtomically(path, "x");
    FAIL() << "no error";
  } catch (const SettingsWriteError& e) {
    EXPECT_EQ(e.what(), CannotCreate(path, "No such file or directory"));
  }
}

TEST_F(SettingsStoreTest, TheMessageNamesTheFileInCodePage932) {
  // The path is UTF-8, while the message carries the same two characters as the code page 932
  // bytes 90 DD 92 E8 checked below.
  const std::string path = PathOf("\xe8\xa8\xad\xe5\xae\x9a/a.ini");  // 設定, missing
  try {
    WriteFileAtomically(path, "x");
    FAIL() << "no error";
  } catch (const SettingsWriteError& e) {
    EXPECT_EQ(Cp932ToUtf8(e.what()),
              Cp932ToUtf8(CannotCreate(Utf8ToCp932(path), "No such file or directory")));
    EXPECT_NE(std::string(e.what()).find("\x90\xdd\x92\xe8"), std::string::npos);
  }
}

// A full disk: the file size limit makes write() fail part of the way through.
TEST_F(SettingsStoreTest, AFailedWriteLeavesTheOldFileIntactAndNoTemporaryFile) {
  Put(PathOf("a.ini"), "old contents");
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // Going over the limit raises SIGXFSZ, which by default ends the process; once it is ignored,
  // write() fails with "File too large" instead.
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Only the soft limit is lowered, since an unprivileged process could not raise a lowered hard
  // limit again.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string message;
  try {
    WriteFileAtomically(PathOf("a.ini"), std::string(100000, 'n'));
  } catch (const SettingsWriteError& e) {
    message = e.what();
  }
  // The limit and the handler are restored before any expectation, because both affect everything
  // the process writes afterwards.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(message, CannotCreate(PathOf("a.ini"), "File too large"));
  EXPECT_EQ(ReadSettingsFile(PathOf("a.ini")), "old contents");
  EXPECT_EQ(Names(), std::vector<std::string>{"a.ini"});
}

TEST_F(SettingsStoreTest, AFailedRenameLeavesWhatWasThereAndNoTemporaryFile) {
  // A folder in the file's place cannot be replaced by a file.
  fs::create_directory(PathOf("a.ini"));
  // The file inside shows that the folder was neither replaced nor emptied by the failed save.
  Put(PathOf("a.ini/keep"), "kept");
  try {
    WriteFileAtomically(PathOf("a.ini"), "new");
    FAIL() << "no error";
  } catch (const SettingsWriteError& e) {
    EXPECT_EQ(e.what(), CannotCreate(PathOf("a.ini"), "Is a directory"));
  }
  EXPECT_EQ(ReadSettingsFile(PathOf("a.ini/keep")), "kept");
  EXPECT_EQ(Names(), std::vector<std::string>{"a.ini"});
}

TEST_F(SettingsStoreTest, AFolderWithoutWritePermissionLeavesTheOldFileIntact) {
  if (geteuid() == 0)
    GTEST_SKIP() << "root writes into any folder";
  Put(PathOf("a.ini"), "old");
  // Mode 0500 still allows listing and reading, but no new name can be created, so the save fails
  // before the old file is touched.
  chmod(folder_.c_str(), 0500);
  EXPECT_THROW(WriteFileAtomically(PathOf("a.ini"), "new"), SettingsWriteError);
  chmod(folder_.c_str(), 0700);
  EXPECT_EQ(ReadSettingsFile(PathOf("a.ini")), "old");
  EXPECT_EQ(Names(), std::vector<std::string>{"a.ini"});
}

using velmora::testing::ScopedEnv;

TEST_F(SettingsStoreTest, TheFileLivesBesideTheProgramWhenThatFolderIsWritable) {
  EXPECT_EQ(SettingsFilePathFor(folder_.string()), PathOf("velmora-remote.ini"));
}

// The folder comes with the first write or lock, not with a command that only reads (it would
// stay behind after the package is purged).
TEST_F(SettingsStoreTest, OtherwiseUnderXdgConfigHomeWhoseFolderAWriteMakes) {
  const ScopedEnv xdg("XDG_CONFIG_HOME", PathOf("config").c_str());
  // The program folder does not exist and so cannot be written, which sends the choice to the
  // configuration folder.
  const std::string path = SettingsFilePathFor(PathOf("not-there"));
  EXPECT_EQ(path, PathOf("config/velmora-remote/velmora-remote.ini"));
  EXPECT_FALSE(fs::exists(PathOf("config")));
  WriteFileAtomically(path, "[@AppData]\r\n");
  EXPECT_EQ(ReadSettingsFile(path), "[@AppData]\r\n");

  // The folder is removed again so that taking the lock has to make it without help from the
  // earlier save.
  fs::remove_all(PathOf("config"));
  { const SettingsFileLock lock(path, "test"); }
  EXPECT_TRUE(fs::is_directory(PathOf("config/velmora-remote")));
  // A folder the user named is never made: its absence is the user's mistake to hear of.
  EXPECT_THROW(WriteFileAtomically(PathOf("elsewhere/velmora-remote.ini"), "x"),
               SettingsWriteError);
  EXPECT_FALSE(fs::exists(PathOf("elsewhere")));
}

TEST_F(SettingsStoreTest, OrUnderDotConfigInTheHomeFolder) {
  const ScopedEnv home("HOME", folder_.c_str());
  // Unset, empty and relative values all fall back to the home folder. The cast gives the list one
  // element type, which a bare nullptr would prevent.
  for (const char* xdg : {static_cast<const char*>(nullptr), "", "relative/config"}) {
    const ScopedEnv unset("XDG_CONFIG_HOME", xdg);
    EXPECT_EQ(SettingsFilePathFor(""), PathOf(".config/velmora-remote/velmora-remote.ini"))
        << (xdg ? xdg : "(unset)");
  }
  EXPECT_FALSE(fs::exists(PathOf(".config")));
}

TEST_F(SettingsStoreTest, AnInstalledProgramsFolderIsPassedOverEvenWhenWritable) {
  // The layout of an installation: the programs' folder and the data folder with the desktop
  // entry. Root may write into /usr/bin; the settings must still not go there.
  const std::string programs = PathOf("prefix/bin");
  const fs::path entry =
      fs::path(programs) / VELMORA_DATA_FROM_BIN / "applications/velmora-remote.desktop";
  fs::create_directories(programs);
  fs::create_directories(entry.parent_path());
  const ScopedEnv xdg("XDG_CONFIG_HOME", PathOf("config").c_str());
  EXPECT_EQ(SettingsFilePathFor(programs), programs + "/velmora-remote.ini");
  // The desktop entry is the only thing that changes between the two calls, so its presence alone
  // moves the settings away from a writable program folder.
  Put(entry.string(), "");
  EXPECT_EQ(SettingsFilePathFor(programs), PathOf("config/velmora-remote/velmora-remote.ini"));
}

TEST_F(SettingsStoreTest, AGivenFileOverridesTheRule) {
  // A given path comes back unchanged, without needing to exist.
  EXPECT_EQ(SettingsFilePath("/some/where.ini"), "/some/where.ini");
  // Without one, this test program's own folder holds the file when it may be written.
  const std::string programFolder = fs::read_symlink("/proc/self/exe").parent_path().string();
  const ScopedEnv xdg("XDG_CONFIG_HOME", PathOf("config").c_str());
  // Where the test program is installed decides which branch applies, so the expected path is
  // worked out from the same write permission.
  EXPECT_EQ(SettingsFilePath(), access(programFolder.c_str(), W_OK) == 0
                                    ? programFolder + "/velmora-remote.ini"
                                    : PathOf("config/velmora-remote/velmora-remote.ini"));
}

}  // namespace
}  // namespace velmora
