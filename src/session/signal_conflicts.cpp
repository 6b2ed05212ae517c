#include "session/signal_conflicts.h"

#include <optional>

#include "command_table/command_category.h"
#include "matching/close_pairs.h"
#include "matching/compare.h"

namespace velmora {
namespace {

// What the check needs of a learned command, copied under the table lock.
struct LearnedCommand {
  std::size_t Row = 0;
  PackedPattern Bits;
  std::uint8_t Category = 0;
  std::string BeforeCommand;
  std::string Caption;
};

// All-zero data is no signal: reception skips such a record (its hash is EmptyDataHash), and
// one whose derived data has not been computed yet can match nothing.
bool HoldsLearnedSignal(const PackedPattern& bits) {
  return !bits.IsEmpty() && !HoldsNoSignal(bits);
}

std::vector<LearnedCommand> LearnedCommands(const CommandTable& table) {
  std::vector<LearnedCommand> learned;
  // Rows are read in ascending order, so a lower position in the result also means an earlier row.
  auto access = table.Read();
  for (std::size_t row = 0; row < access.Count(); ++row) {
    const TVelmoraCommands& record = access.At(row);
    if (HoldsLearnedSignal(record.PackedBits)) {
      learned.push_back(
          {row, record.PackedBits, record.Category, record.BeforeCommand, record.Caption});
    }
  }
  return learned;
}

// With TunerShare on, a matched control or channel command runs only while its tuner is the
// current one, and reception goes on to the next match otherwise: two such commands of
// different tuners never run in place of each other.
bool SharedBetweenTuners(const LearnedCommand& a, const LearnedCommand& b, bool tunerShare) {
  auto tunerBound = [](const LearnedCommand& c) {
    const CommandKindTraits* traits = KindTraitsOf(c.Category);
    return traits != nullptr && traits->TunerBound;
  };
  // The BeforeCommand text stands for the tuner: two tuner-bound commands with "A" and "B" are
  // shared, while two with "A" can still shadow each other.
  return tunerShare && tunerBound(a) && tunerBound(b) && a.BeforeCommand != b.BeforeCommand;
}

std::optional<SignalConflict> Classify(const LearnedCommand& earlier, const LearnedCommand& later,
                                       const PairComparison& comparison, Closeness verdict,
                                       bool tunerShare) {
  SignalConflict conflict;
  if (SharedBetweenTuners(earlier, later, tunerShare)) {
    // A near pair of different tuners is dropped; only a full match is reported, as tuner-shared.
    if (verdict != Closeness::kMatch)
      return std::nullopt;
    conflict.Kind = ConflictKind::kTunerShared;
  } else {
    conflict.Kind = verdict == Closeness::kMatch ? ConflictKind::kShadowed : ConflictKind::kNear;
  }
  conflict.EarlierRow = earlier.Row;
  conflict.LaterRow = later.Row;
  conflict.EarlierCaption = earlier.Caption;
  conflict.LaterCaption = later.Caption;
  conflict.Ratio = comparison.Ratio;
  conflict.Angle = SimilarityAngle(comparison.Similarity);
  return conflict;
}

}  // namespace

ConflictSettings ConflictSettingsOf(const AppSettings& settings, double marginPercent) {
  return {{settings.MatchLength, settings.MatchThreshold, settings.SafeMatch,
           settings.SafeMatchThreshold},
          settings.TunerShare,
          marginPercent};
}

std::vector<SignalConflict> FindSignalConflicts(const CommandTable& table,
                                                const ConflictSettings& settings) {
  const std::vector<LearnedCommand> learned = LearnedCommands(table);
  std::vector<PackedPattern> patterns;
  patterns.reserve(learned.size());
  for (const LearnedCommand& command : learned)
    patterns.push_back(command.Bits);
  std::vector<SignalConflict> conflicts;
  for (const ClosePair& pair :
       FindClosePairs(patterns, settings.Comparison, settings.MarginPercent)) {
    if (auto conflict = Classify(learned[pair.Earlier], learned[pair.Later], pair.Comparison,
                                 pair.Verdict, settings.TunerShare)) {
      conflicts.push_back(std::move(*conflict));
    }
  }
  return conflicts;
}

std::vector<SignalConflict> ConflictsOfRow(const CommandTable& table, std::size_t row,
                                           const ConflictSettings& settings) {
  const std::vector<LearnedCommand> learned = LearnedCommands(table);
  const LearnedCommand* subject = nullptr;
  for (const LearnedCommand& command : learned) {
    if (command.Row == row)
      subject = &command;
  }
  std::vector<SignalConflict> conflicts;
  // A row that is absent or holds no learned signal has no conflicts.
  if (!subject)
    return conflicts;
  const PairJudge judge(settings.Comparison, settings.MarginPercent);
  for (const LearnedCommand& other : learned) {
    if (other.Row == row)
      continue;
    // The pair is put in row order before comparing, whichever side the subject is on: for row 5,
    // row 2 becomes the earlier command, but against row 8 row 5 itself is the earlier.
    const bool otherFirst = other.Row < row;
    const LearnedCommand& earlier = otherFirst ? other : *subject;
    const LearnedCommand& later = otherFirst ? *subject : other;
    const PairComparison comparison = ComparePair(earlier.Bits, later.Bits, settings.Comparison);
    const Closeness verdict = judge.Judge(comparison);
    // Pairs that are apart must be left out here, since Classify takes any verdict other than a
    // match for a near pair.
    if (verdict == Closeness::kApart)
      continue;
    if (auto conflict = Classify(earlier, later, comparison, verdict, settings.TunerShare))
      conflicts.push_back(std::move(*conflict));
  }
  return conflicts;
}

}  // namespace velmora
