// Learned signals written out: each format's text as its users' tools expect it, every block
// given back whole by a reader of the format, and the blocks that hold no timing refused by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "infrared/capture_conversion.h"
#include "infrared/converted_block.h"
#include "infrared/test_remotes.h"
#include "ir_corpus/capture_writer.h"
#include "ir_corpus/real_capture_set.h"
#include "ir_corpus/receiver_model.h"
#include "remote_files/remote_export.h"
#include "remote_files/remote_file.h"

namespace velmora {
namespace {

using Durations = std::vector<std::uint32_t>;

// The block a receiver gives for one press of `train` (pulse first, the pauses between its
// frames included), received as sent.
std::optional<RemoteDataBlock> BlockOf(const Durations& train) {
  std::vector<PulseSample> samples{{PulseKind::kSpace, 500'000}};
  for (std::size_t i = 0; i < train.size(); ++i)
    samples.push_back({i % 2 == 0 ? PulseKind::kPulse : PulseKind::kSpace, train[i]});
  samples.push_back({PulseKind::kTimeout, 125'000});
  const CaptureConversion converted = ConvertCapture(corpus::WriteMode2Text(samples));
  if (converted.Blocks.empty())
    return std::nullopt;
  return converted.Blocks.front();
}

// Rows learned from presses of the small remotes of every protocol the conversion knows, each
// through a receiver that moves their edges: name, block.
const std::vector<ExportedButton>& LearnedRows() {
  static const std::vector<ExportedButton> rows = [] {
    std::vector<ExportedButton> out;
    corpus::PressGenerator receiver(corpus::ReceiverModel{}, 5);
    for (const char* name : {"nec", "rc5", "rc6", "sony", "aeha", "recs80", "levels", "closeleader",
                             "pulsewidth", "unknown"}) {
      const LircRemote& remote = testing::TestRemote(name);
      for (std::size_t code = 0; code < remote.Codes.size(); ++code) {
        const auto samples = receiver.Press(remote, remote.Codes[code].Code, 0);
        const CaptureConversion converted = ConvertCapture(corpus::WriteMode2Text(samples));
        EXPECT_EQ(converted.Blocks.size(), 1U) << name << " " << code;
        if (!converted.Blocks.empty())
          out.push_back({std::string(name) + " " + remote.Codes[code].Name, converted.Blocks[0]});
      }
    }
    return out;
  }();
  return rows;
}

// Rows learned from the real captures' buttons, one of each signal that holds its whole press:
// those whose sending is received as the same block again, and the few whose is not (no file
// of their signal can give their block back either).
struct RealSet {
  std::vector<ExportedButton> Rows;
  std::vector<ExportedButton> SentOtherwise;
};

const RealSet& RealSignals() {
  static const RealSet real = [] {
    RealSet out;
    const corpus::RealCaptureSet set = corpus::LoadRealCaptures(VELMORA_REAL_CAPTURES_DIR);
    std::vector<std::size_t> groups;
    std::size_t refused = 0;
    for (const corpus::RealButton& button : set.Buttons) {
      if (std::find(groups.begin(), groups.end(), button.Group) != groups.end())
        continue;
      groups.push_back(button.Group);
      const auto block = BlockOf(button.Train);
      if (!block)
        continue;
      const ExportedButton row{button.File + " " + button.Name, *block};
      if (!ExportRefusalOf(*block).empty())
        ++refused;
      else if (BlockOf(SignalForSending(*block)->Durations) != block)
        out.SentOtherwise.push_back(row);
      else
        out.Rows.push_back(row);
    }
    std::printf(
        "real signals: %zu written, %zu refused (more than the block holds), %zu sent "
        "as another block\n",
        out.Rows.size(), refused, out.SentOtherwise.size());
    return out;
  }();
  return real;
}

const std::vector<ExportedButton>& RealRows() {
  return RealSignals().Rows;
}

RemoteDataBlock SerialBlock() {
  RemoteDataBlock block{};
  for (std::size_t i = 0; i < block.size(); ++i)
    block[i] = static_cast<std::uint8_t>(i * 37 + 11);
  return block;
}

// A block of a press whose message went on after its frame: the block holds the first alone.
RemoteDataBlock BlockWithLaterFrames() {
  FrameContent content;
  content.Decoded = DecodedFrame{};
  content.Decoded->Protocol = IrProtocol::kNec;
  content.Decoded->Bits.assign(32, 1);
  content.LaterFrames = {{1, 2, 3}};
  return MakeConvertedBlock(content);
}

// The blocks the file's reader gives back, by name: each button's signal as the file gives it
// (a protocol's definition, or its durations) through the conversion of a press.
std::map<std::string, RemoteDataBlock> ReadBack(const std::string& text) {
  std::map<std::string, RemoteDataBlock> out;
  const RemoteFileRead read = ReadRemoteFile(text);
  EXPECT_TRUE(read.Ok()) << (read.Error ? read.Error->Text() : "") << "\n" << text;
  for (const ImportedButton& button : read.Remote.Buttons) {
    const ImportedSignal signal = ImportedBlock(button);
    EXPECT_TRUE(signal.Block.has_value()) << button.Name << ": " << signal.Reason;
    if (signal.Block)
      out[button.Name] = *signal.Block;
  }
  return out;
}

void ExpectSameBlocks(const ExportResult& result, const std::vector<ExportedButton>& rows,
                      const std::map<std::string, RemoteDataBlock>& read,
                      std::size_t expectedRead) {
  ASSERT_EQ(result.Written.size(), rows.size());
  EXPECT_EQ(read.size(), expectedRead);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto found = read.find(result.Written[i]);
    if (found == read.end())
      continue;
    EXPECT_EQ(found->second, rows[i].Block) << rows[i].Name;
  }
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

TEST(ExportText, EachFormatAsItsToolsWriteIt) {
  // NEC address 0x02 command 0x00: bits 0x40BF00FF as sent.
  const std::vector<ExportedButton> rows(LearnedRows().begin(), LearnedRows().begin() + 1);
  struct Case {
    ExportFormat Format;
    std::vector<std::string> Lines;
  };
  const Case cases[] = {
      {ExportFormat::kLircdConf,
       {"begin remote\n  name            velmora\n", "  bits            32\n",
        "  flags           SPACE_ENC|CONST_LENGTH\n", "  header          9000 4500\n",
        "  frequency       38000\n", "  begin codes\n    nec_A 0x40BF00FF\n  end codes\n",
        "end remote\n"}},
      {ExportFormat::kIrSignals,
       {"Filetype: IR signals file\nVersion: 1\n",
        "name: nec A\ntype: parsed\nprotocol: NEC\naddress: 02 00 00 00\ncommand: 00 00 00 00\n"}},
      {ExportFormat::kPronto, {"nec_A: 0000 006D 0022 0000 0156 00AB 0015 0015 0015 0040"}},
  };
  for (const Case& c : cases) {
    const ExportResult result = WriteRemoteFile(c.Format, "velmora", rows);
    for (const std::string& line : c.Lines)
      EXPECT_NE(result.Text.find(line), std::string::npos)
          << ExportFormatName(c.Format) << ": " << line << "\n"
          << result.Text;
  }
}

TEST(ExportText, RawWhereNoProtocolOfTheFormatReadsTheFrame) {
  const ExportResult lircd = WriteRemoteFile(ExportFormat::kLircdConf, "tv", LearnedRows());
  // One remote for each timing: NEC, RC-5, RC-6 (its 37 bits), Sony, AEHA (its 48 bits), and
  // raw codes for the formats lircd has no encoding for.
  EXPECT_EQ(Count(lircd.Text, "begin remote"), 6U) << lircd.Text;
  for (const char* name : {"tv_NEC\n", "tv_RC5\n", "tv_RC6_37\n", "tv_SIRC12\n", "tv_raw\n"})
    EXPECT_NE(lircd.Text.find(name), std::string::npos) << name;
  EXPECT_EQ(Count(lircd.Text, "    name "), 15U) << lircd.Text;

  const ExportResult irfile = WriteRemoteFile(ExportFormat::kIrSignals, "tv", LearnedRows());
  EXPECT_EQ(Count(irfile.Text, "protocol: NEC\n"), 3U);
  EXPECT_EQ(Count(irfile.Text, "protocol: RC5\n"), 3U);
  EXPECT_EQ(Count(irfile.Text, "protocol: SIRC\n"), 3U);
  // RC-6 of mode 6 and AEHA of another vendor than Panasonic's have no entry of their own.
  EXPECT_EQ(Count(irfile.Text, "type: raw\n"), 21U);
}

TEST(ExportNames, ValidForTheFormatAndUnique) {
  const RemoteDataBlock block = LearnedRows()[0].Block;
  const std::vector<ExportedButton> rows = {
      {"電源", block}, {"Vol up", block}, {"vol  UP", block}, {"", block},
      {"end", block},  {"#1: a", block},  {"a\tb\nc", block}, {"電源", block},
  };
  struct Case {
    ExportFormat Format;
    std::vector<std::string> Names;
  };
  const Case cases[] = {
      {ExportFormat::kLircdConf,
       {"電源", "Vol_up", "vol_UP_2", "button", "end_", "_1:_a", "a_b_c", "電源_2"}},
      {ExportFormat::kIrSignals,
       {"電源", "Vol up", "vol  UP", "button", "end", "#1: a", "a b c", "電源_2"}},
      {ExportFormat::kPronto,
       {"電源", "Vol_up", "vol_UP_2", "button", "end", "_1__a", "a_b_c", "電源_2"}},
  };
  for (const Case& c : cases) {
    const ExportResult result = WriteRemoteFile(c.Format, "tv", rows);
    EXPECT_EQ(result.Written, c.Names) << ExportFormatName(c.Format);
    // The file's reader takes every name whole.
    std::vector<std::string> read;
    for (const ImportedButton& button : ReadRemoteFile(result.Text).Remote.Buttons)
      read.push_back(button.Name);
    EXPECT_EQ(read, c.Names) << ExportFormatName(c.Format);
    EXPECT_TRUE(result.Differing.empty());
  }
}

TEST(ExportRefusal, BlocksWithoutTheirWholeTimingAreNamed) {
  const std::vector<ExportedButton> rows = {
      {"serial", SerialBlock()},
      {"learned", LearnedRows()[0].Block},
      {"empty", RemoteDataBlock{}},
      {"two frames", BlockWithLaterFrames()},
  };
  for (ExportFormat format :
       {ExportFormat::kLircdConf, ExportFormat::kIrSignals, ExportFormat::kPronto}) {
    const ExportResult result = WriteRemoteFile(format, "tv", rows);
    EXPECT_EQ(result.Written, std::vector<std::string>{"learned"});
    ASSERT_EQ(result.Refused.size(), 3U);
    EXPECT_EQ(result.Refused[0].Name, "serial");
    EXPECT_NE(result.Refused[0].Reason.find("serial receiver"), std::string::npos);
    EXPECT_EQ(result.Refused[1].Name, "empty");
    EXPECT_NE(result.Refused[1].Reason.find("no learned signal"), std::string::npos);
    EXPECT_EQ(result.Refused[2].Name, "two frames");
    EXPECT_NE(result.Refused[2].Reason.find("later frames"), std::string::npos);
    EXPECT_EQ(Count(result.Text, "serial") + Count(result.Text, "empty"), 0U);
  }
}

class ExportRoundTrip : public ::testing::TestWithParam<ExportFormat> {};

// Rows learned from the small remotes and from real captures, written and imported again: the
// very blocks that were learned, whether the file holds a protocol's code or the durations.
TEST_P(ExportRoundTrip, ImportGivesTheLearnedBlocks) {
  for (const auto* rows : {&LearnedRows(), &RealRows()}) {
    const ExportResult result = WriteRemoteFile(GetParam(), "tv", *rows);
    EXPECT_TRUE(result.Refused.empty());
    EXPECT_TRUE(result.Differing.empty()) << result.Differing.front();
    ExpectSameBlocks(result, *rows, ReadBack(result.Text), rows->size());
  }
}

// A block whose own signal is received as another block: written, as it is what sending sends,
// and named, as importing the file gives another block.
TEST_P(ExportRoundTrip, NamesTheButtonsThatImportAsAnotherBlock) {
  const std::vector<ExportedButton>& rows = RealSignals().SentOtherwise;
  if (rows.empty())
    GTEST_SKIP() << "every real signal's sending is received as its block again";
  const ExportResult result = WriteRemoteFile(GetParam(), "tv", rows);
  EXPECT_EQ(result.Written.size(), rows.size());
  EXPECT_EQ(result.Differing, result.Written);
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, ExportRoundTrip,
                         ::testing::Values(ExportFormat::kLircdConf, ExportFormat::kIrSignals,
                                           ExportFormat::kPronto),
                         [](const auto& testInfo) {
                           return std::string(ExportFormatName(testInfo.param));
                         });

}  // namespace
}  // namespace velmora
