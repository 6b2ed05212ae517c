#include "platform/process/autostart_entry.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/files/settings_store.h"
#include "platform/locale/cp932_codec.h"
#include "support/run_process.h"
#include "support/temp_folder.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

class AutostartEntryTest : public ::testing::Test {
 public:
  std::string PathOf(const std::string& name) const { return folder_.PathOf(name); }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // What desktop-file-validate says of the entry; empty when it is content or not installed.
  static std::string Complaints(const std::string& path) {
    if (access("/usr/bin/desktop-file-validate", X_OK) != 0)
      return {};
    const auto result = testing::RunProgram({"/usr/bin/desktop-file-validate", path});
    return result.exitCode == 0 ? std::string() : result.output + "(failed)";
  }

  testing::TempFolder folder_{"velmora-autostart"};
};

TEST_F(AutostartEntryTest, IsWrittenIntoTheAutostartFolderAndRemoved) {
  const AutostartEntry entry("velmora-remote", "", PathOf("config"));
  EXPECT_EQ(entry.Path(), PathOf("config/autostart/velmora-remote.desktop"));
  EXPECT_FALSE(entry.Exists());

  entry.Create();
  ASSERT_TRUE(entry.Exists());
  const std::string text = Read(entry.Path());
  EXPECT_EQ(text, entry.Text());
  EXPECT_NE(text.find("\nExec=velmora-remote -min\n"), std::string::npos) << text;
  EXPECT_EQ(Complaints(entry.Path()), "");
  // Written again over itself, the choice stays.
  entry.Create();
  EXPECT_TRUE(entry.Exists());

  entry.Remove();
  EXPECT_FALSE(entry.Exists());
  EXPECT_NO_THROW(entry.Remove());
}

TEST_F(AutostartEntryTest, AFolderThatCannotBeMadeIsReportedAndNothingChanges) {
  std::ofstream(PathOf("config")) << "a file where the folder would be";
  const AutostartEntry entry("velmora-remote", "", PathOf("config"));
  EXPECT_THROW(entry.Create(), SettingsWriteError);
  EXPECT_FALSE(entry.Exists());
}

struct ExecCase {
  const char* name;
  const char* program;
  const char* settings;
  const char* exec;  // the Exec line's value
};

// Quoting and escaping as the desktop entry rules have them: an argument with a reserved
// character in double quotes with " ` $ \ escaped, then every backslash escaped once more as
// the file's string rules want, and "%" doubled.
const ExecCase kExecCases[] = {
    {"Plain", "velmora-remote", "", "velmora-remote -min"},
    {"SettingsPassedOn", "velmora-remote", "/home/u/tv.ini",
     "velmora-remote --settings /home/u/tv.ini -min"},
    {"BlanksQuoted", "/opt/my tv/velmora-remote", "/home/u/my settings.ini",
     "\"/opt/my tv/velmora-remote\" --settings \"/home/u/my settings.ini\" -min"},
    {"SpecialCharactersEscaped", "velmora-remote", "/s/a$b\"c\\d`e%f.ini",
     "velmora-remote --settings \"/s/a\\\\$b\\\\\"c\\\\\\\\d\\\\`e%%f.ini\" -min"},
    {"Utf8NamesAsTheyAre", "velmora-remote", "/home/u/テレビ.ini",
     "velmora-remote --settings /home/u/テレビ.ini -min"},
};

class AutostartExecTest : public AutostartEntryTest,
                          public ::testing::WithParamInterface<ExecCase> {};

TEST_P(AutostartExecTest, StartsTheProgramInTheTray) {
  const ExecCase& c = GetParam();
  const AutostartEntry entry(c.program, c.settings, PathOf("config"));
  entry.Create();
  EXPECT_NE(Read(entry.Path()).find(std::string("\nExec=") + c.exec + "\n"), std::string::npos)
      << Read(entry.Path());
  EXPECT_EQ(Complaints(entry.Path()), "");
}

INSTANTIATE_TEST_SUITE_P(Lines, AutostartExecTest, ::testing::ValuesIn(kExecCases),
                         [](const auto& param) { return std::string(param.param.name); });

