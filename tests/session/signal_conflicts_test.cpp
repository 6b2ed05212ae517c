// Which pairs of learned commands conflict: the earlier one wins, the safe match and the tuner
// share rule count as reception applies them, and the check after learning agrees with the
// whole table's.
#include "session/signal_conflicts.h"

#include <gtest/gtest.h>

#include <vector>

#include "command_table/command_category.h"
#include "support/fakes/test_signals.h"

namespace velmora {
namespace {

// Each flip costs the bit comparison 1 of its 700 positions.
RemoteDataBlock Varied(unsigned seed, int flips) {
  return testing::Varied(testing::Signal(seed), flips);
}

// One row of a test table. Omitted fields keep their defaults, so {1} is the signal of seed 1
// without flips, as an extended control bound to no tuner.
struct Command {
  unsigned seed;  // 0: nothing learned
  int flips = 0;
  std::uint8_t category = ccExtendedControl;
  const char* tuner = "";  // BeforeCommand
};

// A conflict cut down to its two rows and its kind, so that the tables need not spell out captions
// and measures. The last test checks those.
struct Expected {
  std::size_t earlier;
  std::size_t later;
  ConflictKind kind;
  friend bool operator==(const Expected&, const Expected&) = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Expected. It makes a failed comparison show readable pairs.
void PrintTo(const Expected& e, std::ostream* os) {
  *os << "{" << e.earlier << ", " << e.later << ", " << static_cast<int>(e.kind) << "}";
}

struct TableCase {
  const char* name;
  std::vector<Command> commands;
  bool safeMatch;
  bool tunerShare;
  // How many percentage points below the match threshold a pair may lie and still be reported as
  // near. With 99.4% and a margin of 2 the limit is 97.4%, which is 18 differing bits of 700; with
  // 0 no pair is near.
  double margin;
  std::vector<Expected> expected;
};

CommandTable& Fill(CommandTable& table, const std::vector<Command>& commands) {
  for (const Command& c : commands) {
    // The caption takes the row's index from the count before the append, so the first record in
    // an empty table is "row 0".
    auto record = testing::Record("row " + std::to_string(table.Count()),
                                  c.seed == 0 ? RemoteDataBlock{} : Varied(c.seed, c.flips));
    record->Category = c.category;
    record->BeforeCommand = c.tuner;
    table.Append(record);
  }
  return table;
}

// Length and threshold stay at the application defaults, and the cases rely on them: 99.4% of 700
// is 695.8, so 696 equal bits match and 695 do not.
ConflictSettings Settings(bool safeMatch, bool tunerShare, double margin) {
  AppSettings app;  // MatchLength 700, MatchThreshold 99.4%: up to 4 bits of 700 may differ
  app.SafeMatch = safeMatch;
  app.TunerShare = tunerShare;
  return ConflictSettingsOf(app, margin);
}

// Keeps the order in which the conflicts were reported, so comparing the results checks that order
// too.
std::vector<Expected> Kinds(const std::vector<SignalConflict>& conflicts) {
  std::vector<Expected> kinds;
  for (const SignalConflict& c : conflicts)
    kinds.push_back({c.EarlierRow, c.LaterRow, c.Kind});
  return kinds;
}

class SignalConflictsTest : public ::testing::TestWithParam<TableCase> {};

TEST_P(SignalConflictsTest, FindsThePairsThatReceptionWouldConfuse) {
  const TableCase& p = GetParam();
  CommandTable table;
  Fill(table, p.commands);
  const auto conflicts = FindSignalConflicts(table, Settings(p.safeMatch, p.tunerShare, p.margin));
  EXPECT_EQ(Kinds(conflicts), p.expected);
}

constexpr auto kShadowed = ConflictKind::kShadowed;
constexpr auto kNear = ConflictKind::kNear;
constexpr auto kShared = ConflictKind::kTunerShared;
// Builds a channel selection, the kind for which the cases expect the tuner share rule to excuse a
// repeated signal. The flips come last because nearly every use leaves them out.
constexpr Command Channel(unsigned seed, const char* tuner, int flips = 0) {
  return {seed, flips, ccChannelSelect, tuner};
}

// Neighbouring cases mostly repeat one pair of commands and change a single setting or field, so a
// failure points to the rule concerned. For example, 10 flips leave 690 of 700 bits equal: near
// with a margin of 2, nothing with a margin of 0, and shadowed once the safe match is on. The
// closing lambda turns each case's name into part of its test name, so names must be unique and
// free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Tables, SignalConflictsTest,
    ::testing::Values(
        TableCase{"LearnedTwice", {{1}, {2}, {1}}, true, true, 2, {{0, 2, kShadowed}}},
        // The varied copy first or last: the earlier row wins either way.
        TableCase{"VariedCopyLater", {{1}, {2}, {1, 3}}, false, true, 0, {{0, 2, kShadowed}}},
        TableCase{"VariedCopyEarlier", {{1, 3}, {2}, {1}}, false, true, 0, {{0, 2, kShadowed}}},
        // 10 of 700 bits: 98.6%, within 2 points of 99.4% but not above it; the safe match
        // forgives it.
        TableCase{"NearByBits", {{1}, {1, 10}}, false, true, 2, {{0, 1, kNear}}},
        TableCase{"NoMarginNothingNear", {{1}, {1, 10}}, false, true, 0, {}},
        TableCase{"SafeMatchShadows", {{1}, {1, 10}}, true, true, 0, {{0, 1, kShadowed}}},
        TableCase{"UnrelatedSignals", {{1}, {2}, {3}}, true, true, 5, {}},
        TableCase{"NothingLearnedIsNoConflict", {{0}, {0}, {1}}, true, true, 2, {}},
        // One button learned into the same channel of two tuners.
        TableCase{"TunerShared",
                  {Channel(1, "cnt?d=1"), Channel(1, "cnt?d=2")},
                  true,
                  true,
                  2,
                  {{0, 1, kShared}}},
        TableCase{"TunerShareOff",
                  {Channel(1, "cnt?d=1"), Channel(1, "cnt?d=2")},
                  true,
                  false,
                  2,
                  {{0, 1, kShadowed}}},
        TableCase{"SameTuner",
                  {Channel(1, "cnt?d=1"), {1, 0, ccControl, "cnt?d=1"}},
                  true,
                  true,
                  2,
                  {{0, 1, kShadowed}}},
        // A command that is not bound to a tuner runs whichever tuner is current.
        TableCase{"SharedButtonShadowsAnotherKind",
                  {Channel(1, "cnt?d=1"), {1, 0, ccExtendedControl, "cnt?d=2"}},
                  true,
                  true,
                  2,
                  {{0, 1, kShadowed}}},
        TableCase{"NearAcrossTunersIsNothing",
                  {Channel(1, "cnt?d=1"), Channel(1, "cnt?d=2", 10)},
                  false,
                  true,
                  2,
                  {}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(SignalConflictsOfRowTest, AgreesWithTheWholeTable) {
  CommandTable table;
  // The rows mix the kinds of relation: row 2 is 2 flips from row 0, row 4 is 10 flips from it,
  // row 3 has nothing learned, and rows 5, 6 and 8 carry the same signal under different bindings.
  Fill(table,
       {{1}, {2}, {1, 2}, {0}, {1, 10}, Channel(3, "cnt?d=1"), Channel(3, "cnt?d=2"), {2, 8}, {3}});
  const ConflictSettings settings = Settings(false, true, 2);
  const auto all = FindSignalConflicts(table, settings);
  // Without this minimum, two functions that both found nothing would agree on every row and the
  // test would pass.
  ASSERT_GE(all.size(), 5U);
  for (std::size_t row = 0; row < table.Count(); ++row) {
    std::vector<Expected> involving;
    for (const Expected& e : Kinds(all)) {
      // A row counts on either side of a pair, so one conflict is expected from both of its rows.
      if (e.earlier == row || e.later == row)
        involving.push_back(e);
    }
    EXPECT_EQ(Kinds(ConflictsOfRow(table, row, settings)), involving) << "row " << row;
  }
}

TEST(SignalConflictsOfRowTest, ReportsRowsCaptionsAndMeasures) {
  CommandTable table;
  Fill(table, {{1}, {1, 3}});
  // The row asked about is the later one, yet row 0 must still be reported as the earlier.
  const auto conflicts = ConflictsOfRow(table, 1, Settings(true, true, 0));
  ASSERT_EQ(conflicts.size(), 1U);
  EXPECT_EQ(conflicts[0].EarlierCaption, "row 0");
  EXPECT_EQ(conflicts[0].LaterCaption, "row 1");
  // The ratio is a fraction, not a percentage: 3 flips leave 697 of 700 bits equal. The angle is
  // only held within bounds.
  EXPECT_EQ(conflicts[0].Ratio, 697.0 / 700);
  EXPECT_GT(conflicts[0].Angle, 83);
  EXPECT_LT(conflicts[0].Angle, 90);
}

}  // namespace
}  // namespace velmora
