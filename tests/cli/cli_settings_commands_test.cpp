// get and set of velmora-remote-cli, run as the user runs them.
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "command_table/settings_file.h"
#include "platform/files/settings_store.h"
#include "platform/locale/cp932_codec.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Runs the built command-line program through a shell on a settings file in a temporary folder,
// then checks its exit code, both output streams and what is left on disk. Run carries one command
// from argument list to Result. Stored reads the file back through the settings loader, while
// Slurp returns raw bytes, so a test can check the meaning and the encoding separately. Tests
// prepare whatever should stand at file_ before calling Run, which uses the path as it is at that
// moment. The parameterized tests put foreign bytes there and compare them afterwards.
struct Result {
  int exitCode = -1;
  std::string out;
  std::string err;
};

class CliSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so it needs a writable buffer, and folder_ may
    // take the name only after the call.
    std::string pattern = (fs::temp_directory_path() / "velmora-cli-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    // Only the path is set. No settings file exists until a test or the program makes one.
    file_ = (folder_ / "settings.ini").string();
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Inside single quotes the shell interprets nothing, so only a quote itself needs care: it
  // closes the string, adds an escaped quote and opens a new one. it's becomes 'it'\''s', and
  // empty text becomes '', which still arrives as an argument.
  static std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text)
      quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
  }
  // A file that cannot be opened gives an empty string, so a check that some text is absent proves
  // little unless another check shows that the file is there.
  static std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  // Runs the program on this test's settings file with `args`, `input` on standard input.
  Result Run(const std::vector<std::string>& args, const std::string& input = "") {
    // The temporary stream closes at the end of this statement, so the input is on disk before the
    // shell opens it. Writing it on each call, even when empty, gives the program an end of file
    // and no leftovers from an earlier Run.
    std::ofstream(folder_ / "stdin", std::ios::binary) << input;
    // A program that hangs fails the test instead of holding up the suite.
    std::string command = "timeout 60 " + Quote(VELMORA_REMOTE_CLI) + " --settings " + Quote(file_);
    for (const std::string& arg : args)
      command += " " + Quote(arg);
    // The stream files lie in folder_, not beside file_, so a test may point file_ into a folder
    // that does not exist. The shell truncates both outputs, and each Result holds one run only.
    command += " <" + Quote((folder_ / "stdin").string()) + " >" +
               Quote((folder_ / "stdout").string()) + " 2>" + Quote((folder_ / "stderr").string());
    // system returns a wait status, which has to be decoded. When the time limit strikes, timeout
    // itself exits with 124, a code that no equality check here accepts.
    const int status = std::system(command.c_str());
    Result result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = Slurp(folder_ / "stdout");
    result.err = Slurp(folder_ / "stderr");
    return result;
  }

  // What the next start of the program reads from the file.
  Settings Stored() {
    // A file without a value is loaded as empty text, so the result cannot tell a missing file
    // from an empty one. The table is filled only because the loader needs one.
    Settings settings;
    CommandTable table;
    LoadSettings(ReadSettingsFile(file_).value_or(""), settings, table);
    return settings;
  }

  fs::path folder_;
  std::string file_;
};

