/*
 * Learns each raw capture as a block, sends that block's signal, learns the result again and
 * compares the two. Blocks, SameBlock and SameSignal count captures, while Signals and CutSignals
 * count each group once. The button that stands for its group is also kept under its source file,
 * and after the loop each file's set is written in three formats to count what imports alike.
 */
#include "ir_corpus/whole_message.h"

#include <algorithm>
#include <map>
#include <set>

#include "infrared/converted_block.h"
#include "ir_corpus/match_bench.h"
#include "remote_files/remote_export.h"

namespace velmora::corpus {

WholeMessageFigures EvaluateWholeMessages(const RealCaptureSet& set) {
  WholeMessageFigures out;
  std::set<std::size_t> groups;
  std::map<std::string, std::vector<ExportedButton>> byFile;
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
    // The first button of a group to give a block stands for it; one skipped above leaves the
    // group open to an alias.
    if (groups.insert(button.Group).second) {
      ++out.Signals;
      byFile[button.File].push_back({button.Name, block});
      if (!frame || frame->Cut) {
        ++out.CutSignals;
        out.Cut.push_back(label);
      }
    }
    const std::optional<TransmitSignal> sent = SignalForSending(block);
    const std::vector<RemoteDataBlock> again =
        sent ? TrainBlocks(sent->Durations) : std::vector<RemoteDataBlock>{};
    const bool cut = !frame || frame->Cut;
    // A block with no signal to send leaves `again` empty and so counts as differing.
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
  for (const auto& [file, buttons] : byFile) {
    for (ExportFormat format :
         {ExportFormat::kLircdConf, ExportFormat::kIrSignals, ExportFormat::kPronto}) {
      const ExportResult written = WriteRemoteFile(format, "remote", buttons);
      out.Written += written.Written.size();
      out.ImportedAlike += written.Written.size() - written.Differing.size();
    }
  }
  return out;
}

}  // namespace velmora::corpus
