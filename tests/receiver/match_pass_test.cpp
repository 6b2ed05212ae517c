// The matching pass over a shared table: table order, the first record that runs ends it,
// the table as the pass found it, and no lock held while a command runs or a line is logged.
#include "receiver/match_pass.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "command_table/settings.h"
#include "matching/compare.h"
#include "support/fakes/fake_command_runner.h"
#include "support/fakes/test_signals.h"

namespace velmora {
namespace {

using testing::FakeCommandRunner;
using testing::Record;
using testing::Signal;

// "R7" and the like. (Built by appending: GCC 12 warns wrongly about adding a literal and a
// temporary string.)
std::string Numbered(int number) {
  std::string caption = "R";
  caption += std::to_string(number);
  return caption;
}

// Collects the lines; like the real log it reads the table, which would deadlock if the
// pass held the lock while logging.
class TableReadingLog final : public IMatchLog {
 public:
  explicit TableReadingLog(CommandTable& table) : table_(table) {}
  bool On = true;
  int SeparatorQueries = 0;
  std::vector<std::string> Lines;

  bool Enabled() override { return On; }
  void Write(const std::string& message) override {
    table_.Count();
    Lines.push_back(message);
  }
  std::string DecimalSeparator() override {
    ++SeparatorQueries;
    return ".";
  }

 private:
  CommandTable& table_;
};

class MatchPassTest : public ::testing::Test {
 protected:
  MatchPassEnd Pass(const RemoteDataBlock& received) {
    return RunMatchPass(table, PackedPattern::From(received), settings, runner, log).End;
  }
  MatchPassOutcome Find(const RemoteDataBlock& received) {
    return RunMatchPass(table, PackedPattern::From(received), settings, runner, log,
                        MatchPassMode::kFind);
  }

