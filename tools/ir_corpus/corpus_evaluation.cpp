/*
 * Measures how well presses are recognised after a single learning press. Evaluate generates a
 * press, writes it as capture text, converts that back to blocks and stores the first block as a
 * table row; later presses take the same path and run through the match pass. A map from record
 * pointer to button index links the row that ran to the button pressed, and the conflict count at
 * the end uses it too. Results are tallied by protocol, then summed.
 */
#include "ir_corpus/corpus_evaluation.h"

#include <memory>
#include <unordered_map>

#include "command_table/settings.h"
#include "infrared/capture_conversion.h"
#include "ir_corpus/capture_writer.h"
#include "matching/compare.h"
#include "receiver/match_pass.h"
#include "session/signal_conflicts.h"

namespace velmora::corpus {
namespace {

// Records which row the pass ran. A fresh one is made for each block, so a null pointer means that
// this block ran nothing.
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

// The samples go through text on purpose, so writer and converter are part of what is measured.
// The result may be empty, and callers must check before taking the first block.
std::vector<RemoteDataBlock> BlocksOf(const std::vector<PulseSample>& samples, bool irCtl,
                                      const EvaluationOptions& options) {
  const std::string text = irCtl ? WriteIrCtlText(samples) : WriteMode2Text(samples);
  CaptureConversion converted = ConvertCapture(text);
  if (options.Method == BlockMethod::kConversion)
    return converted.Blocks;
  std::vector<RemoteDataBlock> blocks;
  for (const IrPress& press : converted.Presses)
    blocks.push_back(NaiveBlock(press, options.NaiveMicrosPerBit));
  return blocks;
}

}  // namespace

double Tally::OwnShare() const {
  // Without presses the share is 0, which avoids dividing zero by zero.
  return Presses() == 0 ? 0 : static_cast<double>(Own) / static_cast<double>(Presses());
}

Tally& Tally::operator+=(const Tally& other) {
  Own += other.Own;
  Another += other.Another;
  Nothing += other.Nothing;
  // Identical is a subset of Own, so Presses leaves it out of its sum.
  Identical += other.Identical;
  return *this;
}

RemoteDataBlock NaiveBlock(const IrPress& press, std::uint32_t microsPerBit) {
  // Starts all zero, so only high samples need writing and the tail past the last frame stays low.
  RemoteDataBlock block{};
  std::uint64_t start = 0;
  std::size_t bit = 0;
  const auto fill = [&](std::uint64_t length, bool level) {
    const std::uint64_t end = start + length;
    // Bit n samples the time n * microsPerBit, and a duration covers its start but not its end. At
    // 100 µs, a 250 µs pulse sets bits 0 to 2 and a following 150 µs space leaves bit 3 clear,
    // giving 0xE0 so far.
    while (bit < kBitpatternLength && static_cast<std::uint64_t>(bit) * microsPerBit < end) {
      if (level)
        block[bit / 8] = static_cast<std::uint8_t>(block[bit / 8] | (0x80U >> (bit % 8)));
      ++bit;
    }
    start = end;
  };
  for (const IrFrame& frame : press.Frames) {
    // Frames begin with a pulse, so even positions are high.
    for (std::size_t i = 0; i < frame.Durations.size(); ++i)
      fill(frame.Durations[i], i % 2 == 0);
    // The gap advances the clock as well, keeping the next frame at its true distance.
    fill(frame.GapAfter, false);
  }
  return block;
}

Evaluation Evaluate(const Corpus& corpus, const EvaluationOptions& options) {
  Evaluation out;
  PressGenerator generator(options.Model, options.Seed);
  CommandTable table;
  std::unordered_map<const TVelmoraCommands*, std::size_t> buttonOf;
  for (std::size_t b = 0; b < corpus.Buttons.size(); ++b) {
    const CorpusButton& button = corpus.Buttons[b];
    const LircRemote& remote = corpus.Remotes[button.Remote];
    const auto samples = generator.Press(remote, remote.Codes[button.Code].Code, 0);
    const std::vector<RemoteDataBlock> blocks = BlocksOf(samples, false, options);
    // A button without a block gets no row, yet its later presses are still generated and counted
    // below.
    if (blocks.empty()) {
      ++out.NotLearned;
      continue;
    }
    auto record = std::make_shared<TVelmoraCommands>();
    record->Caption = button.Label;
    record->SetRemoteData(blocks.front());
    // Later lookups use at(), which throws for an unknown pointer, so each appended record must be
    // entered here.
    buttonOf[record.get()] = b;
    table.Append(record);
  }
  out.Rows = table.Count();

  MatchSettings settings;
  settings.SafeMatchLimit = SafeMatchLimit(AppSettings{}.SafeMatchThreshold);
  // Zero or less keeps the default length.
  if (options.MatchLength > 0)
    settings.MatchLength = options.MatchLength;
  NoLog log;
  std::size_t wrong = 0;
  for (std::size_t b = 0; b < corpus.Buttons.size(); ++b) {
    const CorpusButton& button = corpus.Buttons[b];
    const LircRemote& remote = corpus.Remotes[button.Remote];
    Tally& tally = out.ByProtocol[button.Protocol];
    // Press 0 was the one learned, so matching starts at 1.
    for (int k = 1; k <= options.PressesPerButton; ++k) {
      const auto samples = generator.Press(remote, remote.Codes[button.Code].Code, k);
      // Odd presses travel as ir-ctl text and even ones as mode2 text, while learning used mode2,
      // so both readers are exercised.
      const std::vector<RemoteDataBlock> blocks = BlocksOf(samples, k % 2 == 1, options);
      // A press counts by its worst block: one that ran another row spoils it.
      int verdict = blocks.empty() ? 1 : 0;
      std::string what = blocks.empty() ? "no block" : "";
      bool identical = !blocks.empty();
      for (const RemoteDataBlock& block : blocks) {
        FirstRun runner;
        RunMatchPass(table, PackedPattern::From(block), settings, runner, log);
        if (runner.ran == nullptr) {
          // The verdict is 0 for the own signal, 1 for nothing and 2 for another row. Taking the
          // maximum keeps an earlier 2.
          verdict = std::max(verdict, 1);
          what = "nothing";
        } else if (corpus.Buttons[buttonOf.at(runner.ran)].Group != button.Group) {
          verdict = 2;
          what = runner.ran->Caption;
        } else {
          // One block that differs from its learned row is enough to clear this for the whole
          // press.
          identical = identical && runner.ran->RemoteData == block;
        }
      }
      if (verdict == 0) {
        ++tally.Own;
        tally.Identical += identical ? 1 : 0;
      } else {
        (verdict == 1 ? tally.Nothing : tally.Another) += 1;
        // Presses that ran another row matter most: they are always listed first.
        const std::string line = button.Label + " press " + std::to_string(k) + ": " + what;
        // The count of wrong-row lines is also the insert position, so they stay in order ahead of
        // the rest. Lines for presses that ran nothing stop once the list holds 20, leaving room
        // for wrong rows up to 40.
        if (verdict == 2 && out.Mistakes.size() < 40)
          out.Mistakes.insert(out.Mistakes.begin() + static_cast<std::ptrdiff_t>(wrong++), line);
        else if (verdict == 1 && out.Mistakes.size() < 20)
          out.Mistakes.push_back(line);
      }
    }
  }
  for (const auto& [protocol, tally] : out.ByProtocol)
    out.Total += tally;

  if (options.Conflicts) {
    const auto conflicts = FindSignalConflicts(table, ConflictSettingsOf(AppSettings{}, 2.0));
    // Conflicts name rows by index, so the table must not change between the search and this
    // snapshot.
    const auto records = table.Snapshot();
    for (const SignalConflict& c : conflicts) {
      const std::size_t a = buttonOf.at(records[c.EarlierRow].get());
      const std::size_t b = buttonOf.at(records[c.LaterRow].get());
      if (corpus.Buttons[a].Group == corpus.Buttons[b].Group)
        ++out.SameSignalPairs;
      else
        ++out.ConflictPairs;
    }
  }
  return out;
}

}  // namespace velmora::corpus
