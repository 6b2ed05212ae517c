// The marks of a conflict found after learning stay until the conflict is resolved, and only
// until then.
#include "session/conflict_marks.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "support/fakes/test_signals.h"

namespace velmora {
namespace {

using Partner = ConflictMarks::Partner;

struct Seen {
  std::size_t row;
  std::string caption;
  bool shadowsRecord;
  friend bool operator==(const Seen&, const Seen&) = default;
};

void PrintTo(const Seen& s, std::ostream* os) {
  *os << "{" << s.row << ", " << s.caption << ", " << s.shadowsRecord << "}";
}

// Copies the partners into plain values that can be compared and printed. The mark is looked up by
// the record's pointer, not by its row.
std::vector<Seen> SeenBy(const ConflictMarks& marks, const CommandPtr& record) {
  std::vector<Seen> seen;
  for (const Partner& p : marks.PartnersOf(record.get()))
    seen.push_back({p.Row, p.Caption, p.ShadowsRecord});
  return seen;
}

class ConflictMarksTest : public ::testing::Test {
 protected:
  ConflictMarksTest() {
    for (const CommandPtr& record : {power_, mute_, input_})
      table_.Append(record);
    // Mute has just learned Power's signal: Power runs for its button.
    marks_.Learned(table_, mute_, ConflictsOfRow(table_, 1, settings_));
  }

  // Power and Mute hold the same signal in rows 0 and 1, so they conflict; Input, in row 2, has
  // another signal and must stay unmarked.
  CommandPtr power_ = testing::Record("Power", testing::Signal(1));
  CommandPtr mute_ = testing::Record("Mute", testing::Signal(1));
  CommandPtr input_ = testing::Record("Input", testing::Signal(2));
  CommandTable table_;
  ConflictSettings settings_ = ConflictSettingsOf(AppSettings{}, 0);
  ConflictMarks marks_;
};

// The flag tells whether the partner shadows the record asked about: true for Mute, whose button
// runs Power in the earlier row, false for Power.
TEST_F(ConflictMarksTest, BothRowsOfAShadowedPairAreMarkedWithEachOther) {
  EXPECT_EQ(SeenBy(marks_, mute_), (std::vector<Seen>{{0, "Power", true}}));
  EXPECT_EQ(SeenBy(marks_, power_), (std::vector<Seen>{{1, "Mute", false}}));
  EXPECT_TRUE(SeenBy(marks_, input_).empty());
}

// One change made between the learning of Mute and the recheck. It gets all the fixture's objects,
// since some cases edit the table, one the settings and one the marks themselves.
struct ResolveCase {
  const char* name;
  std::function<void(CommandTable&, ConflictSettings&, ConflictMarks&, const CommandPtr& power,
                     const CommandPtr& mute)>
      change;
  bool changed;                // Recheck reports a change
  std::vector<Seen> muteSees;  // empty: resolved
};

class ConflictMarksResolveTest : public ConflictMarksTest,
                                 public ::testing::WithParamInterface<ResolveCase> {};

TEST_P(ConflictMarksResolveTest, MarksGoExactlyWhenTheConflictIsResolved) {
  const ResolveCase& c = GetParam();
  c.change(table_, settings_, marks_, power_, mute_);
  // Recheck comes before the marks are read, because the changes to the table and the settings
  // reach the marks only through it.
  EXPECT_EQ(marks_.Recheck(table_, settings_), c.changed);
  EXPECT_EQ(SeenBy(marks_, mute_), c.muteSees);
  EXPECT_EQ(marks_.Empty(), c.muteSees.empty());
}

// The lock is held in a local until the function returns, so the write to the record is covered by
// it.
void SetData(CommandTable& table, const CommandPtr& record, const RemoteDataBlock& data) {
  auto access = table.Lock();
  record->SetRemoteData(data);
}

const ResolveCase kResolveCases[] = {
    {"MemoEdited",
     [](CommandTable& t, ConflictSettings&, ConflictMarks&, const CommandPtr& power,
        const CommandPtr&) {
       auto access = t.Lock();
       power->Memo = "m";
     },
     false,
     {{0, "Power", true}}},
    {"EarlierCleared",
     [](CommandTable& t, ConflictSettings&, ConflictMarks&, const CommandPtr& power,
        const CommandPtr&) { SetData(t, power, {}); },
     true,
     {}},
    {"LaterChangedApart",
     [](CommandTable& t, ConflictSettings&, ConflictMarks&, const CommandPtr&,
        const CommandPtr& mute) { SetData(t, mute, testing::Signal(3)); },
     true,
     {}},
    {"EarlierRelearnedApart",
     [](CommandTable& t, ConflictSettings& s, ConflictMarks& m, const CommandPtr& power,
        const CommandPtr&) {
       // Learned replaces the old marks with the conflicts of the new signal, of which there are
       // none. Recheck then finds nothing left to change, so this case expects false although the
       // conflict is gone.
       SetData(t, power, testing::Signal(3));
       m.Learned(t, power, ConflictsOfRow(t, 0, s));
     },
     false,
     {}},
    {"ThresholdBeyondReach",
     [](CommandTable&, ConflictSettings& s, ConflictMarks&, const CommandPtr&, const CommandPtr&) {
       // The two signals are identical, a bit ratio of 100%, and still the conflict is expected to
       // go: a ratio that only equals the threshold is no match.
       s.Comparison.MatchThreshold = 1.0;
       s.Comparison.SafeMatch = false;
     },
     true,
     {}},
    {"RecordsGone",
     [](CommandTable& t, ConflictSettings&, ConflictMarks&, const CommandPtr&, const CommandPtr&) {
       // The fixture's handles keep the records alive, so their pointers can still be asked for
       // after the table has let them go.
       t.Clear();
     },
     true,
     {}},
    {"RowsReordered",
     [](CommandTable& t, ConflictSettings&, ConflictMarks&, const CommandPtr& power,
        const CommandPtr& mute) {
       // The same records come back in the opposite order: Mute in row 0, Power in row 1. The pair
       // still conflicts, but now Mute shadows Power, so Recheck reports a change and Mute's
       // partner has row 1 and false.
       t.Clear();
       t.Append(mute);
       t.Append(power);
     },
     true,
     {{1, "Power", false}}},
};

INSTANTIATE_TEST_SUITE_P(Changes, ConflictMarksResolveTest, ::testing::ValuesIn(kResolveCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace velmora