  CommandTable table;
  FakeCommandRunner runner{table};
  TableReadingLog log{table};
  MatchSettings settings = MatchSettingsOf(AppSettings{});  // a fresh settings file
};

TEST_F(MatchPassTest, WorksOnTheTableAsItFoundIt) {
  const RemoteDataBlock x = Signal(1);
  for (const char* caption : {"A", "B", "C"})
    table.Append(Record(caption, x));
  // Finding: nothing runs, every record is handed over.
  runner.OnCall = [&](const CommandPtr& record) {
    if (record->Caption != "A")
      return;
    // The main thread empties and refills the table while the pass is on its first record.
    table.Clear();
    table.Append(Record("New", x));
  };

  EXPECT_EQ(Find(x).Hits, 3);

  EXPECT_EQ(runner.Calls(), (std::vector<std::string>{"A", "A", "B", "B", "C", "C"}));
  EXPECT_FALSE(table.At(0)->Found) << "a record added meanwhile is not part of the pass";
}

TEST_F(MatchPassTest, FindingMarksAndCountsEveryMatchingRecordOnceAndRunsNone) {
  const RemoteDataBlock x = Signal(1);
  const std::vector<CommandPtr> records{Record("Both", x), Record("Unrelated", Signal(2)),
                                        Record("CosineOnly", testing::Varied(x, 10)),
                                        Record("Unlearned"), Record("Again", x)};
  for (const CommandPtr& record : records) {
    record->Found = true;  // left from an earlier find
    table.Append(record);
  }

  const MatchPassOutcome outcome = Find(x);

  EXPECT_EQ(outcome.End, MatchPassEnd::kNothingRan);
  EXPECT_EQ(outcome.Hits, 3) << "a record found by both comparisons counts once";
  EXPECT_TRUE(runner.Runs().empty());
  EXPECT_EQ(runner.Calls(),
            (std::vector<std::string>{"Both", "Both", "CosineOnly", "Again", "Again"}));
  std::vector<bool> marks;
  for (const CommandPtr& record : records)
    marks.push_back(record->Found);
  EXPECT_EQ(marks, (std::vector<bool>{true, false, true, false, true}));
  // The lines read as for records that did not run.
  ASSERT_GE(log.Lines.size(), 2U);
  EXPECT_EQ(log.Lines[0], "BitCompare: Both = 100% dismatch.");
  EXPECT_EQ(log.Lines[1], "CosineCompare: Both = 90 Deg dismatch.");

  // The next find counts afresh.
  EXPECT_EQ(Find(Signal(2)).Hits, 1);
  EXPECT_FALSE(records[0]->Found);
  EXPECT_TRUE(records[1]->Found);
}

TEST_F(MatchPassTest, LogsEveryRecordInTableOrderAcrossLockStretches) {
  const RemoteDataBlock x = Signal(1);
  const RemoteDataBlock other = Signal(2);
  for (int i = 0; i < 200; ++i)
    table.Append(Record(Numbered(i), other));
  table.Append(Record("Last", x));

  EXPECT_EQ(Pass(x), MatchPassEnd::kRanByBitCompare);

  ASSERT_EQ(log.Lines.size(), 401U);
  for (int i = 0; i < 200; ++i) {
    const std::string caption = Numbered(i) + " = ";
    EXPECT_EQ(log.Lines[2 * static_cast<std::size_t>(i)].rfind("BitCompare: " + caption, 0), 0U);
    EXPECT_EQ(log.Lines[2 * static_cast<std::size_t>(i) + 1].rfind("CosineCompare: " + caption, 0),
              0U);
  }
  EXPECT_EQ(log.Lines.back(), "BitCompare: Last = 100% match, break.");
  EXPECT_EQ(log.SeparatorQueries, 1);
  EXPECT_EQ(runner.Runs(), std::vector<std::string>{"Last"});
}

TEST_F(MatchPassTest, RefusedRecordLetsTheNextMatchingOneRun) {
  const RemoteDataBlock x = Signal(1);
  table.Append(Record("OtherTuner", x));
  table.Append(Record("ThisTuner", x));
  runner.Refuse("OtherTuner");

  EXPECT_EQ(Pass(x), MatchPassEnd::kRanByBitCompare);

  // Refused after each comparison, then the next record runs.
  EXPECT_EQ(runner.Calls(), (std::vector<std::string>{"OtherTuner", "OtherTuner", "ThisTuner"}));
  EXPECT_EQ(log.Lines, (std::vector<std::string>{
                           "BitCompare: OtherTuner = 100% dismatch.",
                           "CosineCompare: OtherTuner = 90 Deg dismatch.",
                           "BitCompare: ThisTuner = 100% match, break.",
                       }));
}

TEST_F(MatchPassTest, RecordWithoutLearnedSignalIsNotGivenTheCosineComparison) {
  const RemoteDataBlock x = Signal(1);
  table.Append(Record("Unlearned", RemoteDataBlock{}));
  // Derived data not computed yet (an empty hash is not the empty-data hash): both
  // comparisons are made and fail.
  auto raw = std::make_shared<TVelmoraCommands>();
  raw->Caption = "Raw";
  table.Append(raw);

  EXPECT_EQ(Pass(x), MatchPassEnd::kNothingRan);

  EXPECT_EQ(log.Lines, (std::vector<std::string>{
                           "BitCompare: Unlearned = 0% dismatch.",
                           "BitCompare: Raw = 0% dismatch.",
                           "CosineCompare: Raw = 0 Deg dismatch.",
                       }));
}

TEST_F(MatchPassTest, FormsNoLineWhileLoggingIsOff) {
  const RemoteDataBlock x = Signal(1);
  for (int i = 0; i < 100; ++i)
    table.Append(Record(Numbered(i), Signal(2)));
  table.Append(Record("Last", x));
  log.On = false;

  EXPECT_EQ(Pass(x), MatchPassEnd::kRanByBitCompare);

  EXPECT_TRUE(log.Lines.empty());
  EXPECT_EQ(log.SeparatorQueries, 0);
}

}  // namespace
}  // namespace velmora
