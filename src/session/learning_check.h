#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "command_table/command_table.h"
#include "command_table/settings.h"
#include "matching/pair_comparison.h"
#include "matching/remote_data.h"
#include "session/signal_conflicts.h"

namespace velmora {

// What is worth telling the user right after a signal has been learned into a command. It
// only reads: nothing stored changes because of it.
struct LearningCheck {
  // How alike the signals received while learning were; fewer than two samples: no pairs.
  SampleAgreement Samples;
  // The learned signal against every other learned command: shadowed either way, or shared
  // between tuners.
  std::vector<SignalConflict> Conflicts;
};

// `samples` are the signals received while learning, the last one the command's now.
LearningCheck CheckLearnedSignal(const CommandTable& table, std::size_t row,
                                 std::span<const RemoteDataBlock> samples,
                                 const AppSettings& settings);

// The check as log lines (code page 932, without the time stamp): the samples' agreement when
// there were several, a warning when they would not match each other, and one line per
// conflict, telling which button runs which command.
std::vector<std::string> LearningCheckLines(const LearningCheck& check, std::size_t row,
                                            const AppSettings& settings);

// A value with two decimals: "99.71", "90.00".
std::string TwoDecimals(double value);

}  // namespace velmora
