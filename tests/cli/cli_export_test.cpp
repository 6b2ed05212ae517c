// velmora-remote-cli export: rows learned from recordings written as a remote's file in each
// format, to standard output or atomically into a file, and the rows without a timing to write
// named on standard error (and refused outright when named).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "command_table/hex_codec.h"
#include "ir_corpus/capture_writer.h"
#include "platform/locale/cp932_codec.h"
#include "remote_files/remote_file.h"
#include "support/ir_test_presses.h"
#include "support/run_process.h"
#include "support/temp_folder.h"

namespace velmora {
namespace {

using ::testing::HasSubstr;
using testing::NecPress;
using ::testing::Not;

// Reads in binary, so comparisons are byte for byte. A file that cannot be opened gives an empty
// string, which still differs from any earlier text that was not empty.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A block as the serial receiver gives it: no converted block's marks.
std::string SerialHex() {
  RemoteDataBlock block{};
  // The cast keeps the low eight bits, so the pattern wraps: bytes 0, 1 and 2 are 11, 48 and 85,
  // and byte 7 is 270 - 256 = 14.
  for (std::size_t i = 0; i < block.size(); ++i)
    block[i] = static_cast<std::uint8_t>(i * 37 + 11);
  return HexEncode(block);
}

// Every step runs the program as a process of its own, so the settings file is what carries a
// learned signal from one call to the next. Each test gets a fresh folder and file, and may change
// rows without touching another test.
class CliExportTest : public ::testing::Test {
 protected:
  // Rows 0 to 2 learned from recordings of two NEC buttons, row 3 from the serial receiver,
  // row 4 nothing.
  void SetUp() override {
    settings_ = Path("velmora-remote.ini");
    // A row's number is its section's position after [@AppData]: [power] is row 0 and [none] is
    // row 4. The temporary stream closes at the end of this statement, so the file is complete
    // before the first learn reads it.
    std::ofstream(settings_, std::ios::binary)
        << "[@AppData]\r\nResvThrough=100\r\n"
        << "[power]\r\nCategory=1\r\nCaption=Power\r\nCommand=cnt?bt=1\r\n"
        << "[mute]\r\nCategory=1\r\nCaption=" << Utf8ToCp932("消音 切替") << "\r\n"
        << "Command=cnt?bt=3\r\n"
        << "[again]\r\nCategory=1\r\nCaption=Power\r\nCommand=cnt?bt=4\r\n"
        << "[serial]\r\nCategory=1\r\nCaption=Serial\r\nCommand=cnt?bt=5\r\nRemoteData="
        << SerialHex() << "\r\n"
        << "[none]\r\nCategory=1\r\nCaption=None\r\nCommand=cnt?bt=6\r\n";
    // Rows 0 and 2 share both caption and code, so an export has to make their names distinct; row
    // 1 differs in both.
    const std::uint64_t codes[] = {0x00FF, 0x807F, 0x00FF};
    for (int row = 0; row < 3; ++row) {
      const std::string capture =
          Write("press" + std::to_string(row), corpus::WriteMode2Text(NecPress(codes[row], 4)));
      const testing::ProcessResult learned =
          Cli({"learn", std::to_string(row), "--capture", capture});
      // A failure here also keeps the test body from running, since GoogleTest skips it after a
      // fatal failure in SetUp.
      ASSERT_EQ(learned.exitCode, 0) << learned.err;
    }
  }

  std::string Path(const std::string& name) const { return (folder_.Path() / name).string(); }
  // The stream is a temporary that is flushed and closed before the path is returned, so a program
  // started with that path finds all the bytes.
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return Path(name);
  }
  testing::ProcessResult Cli(std::vector<std::string> args) const {
    args.insert(args.begin(), {VELMORA_REMOTE_CLI, "--settings", settings_});
    return testing::RunProcess(args);
  }

  // The row's remote data as `show` prints it.
  std::string RemoteDataOf(int row) const {
    // Takes the 480 hexadecimal digits (240 bytes) after the label, whose padding must match the
    // output of show exactly. Without the label the result is empty.
    const std::string shown = Cli({"show", std::to_string(row)}).out;
    const std::string key = "RemoteData:           ";
    const auto at = shown.find(key);
    return at == std::string::npos ? "" : shown.substr(at + key.size(), 480);
  }

