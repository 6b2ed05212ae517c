#include "receiver/match_pass.h"

#include <vector>

#include "matching/compare.h"
#include "receiver/log_line.h"

namespace velmora {
namespace {

// Records compared per lock while their lines are logged: the lock is let go to hand the
// lines over, and the next stretch follows.
constexpr std::size_t kLoggedStretch = 64;

// A record's comparisons, taken under the lock.
struct Comparison {
  double ratio = 0;
  bool bitMatch = false;
  bool cosineTried = false;
  double similarity = 0;
  bool cosineMatch = false;
  bool clearedFound = false;  // the record's find mark from an earlier pass was taken off

  bool Positive() const { return bitMatch || cosineMatch; }
};

// What is kept of a record for after the lock has been let go, when its command is run and
// its lines are logged.
struct Outcome {
  Comparison comparison;
  CommandPtr record;    // kept only when a comparison was positive
  std::string caption;  // kept only when the lines are logged
  bool logged = false;
};

Comparison Compare(TVelmoraCommands& record, const PackedPattern& received,
                   const MatchSettings& settings) {
  Comparison c;
  // Written only when set, so that a pass over a large table dirties no memory needlessly.
  if (record.Found) {
    record.Found = false;
    c.clearedFound = true;
  }
  const PackedPattern& stored = record.PackedBits;
  c.bitMatch =
      PackedBitCompare(stored, received, c.ratio, settings.MatchThreshold, settings.MatchLength);
  // Taken even after a positive bit comparison: it counts when the record is not run.
  c.cosineTried = settings.SafeMatch && !HoldsNoSignal(stored);
  if (c.cosineTried) {
    c.cosineMatch = PackedCosineCompare(stored, received, c.similarity, settings.SafeMatchLimit,
                                        settings.MatchLength);
  }
  return c;
}

class Reporter {
 public:
  Reporter(ICommandRunner& runner, IMatchLog& log, MatchPassMode mode)
      : runner_(runner), log_(log), mode_(mode) {}

  MatchPassEnd Report(const Outcome& o) {
    const Comparison& c = o.comparison;
    if (c.bitMatch && Ran(o.record)) {
      Line(o, "BitCompare: ", Percent(o), "% match, break.");
      return MatchPassEnd::kRanByBitCompare;
    }
    Line(o, "BitCompare: ", Percent(o), "% dismatch.");
    if (!c.cosineTried)
      return MatchPassEnd::kNothingRan;
    if (c.cosineMatch && Ran(o.record)) {
      Line(o, "CosineCompare: ", Angle(o), " Deg match, break.");
      return MatchPassEnd::kRanByCosineCompare;
    }
    Line(o, "CosineCompare: ", Angle(o), " Deg dismatch.");
    return MatchPassEnd::kNothingRan;
  }

 private:
  // A positive comparison's record handed over: true when its command ran.
  bool Ran(const CommandPtr& record) {
    if (mode_ == MatchPassMode::kFind) {
      runner_.ShowMatched(record);
      return false;
    }
    return runner_.RunMatchedCommand(record);
  }

  static double Percent(const Outcome& o) { return o.comparison.ratio * 100; }
  static double Angle(const Outcome& o) { return SimilarityAngle(o.comparison.similarity); }

  void Line(const Outcome& o, const char* head, double value, const char* tail) {
    if (!o.logged || !log_.Enabled())
      return;
    if (!separatorKnown_) {
      separator_ = log_.DecimalSeparator();
      separatorKnown_ = true;
    }
    std::string message = head;
    message += o.caption;
    message += " = ";
    message += FormatLogNumber(value, separator_);
    message += tail;
    log_.Write(message);
  }

  ICommandRunner& runner_;
  IMatchLog& log_;
  MatchPassMode mode_;
  bool separatorKnown_ = false;
  std::string separator_;
};

}  // namespace

MatchPassOutcome RunMatchPass(CommandTable& table, const PackedPattern& received,
                              const MatchSettings& settings, ICommandRunner& runner, IMatchLog& log,
                              MatchPassMode mode) {
  const bool finding = mode == MatchPassMode::kFind;
  Reporter reporter(runner, log, mode);
  MatchPassOutcome result;
  // The rest of the table as the pass found it, taken when the lock is first let go before
  // the end: from then on the pass walks this copy.
  std::vector<CommandPtr> rest;
  bool detached = false;
  std::size_t next = 0;
  std::vector<Outcome> outcomes;
  for (;;) {
    const bool logging = log.Enabled();
    outcomes.clear();
    bool finished = false;
    {
      auto access = table.Lock();
      const std::vector<CommandPtr>& records = detached ? rest : access.Records();
      while (next < records.size()) {
        const CommandPtr& record = records[next++];
        const Comparison comparison = Compare(*record, received, settings);
        const bool positive = comparison.Positive();
        // Marked here, under the lock that cleared the mark: a record that both comparisons
        // find is still counted once.
        const bool found = finding && positive;
        if (found) {
          record->Found = true;
          ++result.Hits;
        }
        if (comparison.clearedFound || found)
          access.MarkChanged(record);
        if (!positive && !logging)
          continue;
        Outcome& outcome = outcomes.emplace_back();
        outcome.comparison = comparison;
        if (positive)
          outcome.record = record;
        if (logging) {
          outcome.caption = record->Caption;
          outcome.logged = true;
        }
        if (positive || outcomes.size() >= kLoggedStretch)
          break;
      }
      finished = next >= records.size();
      if (!finished && !detached) {
        rest.assign(records.begin() + static_cast<std::ptrdiff_t>(next), records.end());
        next = 0;
        detached = true;
      }
    }
    for (const Outcome& outcome : outcomes) {
      result.End = reporter.Report(outcome);
      if (result.End != MatchPassEnd::kNothingRan)
        return result;
    }
    if (finished)
      return result;
  }
}

}  // namespace velmora
