/*
 * Takes modelled samples through capture text into blocks, and runs blocks against a table of
 * learned ones. MatchBench remembers an owner for each row twice, by record address for Ran and by
 * row number for OwnerOfRow. Learn must come before Ran for a row to be found.
 */
#include "ir_corpus/match_bench.h"

#include <memory>

#include "command_table/settings.h"
#include "infrared/capture_conversion.h"
#include "infrared/press_conversion.h"
#include "ir_corpus/capture_writer.h"
#include "ir_corpus/receiver_model.h"
#include "matching/compare.h"

namespace velmora::corpus {
namespace {

// Stands in for running a command: it notes the matched record and reports success. Ran then looks
// the owner up by that address.
class FirstRun final : public ICommandRunner {
 public:
  bool RunMatchedCommand(const CommandPtr& command) override {
    ran = command.get();
    return true;
  }
  const TVelmoraCommands* ran = nullptr;
};

class NoLog final : public IMatchLog {
 public:
  bool Enabled() override { return false; }
  void Write(const std::string&) override {}
  std::string DecimalSeparator() override { return "."; }
};

}  // namespace

std::vector<RemoteDataBlock> CaptureBlocks(const std::vector<PulseSample>& samples, bool irCtl) {
  const std::string text = irCtl ? WriteIrCtlText(samples) : WriteMode2Text(samples);
  return ConvertCapture(text).Blocks;
}

// The first refusal found wins; the capture's own error is used only when no press gives one.
// Empty means neither was found.
std::string CaptureRefusal(const std::vector<PulseSample>& samples) {
  const CaptureConversion converted = ConvertCapture(WriteMode2Text(samples));
  for (const IrPress& press : converted.Presses) {
    const std::string refusal = RefusalOf(press);
    if (!refusal.empty())
      return refusal;
  }
  return converted.Error ? converted.Error->Message : std::string();
}

std::vector<RemoteDataBlock> TrainBlocks(const std::vector<std::uint32_t>& train) {
  // Half a second of quiet before and the receiver's timeout after mark both ends of the train.
  std::vector<PulseSample> samples = {PulseSample{PulseKind::kSpace, 500000}};
  for (std::size_t i = 0; i < train.size(); ++i)
    samples.push_back(PulseSample{i % 2 == 0 ? PulseKind::kPulse : PulseKind::kSpace, train[i]});
  samples.push_back(PulseSample{PulseKind::kTimeout, ReceiverModel{}.ReceiverTimeout});
  return CaptureBlocks(samples);
}

MatchBench::MatchBench(int matchLength) {
  settings_.SafeMatchLimit = SafeMatchLimit(AppSettings{}.SafeMatchThreshold);
  if (matchLength > 0)
    settings_.MatchLength = matchLength;
}

void MatchBench::Learn(const RemoteDataBlock& block, const std::string& caption,
                       std::size_t owner) {
  auto record = std::make_shared<TVelmoraCommands>();
  record->Caption = caption;
  record->SetRemoteData(block);
  owners_[record.get()] = owner;
  // Must grow in step with the table: a row added or removed through Table() would shift the
  // owners.
  rowOwners_.push_back(owner);
  table_.Append(record);
}

MatchBench::Run MatchBench::Ran(const RemoteDataBlock& block) {
  FirstRun runner;
  NoLog log;
  RunMatchPass(table_, PackedPattern::From(block), settings_, runner, log);
  if (runner.ran == nullptr)
    return {};
  // Learned points into the matched record, so it holds only as long as that row does.
  return Run{owners_.at(runner.ran), &runner.ran->RemoteData};
}

std::size_t MatchBench::OwnerOfRow(std::size_t row) const {
  return rowOwners_.at(row);
}

}  // namespace velmora::corpus