TEST_F(CliSettingsTest, GetsADefaultWithoutAFileAndCreatesNone) {
  const Result result = Run({"get", "MatchThreshold"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "0.993999963042977\n");
  EXPECT_FALSE(fs::exists(file_));
}

TEST_F(CliSettingsTest, SetsAValueByItsKeyInAnyCaseAndSavesTheFile) {
  std::ofstream(file_, std::ios::binary)
      << "[@AppData]\r\nCOMPort=2\r\n\r\n[cmd]\r\nCategory=4\r\nCommand=Command\r\n";
  // The key differs in case from MatchLength, and the value is hexadecimal: 0x320 is 3 * 256 + 2 *
  // 16 = 800, which get later prints in decimal.
  const Result set = Run({"set", "matchlength", "0x320"});
  ASSERT_EQ(set.exitCode, 0) << set.err;
  EXPECT_EQ(set.out, "");
  EXPECT_EQ(Stored().App.MatchLength, 800);
  EXPECT_EQ(Stored().App.COMPort, 2) << "other settings stay";
  EXPECT_NE(Slurp(file_).find("Command=Command\r\n"), std::string::npos) << "the table stays";
  EXPECT_EQ(Run({"get", "MATCHLENGTH"}).out, "800\n");
  // The file made above got its mode from the umask, so finding exactly read and write for the
  // owner shows that saving sets the mode itself.
  EXPECT_EQ(fs::status(file_).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(CliSettingsTest, TextsAreUtf8OnTheCommandLineAndCodePage932InTheFile) {
  ASSERT_EQ(Run({"set", "FontName", "ＭＳ ゴシック"}).exitCode, 0);
  // Six full-width characters of two bytes each and a one-byte blank make 13 bytes.
  EXPECT_EQ(Stored().Popup.FontName, "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e");
  EXPECT_EQ(Run({"get", "FontName"}).out, "ＭＳ ゴシック\n");
  // A wave dash typed on Linux is stored as the character code page 932 has.
  ASSERT_EQ(Run({"set", "AccessID", "a〜b"}).exitCode, 0);
  // The literal is split because b is a hexadecimal digit and would otherwise be read as part of
  // the escape before it.
  EXPECT_EQ(Stored().App.AccessID,
            "a\x81\x60"
            "b");
}

TEST_F(CliSettingsTest, NeverPrintsThePasswordAndReadsItFromStandardInput) {
  EXPECT_EQ(Run({"get", "AccessPassword"}).out, "(empty)\n");
  // The value - makes the program take the password from standard input. The line end is not
  // stored, but the blank inside is.
  const Result set = Run({"set", "AccessPassword", "-"}, "s3cret pass\n");
  ASSERT_EQ(set.exitCode, 0) << set.err;
  EXPECT_EQ(Stored().App.AccessPassword, "s3cret pass");
  // Stored has just read the password back, so the file does hold it, though not as plain text.
  EXPECT_EQ(Slurp(file_).find("s3cret"), std::string::npos);
  const Result get = Run({"get", "AccessPassword"});
  EXPECT_EQ(get.out, "(set)\n");
  const Result all = Run({"get"});
  EXPECT_NE(all.out.find("@AppData AccessPassword=(set)\n"), std::string::npos);
  EXPECT_NE(all.out.find("@Popup AlphaBlend=1\n"), std::string::npos);
  EXPECT_EQ(all.out.find("s3cret"), std::string::npos);
}

struct RefusedCase {
  std::vector<std::string> args;
  // Looked for anywhere in the error output, so the beginning of a longer message is enough.
  std::string_view message;
};

TEST_F(CliSettingsTest, RefusesUnknownKeysAndUnreadableValuesWithoutSaving) {
  // A decimal comma is refused rather than read up to the comma, and the row of nines, too large
  // for a 64-bit integer, meets the same limit as the smaller time-out.
  const RefusedCase cases[] = {
      {{"get", "Caption"}, "unknown setting 'Caption'; the settings are: ControlAddress,"},
      {{"set", "NoSuchKey", "1"}, "unknown setting 'NoSuchKey'"},
      {{"set", "COMPort", "three"}, "invalid value 'three' for COMPort: an integer"},
      {{"set", "MatchThreshold", "0,5"}, "invalid value '0,5' for MatchThreshold"},
      {{"set", "AccessID", "Grüße"}, "code page 932 cannot store"},
      {{"set", "COMPort"}, "set needs a KEY and a VALUE"},
      {{"get", "A", "B"}, "get takes at most one KEY"},
      // A deadline that far away would overflow.
      {{"learn", "0", "--timeout", "9223372036854"},
       "invalid time-out: '9223372036854' (at most 31536000)"},
      {{"find", "--timeout", "99999999999999999999999"},
       "invalid time-out: '99999999999999999999999' (at most 31536000)"},
      {{"find", "--timeout", "-1"}, "invalid time-out: '-1'"},
  };
  for (const RefusedCase& c : cases) {
    const Result result = Run(c.args);
    EXPECT_EQ(result.exitCode, 2) << c.message;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    // Checked inside the loop because the cases share one folder: a file made by one of them is
    // reported with that case's message.
    EXPECT_FALSE(fs::exists(file_)) << c.message;
  }
}

TEST_F(CliSettingsTest, AFileThatCannotBeWrittenIsReported) {
  file_ = (folder_ / "missing-folder" / "settings.ini").string();
  const Result result = Run({"set", "COMPort", "3"});
  EXPECT_EQ(result.exitCode, 2);
  // The lock file beside it is the first file the program makes there.
  EXPECT_NE(result.err.find("ファイル \"" + (folder_ / "missing-folder").string() +
                            "/.settings.ini.lock\" を作成できません。No such file"),
            std::string::npos)
      << result.err;
}

struct ForeignFileCase {
  // Becomes the end of the test's name, so it must be unique and made of letters and digits.
  const char* name;
  std::string bytes;
  const char* reason;  // empty: a settings file after all
};

class CliForeignFileTest : public CliSettingsTest,
                           public ::testing::WithParamInterface<ForeignFileCase> {};

// A file an editor saved in another encoding, or binary data, was read as an empty table, and
// the next save replaced it with the defaults. It is refused now and stays as it is.
TEST_P(CliForeignFileTest, IsNeverSavedOver) {
  std::ofstream(file_, std::ios::binary) << GetParam().bytes;
  const Result set = Run({"set", "COMPort", "3"});
  // Both commands run before anything is checked. A refused file is seen unchanged by both, while
  // for an accepted one list reads what set has just saved.
  const Result list = Run({"list"});
  if (*GetParam().reason == '\0') {
    EXPECT_EQ(set.exitCode, 0) << set.err;
    EXPECT_EQ(list.exitCode, 0) << list.err;
    EXPECT_EQ(Stored().App.COMPort, 3);
    return;
  }
  for (const Result& result : {set, list}) {
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("\"" + file_ + "\" is not a settings file: " + GetParam().reason +
                              "; it was left as it is"),
              std::string::npos)
        << result.err;
  }
  EXPECT_EQ(Slurp(file_), GetParam().bytes);
}

// Puts the byte-order mark first and a zero byte after each character, so [ becomes 5B 00. This
// holds for ASCII input only.
std::string Utf16Le(std::string_view ascii) {
  std::string bytes = "\xFF\xFE";
  for (const char c : ascii)
    bytes += std::string{c, '\0'};
  return bytes;
}

// Must stay above kForeignFiles, which is built from it: objects in one source file are
// initialized in the order of their definitions.
const std::string kSettings = "[@AppData]\r\nCOMPort=2\r\n[cmd]\r\nCaption=x\r\n";

// The UTF-32 mark begins with the two bytes of the UTF-16 one, so the longer mark has to be
// recognized first. Explicit lengths keep the NUL bytes, at which a plain literal would end.
const ForeignFileCase kForeignFiles[] = {
    {"Utf16", Utf16Le(kSettings), "it starts with a UTF-16 byte-order mark"},
    {"Utf16BigEndian", "\xFE\xFF" + kSettings, "it starts with a UTF-16 byte-order mark"},
    {"Utf32", std::string("\xFF\xFE\0\0[\0\0\0", 8), "it starts with a UTF-32 byte-order mark"},
    {"Binary",
     std::string("\x7F"
                 "ELF\x02\x01\x01\0\0\0[x]\r\n",
                 16),
     "it holds NUL bytes (binary data)"},
    {"NoSection", std::string(100'000, 'z') + "\nkey=value\n",
     "not one section of a settings file could be found in it"},
    {"Empty", "", ""},
    {"BlankLines", " \r\n\t\r\n", ""},
    {"SectionAfterOtherText", "notes of mine\r\n" + kSettings, ""},
};

INSTANTIATE_TEST_SUITE_P(Files, CliForeignFileTest, ::testing::ValuesIn(kForeignFiles),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// What is no regular file is refused at once: a pipe would block the program, a device never
// end, and no settings file is that large.
TEST_F(CliSettingsTest, APipeOrAHugeFileIsRefusedAtOnce) {
  ASSERT_EQ(mkfifo(file_.c_str(), 0600), 0);
  const Result pipe = Run({"get", "COMPort"});
  EXPECT_EQ(pipe.exitCode, 1);
  EXPECT_NE(pipe.err.find("not a regular file"), std::string::npos) << pipe.err;
  // The pipe has to go first: opening it for writing would wait for a reader that never comes.
  fs::remove(file_);
  std::ofstream(file_, std::ios::binary).close();
  // One byte over the limit: 256 * 1048576 + 1 = 268435457. Resizing sets the length without the
  // test writing that much data.
  fs::resize_file(file_, (std::uintmax_t{256} << 20) + 1);
  const Result huge = Run({"set", "COMPort", "3"});
  EXPECT_EQ(huge.exitCode, 1);
  EXPECT_NE(huge.err.find("larger than 256 MB"), std::string::npos) << huge.err;
  EXPECT_EQ(fs::file_size(file_), (std::uintmax_t{256} << 20) + 1);
}

TEST_F(CliSettingsTest, SavesThroughADanglingLinkIntoItsTarget) {
  // The relative target is resolved from the link's own folder, so it means real.ini in folder_,
  // which does not exist yet.
  fs::create_symlink("real.ini", file_);
  ASSERT_EQ(Run({"set", "COMPort", "3"}).exitCode, 0);
  // Renaming a new file onto the link's path would have replaced the link with a regular file.
  EXPECT_TRUE(fs::is_symlink(file_));
  EXPECT_TRUE(fs::is_regular_file(folder_ / "real.ini"));
  EXPECT_EQ(Stored().App.COMPort, 3);
}

TEST_F(CliSettingsTest, RootSavingAServicesFileLeavesItTheServices) {
  if (geteuid() != 0)
    GTEST_SKIP() << "only root may give a file to another user";
  constexpr uid_t kService = 65534;  // nobody
  std::ofstream(file_, std::ios::binary) << kSettings;
  ASSERT_EQ(chown(file_.c_str(), kService, kService), 0);
  ASSERT_EQ(Run({"set", "COMPort", "3"}).exitCode, 0);
  struct stat info {};
  ASSERT_EQ(stat(file_.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, kService);
  EXPECT_EQ(info.st_gid, kService);
  // The mask takes in the set-id and sticky bits too, so none of them may be set either.
  EXPECT_EQ(info.st_mode & 07777, 0600U);
}

TEST_F(CliSettingsTest, AFileThatCannotBeReadIsReportedAndLeftAlone) {
  fs::create_directory(file_);  // a folder where the file should be
  const Result result = Run({"set", "COMPort", "3"});
  // Any failure code will do here; the message is what ties it to the folder.
  EXPECT_NE(result.exitCode, 0);
  EXPECT_NE(result.err.find("Is a directory"), std::string::npos) << result.err;
  EXPECT_TRUE(fs::is_directory(file_));
}

}  // namespace
}  // namespace velmora
