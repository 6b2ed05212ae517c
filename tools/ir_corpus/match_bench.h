#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "command_table/command_table.h"
#include "infrared/pulse_sample.h"
#include "matching/remote_data.h"
#include "receiver/match_pass.h"

namespace velmora::corpus {

// The blocks `capture` and `learn --capture` make of a press: the samples written as a capture
// file's text (mode2, or ir-ctl's with `irCtl`) and read back through the program's conversion.
std::vector<RemoteDataBlock> CaptureBlocks(const std::vector<PulseSample>& samples,
                                           bool irCtl = false);

// Why the conversion gives no block for the first press of `samples` (RefusalOf), or the
// capture's error when it has no press.
std::string CaptureRefusal(const std::vector<PulseSample>& samples);

// The blocks of a train (mark first) received as it is, after a long quiet and up to the
// receiver's timeout.
std::vector<RemoteDataBlock> TrainBlocks(const std::vector<std::uint32_t>& train);

// One command table of learned buttons and the receive loop's own match pass over it, with the
// settings' defaults (MatchLength, MatchThreshold, the safe match's angle) unless changed.
class MatchBench {
 public:
  static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

  // `matchLength` 0 keeps the settings' default.
  explicit MatchBench(int matchLength = 0);

  // Appends a row holding `block`; `owner` is what Ran reports for it.
  void Learn(const RemoteDataBlock& block, const std::string& caption, std::size_t owner);

  // The owner of the row the match pass runs for `block`, kNone when it runs none, and that
  // row's block.
  struct Run {
    std::size_t Owner = kNone;
    const RemoteDataBlock* Learned = nullptr;
  };
  Run Ran(const RemoteDataBlock& block);

  std::size_t OwnerOfRow(std::size_t row) const;
  CommandTable& Table() { return table_; }

 private:
  CommandTable table_;
  MatchSettings settings_;
  std::unordered_map<const TVelmoraCommands*, std::size_t> owners_;
  std::vector<std::size_t> rowOwners_;
};

}  // namespace velmora::corpus
