#pragma once

#include <string>

#include "command_table/command_table.h"
#include "matching/compare.h"
#include "matching/match_defaults.h"
#include "matching/packed_pattern.h"
#include "receiver/command_runner.h"

namespace velmora {

// The settings of one matching pass.
struct MatchSettings {
  int MatchLength = kDefaultMatchLength;
  double MatchThreshold = kDefaultMatchThreshold;
  bool SafeMatch = true;
  // SafeMatchLimit(SafeMatchThreshold).
  double SafeMatchLimit = 0;
};

// The one way match settings come from the settings that hold them (the application
// settings, the receive loop's, the receiver options): whichever holds MatchLength,
// MatchThreshold, SafeMatch and SafeMatchThreshold in degrees.
template <class Settings>
MatchSettings MatchSettingsOf(const Settings& settings) {
  return {settings.MatchLength, settings.MatchThreshold, settings.SafeMatch,
          SafeMatchLimit(settings.SafeMatchThreshold)};
}

// Where a pass writes its comparison lines.
class IMatchLog {
 public:
  virtual ~IMatchLog() = default;
  // Lines are formed only while this is true.
  virtual bool Enabled() = 0;
  virtual void Write(const std::string& message) = 0;
  // The decimal separator of the numbers in the lines.
  virtual std::string DecimalSeparator() = 0;
};

enum class MatchPassEnd {
  kNothingRan,
  kRanByBitCompare,
  kRanByCosineCompare,
};

// A pass runs the first record that matches, or, finding, marks every record that matches and
// runs none.
enum class MatchPassMode {
  kRun,
  kFind,
};

struct MatchPassOutcome {
  MatchPassEnd End = MatchPassEnd::kNothingRan;
  // Finding: the records marked Found, each counted once however many comparisons found it.
  int Hits = 0;
};

// Compares a received signal with every record in table order: the bit comparison, then,
// with the safe match on and a learned signal, the cosine comparison; each positive
// comparison hands the record to RunMatchedCommand, and the first record that runs ends the
// pass. A record's Found mark is cleared when the pass reaches it; records after the one
// that ran keep theirs.
//
// Finding, every record is compared and none runs: each positive comparison marks the record
// Found and hands it to ShowMatched instead, and the lines read as for a record not run.
//
// The pass works on the table as it found it: records removed or added meanwhile by another
// thread neither disappear from it nor enter it, and a removed record stays alive until the
// pass lets go. Records are read under the table lock, in stretches; the lock is let go
// before every log line and every RunMatchedCommand.
MatchPassOutcome RunMatchPass(CommandTable& table, const PackedPattern& received,
                              const MatchSettings& settings, ICommandRunner& runner, IMatchLog& log,
                              MatchPassMode mode = MatchPassMode::kRun);

}  // namespace velmora
