#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "command_table/command_table.h"
#include "command_table/settings.h"
#include "matching/pair_comparison.h"

namespace velmora {

// Two learned commands whose signals reception could take for each other. Reception runs the
// first matching command in table order, so the earlier one wins.
enum class ConflictKind {
  // The later command's signal, received as it is, matches the earlier one: its button runs
  // the earlier command.
  kShadowed,
  // Not shadowed, but within the margin of it: a slight variation of either button would be.
  kNear,
  // Shadowed as far as the comparisons go, but with TunerShare on both are control or
  // channel commands of different tuners: the one of the current tuner runs. This is how one
  // button serves every tuner, not a fault.
  kTunerShared,
};

struct SignalConflict {
  std::size_t EarlierRow = 0;
  std::size_t LaterRow = 0;
  std::string EarlierCaption;  // code page 932
  std::string LaterCaption;
  double Ratio = 0;  // the bit comparison's ratio, 0..1
  double Angle = 0;  // the cosine comparison's angle in degrees, 90 for the same signal
  ConflictKind Kind = ConflictKind::kShadowed;
};

struct ConflictSettings {
  ComparisonSettings Comparison;
  bool TunerShare = true;
  // How far within the thresholds a pair counts as near (see PairJudge); 0 lists none.
  double MarginPercent = 0;
};

ConflictSettings ConflictSettingsOf(const AppSettings& settings, double marginPercent);

// Every conflict between two commands that both hold a learned signal, ordered by the earlier
// row and then the later one. The table is read under its lock once; the comparisons run
// after it is let go, on every processor.
std::vector<SignalConflict> FindSignalConflicts(const CommandTable& table,
                                                const ConflictSettings& settings);

// The conflicts of the command at `row` with every other learned command (none when it holds
// no learned signal), ordered as above: the check after a signal has been learned.
std::vector<SignalConflict> ConflictsOfRow(const CommandTable& table, std::size_t row,
                                           const ConflictSettings& settings);

}  // namespace velmora