struct UnwritableCase {
  const char* name;
  std::string program;
  std::string settings;
  const char* shown;  // how the message names the path
};

// Names the desktop's parser would refuse along with the whole Exec value, so that nothing
// would start at login and nobody would be told.
const UnwritableCase kUnwritableCases[] = {
    {"Latin1SettingsFile", "velmora-remote", "/home/u/t\xE9l\xE9.ini", "/home/u/t\\xE9l\\xE9.ini"},
    {"CutOffSequence", "velmora-remote", "/home/u/\xE3\x83.ini", "/home/u/\\xE3\\x83.ini"},
    {"OverlongSlash", "velmora-remote", "/home/u/\xC0\xAF.ini", "/home/u/\\xC0\\xAF.ini"},
    {"Surrogate", "velmora-remote", "/home/u/\xED\xA0\x80.ini", "/home/u/\\xED\\xA0\\x80.ini"},
    {"ControlCharacter", "velmora-remote",
     std::string("/home/u/a\x01"
                 "b.ini"),
     "/home/u/a\\x01b.ini"},
    {"ProgramNotUtf8", "/opt/\xFF/velmora-remote", "", "/opt/\\xFF/velmora-remote"},
};

void PrintTo(const UnwritableCase& c, std::ostream* out) {
  *out << c.name;
}

class AutostartUnwritableTest : public AutostartEntryTest,
                                public ::testing::WithParamInterface<UnwritableCase> {};

TEST_P(AutostartUnwritableTest, IsRefusedWithAMessageAndNothingIsWritten) {
  const UnwritableCase& c = GetParam();
  const AutostartEntry entry(c.program, c.settings, PathOf("config"));
  try {
    entry.Create();
    FAIL() << "an entry was written: " << Read(entry.Path());
  } catch (const SettingsWriteError& error) {
    const std::string message = Cp932ToUtf8(error.what());
    EXPECT_NE(message.find(entry.Path()), std::string::npos) << message;
    EXPECT_NE(message.find(std::string("\"") + c.shown + "\" の名前にUTF-8でない文字か制御文字"),
              std::string::npos)
        << message;
  }
  EXPECT_FALSE(entry.Exists());
}

INSTANTIATE_TEST_SUITE_P(Names, AutostartUnwritableTest, ::testing::ValuesIn(kUnwritableCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(AutostartEntryTest, ARelativeSettingsFileIsMadeAbsolute) {
  // The login session starts the entry in the home folder, not in this one.
  const AutostartEntry entry("velmora-remote", "conf/../tv.ini", PathOf("config"));
  const std::string expected = (fs::current_path() / "tv.ini").string();
  EXPECT_NE(entry.Text().find("--settings " + expected + " -min"), std::string::npos)
      << entry.Text();
}

TEST_F(AutostartEntryTest, NamesTheProgramBareOnlyWhenThePathFindsThisSameOne) {
  fs::create_directories(PathOf("bin"));
  fs::create_directories(PathOf("links"));
  fs::create_directories(PathOf("other"));
  const std::string program = PathOf("bin/velmora-remote");
  std::ofstream(program) << "#!/bin/sh\n";
  std::ofstream(PathOf("other/velmora-remote")) << "#!/bin/sh\n";
  fs::create_symlink(program, PathOf("links/velmora-remote"));

  EXPECT_EQ(AutostartProgram(program, "/nowhere:" + PathOf("bin")), "velmora-remote");
  EXPECT_EQ(AutostartProgram(program, PathOf("links")), "velmora-remote");
  // Another program of the same name comes first, or none is on the path: the full path.
  EXPECT_EQ(AutostartProgram(program, PathOf("other")), program);
  EXPECT_EQ(AutostartProgram(program, ""), program);
  // A relative folder would be looked up elsewhere at login.
  const fs::path before = fs::current_path();
  fs::current_path(folder_.Path());
  EXPECT_EQ(AutostartProgram(program, "bin"), program);
  fs::current_path(before);
}

}  // namespace
}  // namespace velmora
