// What the program says right after learning: the samples' agreement, and the commands the
// new signal is confused with, each way round and across tuners.
#include "session/learning_check.h"

#include <gtest/gtest.h>

#include "command_table/command_category.h"
#include "support/fakes/test_signals.h"

namespace velmora {
namespace {

using testing::Signal;

// Builds a record whose category and tuner command can differ while the signal stays the same,
// which is what decides between a shared button and a shadowed one.
CommandPtr Command(const std::string& caption, const RemoteDataBlock& data,
                   std::uint8_t category = ccChannelSelect, const std::string& tuner = "") {
  auto record = testing::Record(caption, data);
  record->Category = category;
  record->BeforeCommand = tuner;
  return record;
}

TEST(LearningCheckTest, NamesEachConflictFromTheLearnedRowsSide) {
  CommandTable table;
  table.Append(Command("1ch", Signal(1), ccChannelSelect, "cnt?d=1"));
  table.Append(Command("1ch", Signal(1), ccChannelSelect, "cnt?d=2"));
  table.Append(Command("Mute", Signal(1), ccExtendedControl));
  const AppSettings settings;
  // A single sample has nothing to be compared with, so Pairs is 0 and no line about varying
  // signals is expected.
  const RemoteDataBlock samples[] = {Signal(1)};

  // Row 1 is the learned one. Row 0 differs from it only in its tuner command, so the two share a
  // button; row 2 comes later in another category, so row 1 shadows it.
  const LearningCheck check = CheckLearnedSignal(table, 1, samples, settings);
  EXPECT_EQ(check.Samples.Pairs, 0U);
  const std::vector<std::string> expected{
      "Learning check: row 1 (1ch) shares its button with row 0 (1ch) of another tuner (bit "
      "ratio 100.00%, angle 90.00 Deg): the command of the current tuner runs.",
      "Learning check: row 1 (1ch) shadows row 2 (Mute) (bit ratio 100.00%, angle 90.00 Deg): "
      "the button of row 2 runs row 1."};
  EXPECT_EQ(LearningCheckLines(check, 1, settings), expected);

  // Seen from the last row, both earlier rows hold the signal. The conflicts come in row order, so
  // the first line is about row 0.
  const LearningCheck last = CheckLearnedSignal(table, 2, samples, settings);
  ASSERT_EQ(last.Conflicts.size(), 2U);
  EXPECT_EQ(LearningCheckLines(last, 2, settings)[0],
            "Learning check: row 2 (Mute) is shadowed by row 0 (1ch) (bit ratio 100.00%, angle "
            "90.00 Deg): its button runs row 0.");
}

TEST(LearningCheckTest, WarnsOfSamplesThatVaryUnderTheSettingsInForce) {
  CommandTable table;
  table.Append(Command("Power", Signal(4)));
  AppSettings settings;
  settings.SafeMatch = false;
  // Two samples make one pair. Its bit ratio of 97.14% lies below the threshold of 99.40%, hence 1
  // of 1 pairs. With one row in the table there is no conflict line beside the warning.
  const RemoteDataBlock samples[] = {testing::Varied(Signal(4), 20), Signal(4)};
  const auto lines =
      LearningCheckLines(CheckLearnedSignal(table, 0, samples, settings), 0, settings);
  ASSERT_EQ(lines.size(), 1U);
  EXPECT_EQ(lines[0],
            "Learning check: the 2 signals vary: 1 of 1 pairs would not match each other (lowest "
            "bit ratio 97.14%, lowest angle 83.86 Deg; MatchThreshold 99.40%, safe match off). "
            "The button sends varying codes (a toggle bit, a repeat code): learn it differently "
            "or lower the threshold.");
}

}  // namespace
}  // namespace velmora
