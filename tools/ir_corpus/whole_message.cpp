#include "ir_corpus/whole_message.h"

#include <algorithm>
#include <set>

#include "infrared/converted_block.h"
#include "ir_corpus/match_bench.h"

namespace velmora::corpus {

WholeMessageFigures EvaluateWholeMessages(const RealCaptureSet& set) {
  WholeMessageFigures out;
  std::set<std::size_t> groups;
  for (const RealButton& button : set.Buttons) {
    if (!button.Raw)
      continue;
    const std::vector<RemoteDataBlock> learned = TrainBlocks(button.Train);
    if (learned.empty())
      continue;
    const RemoteDataBlock& block = learned.front();
    const std::string label = button.File + ": " + button.Name;
    ++out.Blocks;
    const std::optional<SnappedFrame> frame = ConvertedFrameOf(block);
    if (groups.insert(button.Group).second) {
      ++out.Signals;
      if (!frame || frame->Cut) {
        ++out.CutSignals;
        out.Cut.push_back(label);
      }
    }
    const std::optional<TransmitSignal> sent = SignalForSending(block);
    const std::vector<RemoteDataBlock> again =
        sent ? TrainBlocks(sent->Durations) : std::vector<RemoteDataBlock>{};
    const bool cut = !frame || frame->Cut;
    if (!again.empty() && again.front() == block) {
      ++out.SameBlock;
    } else {
      out.Differing.push_back(label);
      if (!cut)
        out.DifferingWhole.push_back(label);
    }
    if (!again.empty() &&
        std::equal(block.begin(), block.begin() + kFingerprintBytes, again.front().begin()))
      ++out.SameSignal;
  }
  return out;
}

}  // namespace velmora::corpus
