// Real remotes' captures (tests/data/real-captures): every button learned from its capture into
// one table, its later presses matched as reception matches them, against limits that guard
// today's figures; and the grouping of buttons that send one signal, which those figures rest on.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "ir_corpus/real_capture_evaluation.h"
#include "ir_corpus/real_capture_set.h"
#include "ir_corpus/receiver_model.h"
#include "remote_files/parsed_signal_encoder.h"
#include "support/temp_folder.h"

namespace velmora::corpus {
namespace {

// The limits of the subset's figures. Today's are a regression guard: the conversion may only
// do better. The goal is what the conversion must reach; once it does, set kLimits to kGoal.
struct Limits {
  double MinOwnShare;             // of later presses of learnable buttons
  std::size_t MaxWrongRows;       // presses that ran another button's row
  double MinLearnedShare;         // of buttons
  std::size_t MaxIdenticalPairs;  // pairs of different signals with byte-identical blocks
};
constexpr Limits kToday = {0.965, 0, 0.916, 0};
constexpr Limits kGoal = {0.995, 0, 0.99, 0};
constexpr Limits kLimits = kToday;

const RealCaptureSet& Subset() {
  static const RealCaptureSet set = LoadRealCaptures(VELMORA_REAL_CAPTURES_DIR);
  return set;
}

TEST(RealCaptures, TheSubsetMeetsItsLimits) {
  ASSERT_EQ(Subset().Files, 11U);
  ASSERT_TRUE(Subset().Skipped.empty()) << Subset().Skipped.front();
  RealOptions options;
  options.Seeds = 3;
  options.WrongRowsShown = 10;
  const RealEvaluation result = EvaluateRealCaptures(Subset(), options);
  std::printf("%s", FormatRealEvaluation(result).c_str());
  for (const std::string& press : result.WrongRowPresses)
    std::printf("  %s\n", press.c_str());
  std::printf(
      "  limits: own >= %.3f (goal %.3f), wrong rows <= %zu (goal %zu), learnable >= %.3f "
      "(goal %.3f), identical pairs <= %zu (goal %zu)\n",
      kLimits.MinOwnShare, kGoal.MinOwnShare, kLimits.MaxWrongRows, kGoal.MaxWrongRows,
      kLimits.MinLearnedShare, kGoal.MinLearnedShare, kLimits.MaxIdenticalPairs,
      kGoal.MaxIdenticalPairs);

  EXPECT_EQ(result.All.Buttons, 360U);
  EXPECT_GE(result.All.OwnShare(), kLimits.MinOwnShare);
  EXPECT_LE(result.All.WrongRows(), kLimits.MaxWrongRows);
  EXPECT_GE(result.All.LearnedShare(), kLimits.MinLearnedShare);
  EXPECT_LE(result.IdenticalPairs, kLimits.MaxIdenticalPairs);
}

using Train = std::vector<std::uint32_t>;

TEST(RealCaptures, FindsWhereAMessageRepeatsItself) {
  const Train sony = {2400, 600, 1200, 600, 600};
  const Train necFrame = {9000, 4500, 560, 1690, 560};
  const Train repeatCode = {9000, 2250, 560};
  const auto joined = [](std::initializer_list<Train> parts, std::uint32_t gap) {
    Train out;
    for (const Train& part : parts) {
      if (!out.empty())
        out.push_back(gap);
      out.insert(out.end(), part.begin(), part.end());
    }
    return out;
  };
  struct Case {
    const char* Name;
    Train Captured;
    std::size_t Start;
    std::size_t MessageLength;
  };
  Train scattered = joined({sony, sony}, 20000);
  scattered[6] = 2400 + 2400 / 4;  // a quarter longer: still the same
  Train differing = joined({sony, sony}, 20000);
  differing[10] = 1200;  // a 0 read as a 1
  Train cut = joined({sony, sony}, 20000);
  cut.resize(cut.size() - 2);
  Train trailing = joined({necFrame, sony}, 40000);
  trailing.push_back(40000);
  const Train jvcFrame = {8400, 4200, 525, 1575, 525, 525, 525};
  const Train headless(jvcFrame.begin() + 2, jvcFrame.end());
  const Case cases[] = {
      {"sent three times", joined({sony, sony, sony}, 20000), 6, 5},
      {"scattered within a quarter", scattered, 6, 5},
      {"one bit differs", differing, 0, 11},
      {"the copy cut short, its tail left out", cut, 0, 5},
      {"a pause too short to part frames", joined({sony, sony}, 4000), 0, 11},
      {"repeat codes after the frame", joined({necFrame, repeatCode, repeatCode}, 40000), 0, 5},
      {"two frames of one message, sent twice", joined({necFrame, sony, necFrame, sony}, 30000), 12,
       11},
      {"the pause after the last frame captured too", trailing, 0, 11},
      {"sent again without its leader", joined({jvcFrame, headless, headless}, 22000), 0, 7},
      {"the long spaces of bits are no pauses", joined({{300, 7400, 300, 4900, 300}, sony}, 60000),
       0, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(RepetitionStart(c.Captured), c.Start);
    EXPECT_EQ(MessageOf(c.Captured).size(), c.MessageLength);
  }
}

TEST(RealCaptures, ButtonsOfOneSignalShareAGroup) {
  const testing::TempFolder folder("velmora-real-captures");
  const std::filesystem::path dir = folder.Path();
  std::filesystem::create_directories(dir / "TVs");
  const auto parsed = [](const char* name, const char* protocol, const char* address,
                         const char* command) {
    return std::string("#\nname: ") + name + "\ntype: parsed\nprotocol: " + protocol +
           "\naddress: " + address + "\ncommand: " + command + "\n";
  };
  {
    std::ofstream tv(dir / "TVs" / "a.ir");
    tv << "Filetype: IR signals file\nVersion: 1\n"
       << parsed("Power", "NEC", "04 00 00 00", "08 00 00 00")
       << parsed("Power too", "NECext", "04 FB 00 00", "08 F7 00 00")
       << parsed("Mute", "NEC", "04 00 00 00", "09 00 00 00")
       // The same Power as a receiver captured it: every length off by tens of µs.
       << "#\nname: Power raw\ntype: raw\nfrequency: 38000\nduty_cycle: 0.33\ndata: 9080 4420";
    for (const char bit : std::string("00100000110111110001000011101111"))
      tv << (bit == '1' ? " 600 1650" : " 600 520");
    tv << " 600\n";
  }
  const RealCaptureSet set = LoadRealCaptures(dir.string());

  ASSERT_EQ(set.Buttons.size(), 4U);
  EXPECT_EQ(set.Buttons[0].Category, "TVs and displays");
  EXPECT_EQ(set.Buttons[0].Group, set.Buttons[1].Group);
  EXPECT_EQ(set.Buttons[0].Group, set.Buttons[3].Group);
  EXPECT_NE(set.Buttons[0].Group, set.Buttons[2].Group);

  // Presses of the aliases run the row learned first, which is theirs.
  RealOptions options;
  options.Seeds = 2;
  const RealEvaluation result = EvaluateRealCaptures(set, options);
  EXPECT_EQ(result.Rows, 4U);
  EXPECT_EQ(result.All.Presses(), 8U);
  EXPECT_EQ(result.All.Own, 8U);
  EXPECT_EQ(result.All.WrongRows(), 0U);
  EXPECT_EQ(result.IdenticalPairs, 0U);
}

// A raw capture holds its toggle bit at one state or the other: two captures of one RC-5 code
// are one button's whichever state each caught, while the next command is another's.
TEST(RealCaptures, CapturesOfOneCodeAtEitherToggleShareAGroup) {
  const testing::TempFolder folder("velmora-real-captures");
  const std::filesystem::path dir = folder.Path();
  std::filesystem::create_directories(dir / "TVs");
  const auto raw = [](const char* name, std::uint32_t command, int toggle) {
    const auto code = EncodeProtocolCode("RC5", 0, command);
    PressGenerator sender(ReceiverModel{}, 0);
    std::vector<std::uint32_t> gaps;
    const auto frames = sender.SentFrames(code->Remote, code->Code, toggle, 0, gaps);
    std::string entry =
        std::string("#\nname: ") + name + "\ntype: raw\nfrequency: 36000\nduty_cycle: 0.33\ndata:";
    for (const std::uint32_t d : frames.front())
      entry += " " + std::to_string(d);
    return entry + "\n";
  };
  {
    std::ofstream tv(dir / "TVs" / "a.ir");
    tv << "Filetype: IR signals file\nVersion: 1\n"
       << raw("Power", 12, 0) << raw("Power again", 12, 1) << raw("Mute", 13, 1);
  }
  const RealCaptureSet set = LoadRealCaptures(dir.string());

  ASSERT_EQ(set.Buttons.size(), 3U);
  EXPECT_NE(set.Buttons[0].Train, set.Buttons[1].Train);
  EXPECT_EQ(set.Buttons[0].Group, set.Buttons[1].Group);
  EXPECT_NE(set.Buttons[0].Group, set.Buttons[2].Group);
}

}  // namespace
}  // namespace velmora::corpus