  testing::TempFolder folder_;
  std::string settings_;
};

// What export wrote, imported again (by the readers, and by learn --import): the very signals
// the rows learned, under their captions.
TEST_F(CliExportTest, EachFormatImportsAgainAsTheLearnedSignals) {
  for (const char* format : {"lircd", "irfile", "pronto"}) {
    const std::string file = Path(std::string("remote.") + format);
    // With no rows named, the serial row is left out and the exit code is still 0. From the second
    // pass on, row 4 already holds the signal imported by the pass before.
    ASSERT_EQ(Cli({"export", "--format", format, "--output", file}).exitCode, 0) << format;
    const RemoteFileRead read = ReadRemoteFile(ReadFile(file));
    ASSERT_TRUE(read.Ok()) << format << ": " << read.Error->Text();
    // The null entry marks row 1, whose name depends on the format: irfile keeps the space in the
    // caption, while lircd and pronto have an underscore there. The second "Power" is found as
    // Power_2.
    const char* const names[] = {"Power", nullptr, "Power_2"};
    for (int row = 0; row < 3; ++row) {
      const ImportedButton* button =
          read.Remote.Find(names[row]                        ? std::string(names[row])
                           : std::string(format) == "irfile" ? "消音 切替"
                                                             : "消音_切替");
      ASSERT_NE(button, nullptr) << format << " row " << row;
      const ImportedSignal signal = ImportedBlock(*button);
      ASSERT_TRUE(signal.Block.has_value()) << signal.Reason;
      EXPECT_EQ(HexEncode(*signal.Block), RemoteDataOf(row)) << format << " row " << row;
    }
    // And by the command line, into the empty row.
    const testing::ProcessResult learned =
        Cli({"learn", "4", "--import", file, "--button", "Power_2"});
    ASSERT_EQ(learned.exitCode, 0) << learned.err;
    EXPECT_EQ(RemoteDataOf(4), RemoteDataOf(2)) << format;
  }
}

TEST_F(CliExportTest, WritesEveryLearnedRowAndNamesTheSerialOne) {
  const testing::ProcessResult lircd = Cli({"export"});
  ASSERT_EQ(lircd.exitCode, 0) << lircd.err;
  EXPECT_THAT(lircd.out, HasSubstr("  name            velmora-remote\n"));
  // The code is written in the order the bits are sent: address 0x40, its complement 0xBF, command
  // 0x00, its complement 0xFF.
  EXPECT_THAT(lircd.out, HasSubstr("    Power 0x40BF00FF\n"));
  EXPECT_THAT(lircd.out, HasSubstr("    消音_切替 0x40BF807F\n"));
  EXPECT_THAT(lircd.out, HasSubstr("    Power_2 0x40BF00FF\n"));
  EXPECT_THAT(lircd.out, Not(HasSubstr("Serial")));
  // The whole of standard error is compared, so this also checks that the empty row 4 is passed
  // over without a message.
  EXPECT_EQ(lircd.err,
            "velmora-remote-cli: row 3 (Serial) not exported: it was learned from the serial "
            "receiver, whose blocks hold no timing to write (learn it again from a kernel IR "
            "receiver or a recording)\n");

  const testing::ProcessResult irfile = Cli({"export", "--format", "irfile", "1", "--name", "tv"});
  ASSERT_EQ(irfile.exitCode, 0) << irfile.err;
  // NEC sends the lowest bit first, and irfile holds the plain values: row 1's 0x40BF807F has
  // address byte 0x40, reversed 0x02, and command byte 0x80, reversed 0x01.
  EXPECT_THAT(irfile.out, HasSubstr("# tv: buttons learned by Velmora Remote\n#\nname: 消音 切替\n"
                                    "type: parsed\nprotocol: NEC\naddress: 02 00 00 00\n"
                                    "command: 01 00 00 00\n"));
  EXPECT_EQ(irfile.err, "");
}

TEST_F(CliExportTest, IntoAFileWholeOrNotAtAll) {
  const std::string file = Path("remote.pronto");
  const testing::ProcessResult written =
      Cli({"export", "--format=pronto", "0-2", "--output", file});
  ASSERT_EQ(written.exitCode, 0) << written.err;
  EXPECT_EQ(written.out, "Wrote 3 buttons to " + file + " (pronto)\n");
  // The file as first written is the reference for the refusals below, each of which must leave it
  // byte for byte the same.
  const std::string text = ReadFile(file);
  // The third word, 0x0022, counts 34 pulse pairs: the NEC leader, 32 data bits and the closing
  // pulse.
  EXPECT_THAT(text, HasSubstr("Power: 0000 006D 0022 0000 0156 00AB"));
  EXPECT_THAT(text, HasSubstr("\nPower_2: 0000 006D"));

  struct Refusal {
    std::vector<std::string> Args;
    const char* Says;
  };
  // Row 0 alone could be written, but naming row 3 beside it refuses the whole export, unlike an
  // export that names no rows. Most cases use the default lircd format, so a write that got
  // through would not match the pronto text.
  const Refusal refusals[] = {
      {{"export", "0", "3", "--output", file},
       "row 3 (Serial) not exported: it was learned from the serial receiver"},
      {{"export", "4", "--output", file}, "row 4 (None) not exported: it holds no learned signal"},
      {{"export", "9", "--output", file}, "no row 9 (the table has 5 rows)"},
      {{"export", "2-1", "--output", file}, "invalid rows: '2-1'"},
      {{"export", "--format", "csv", "--output", file}, "unknown format 'csv'"},
      {{"export", "--output", Path("missing/remote.conf")}, "missing/remote.conf"},
  };
  for (const Refusal& refusal : refusals) {
    const testing::ProcessResult refused = Cli(refusal.Args);
    EXPECT_EQ(refused.exitCode, 2) << refusal.Says;
    EXPECT_THAT(refused.err, HasSubstr(refusal.Says));
    EXPECT_EQ(refused.out, "") << refusal.Says;
    EXPECT_EQ(ReadFile(file), text) << refusal.Says;
  }
  // A missing parent folder is an error and must not be created on the way.
  EXPECT_FALSE(std::filesystem::exists(Path("missing")));
}

}  // namespace
}  // namespace velmora
