#include "receiver/match_pass.h"

#include <vector>

#include "matching/compare.h"
#include "receiver/log_line.h"

namespace velmora {
namespace {

// Records compared per lock while their lines are logged: the lock is let go to hand the
// lines over, and the next stretch follows.
constexpr std::size_t kLoggedStretch = 64;

// A record's comparisons, taken under the lock; the record's command is run, and the lines
// logged, after the lock has been let go.
struct Outcome {
  CommandPtr record;    // kept only when a comparison was positive
  std::string caption;  // kept only when the lines are logged
  bool logged = false;
  double ratio = 0;
  bool bitMatch = false;
  bool cosineTried = false;
  double similarity = 0;
  bool cosineMatch = false;

  bool Positive() const { return bitMatch || cosineMatch; }
};

Outcome Compare(TVelmoraCommands& record, const PackedPattern& received,
                const MatchSettings& settings) {
  Outcome outcome;
  record.Found = false;
  outcome.bitMatch = PackedBitCompare(record.PackedBits, received, outcome.ratio,
                                      settings.MatchThreshold, settings.MatchLength);
  // Taken even after a positive bit comparison: it counts when the record is not run.
  outcome.cosineTried = settings.SafeMatch && record.RemoteDataHash != EmptyDataHash;
  if (outcome.cosineTried) {
    outcome.cosineMatch = PackedCosineCompare(record.PackedBits, received, outcome.similarity,
                                              settings.SafeMatchLimit, settings.MatchLength);
  }
  return outcome;
}

class Reporter {
 public:
  Reporter(ICommandRunner& runner, IMatchLog& log) : runner_(runner), log_(log) {}

  MatchPassEnd Report(const Outcome& o) {
    if (o.bitMatch && runner_.RunMatchedCommand(o.record)) {
      Line(o, "BitCompare: ", Percent(o), "% match, break.");
      return MatchPassEnd::kRanByBitCompare;
    }
    Line(o, "BitCompare: ", Percent(o), "% dismatch.");
    if (!o.cosineTried)
      return MatchPassEnd::kNothingRan;
    if (o.cosineMatch && runner_.RunMatchedCommand(o.record)) {
      Line(o, "CosineCompare: ", Angle(o), " Deg match, break.");
      return MatchPassEnd::kRanByCosineCompare;
    }
    Line(o, "CosineCompare: ", Angle(o), " Deg dismatch.");
    return MatchPassEnd::kNothingRan;
  }

 private:
  static double Percent(const Outcome& o) { return o.ratio * 100; }
  static double Angle(const Outcome& o) { return SimilarityAngle(o.similarity); }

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
  bool separatorKnown_ = false;
  std::string separator_;
};

}  // namespace

MatchPassEnd RunMatchPass(CommandTable& table, const PackedPattern& received,
                          const MatchSettings& settings, ICommandRunner& runner, IMatchLog& log) {
  Reporter reporter(runner, log);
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
        Outcome outcome = Compare(*record, received, settings);
        const bool positive = outcome.Positive();
        if (!positive && !logging)
          continue;
        if (positive)
          outcome.record = record;
        if (logging) {
          outcome.caption = record->Caption;
          outcome.logged = true;
        }
        outcomes.push_back(std::move(outcome));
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
      const MatchPassEnd end = reporter.Report(outcome);
      if (end != MatchPassEnd::kNothingRan)
        return end;
    }
    if (finished)
      return MatchPassEnd::kNothingRan;
  }
}

}  // namespace velmora
