/*
 * Scores how well buttons learned from one modelled press are recognised at later presses.
 * Evaluate puts a press of each button into a MatchBench table, and only then sends the later
 * presses through the match pass, so every row competes for each of them. The index into
 * corpus.Buttons is the owner of a row, which lets a result be traced back to its button and
 * Group. BlocksOf decides whether a press becomes blocks by the conversion or by NaiveBlock's
 * fixed sampling.
 */
#include "ir_corpus/corpus_evaluation.h"

#include "command_table/settings.h"
#include "infrared/capture_conversion.h"
#include "ir_corpus/capture_writer.h"
#include "ir_corpus/match_bench.h"
#include "session/signal_conflicts.h"

namespace velmora::corpus {
namespace {

// Both methods start from capture text, so the baseline samples the presses that the conversion
// found in that text and not the raw samples. It gives one block for each press.
std::vector<RemoteDataBlock> BlocksOf(const std::vector<PulseSample>& samples, bool irCtl,
                                      const EvaluationOptions& options) {
  if (options.Method == BlockMethod::kConversion)
    return CaptureBlocks(samples, irCtl);
  const std::string text = irCtl ? WriteIrCtlText(samples) : WriteMode2Text(samples);
  CaptureConversion converted = ConvertCapture(text);
  std::vector<RemoteDataBlock> blocks;
  for (const IrPress& press : converted.Presses)
    blocks.push_back(NaiveBlock(press, options.NaiveMicrosPerBit));
  return blocks;
}

}  // namespace

double Tally::OwnShare() const {
  return Presses() == 0 ? 0 : static_cast<double>(Own) / static_cast<double>(Presses());
}

Tally& Tally::operator+=(const Tally& other) {
  Own += other.Own;
  Another += other.Another;
  Nothing += other.Nothing;
  // Identical is a part of Own, so it is summed here but left out of Presses().
  Identical += other.Identical;
  return *this;
}

// Bit n holds the level at n * microsPerBit. With 100 µs a bit, a 250 µs pulse sets bits 0, 1 and
// 2, and a 300 µs space after it leaves bits 3, 4 and 5 clear. Bits past the end of the press stay
// 0, and whatever lies beyond the block is dropped.
RemoteDataBlock NaiveBlock(const IrPress& press, std::uint32_t microsPerBit) {
  RemoteDataBlock block{};
  std::uint64_t start = 0;
  std::size_t bit = 0;
  const auto fill = [&](std::uint64_t length, bool level) {
    const std::uint64_t end = start + length;
    while (bit < kBitpatternLength && static_cast<std::uint64_t>(bit) * microsPerBit < end) {
      if (level)
        block[bit / 8] = static_cast<std::uint8_t>(block[bit / 8] | (0x80U >> (bit % 8)));
      ++bit;
    }
    // The time moves on even when no sample fell into this stretch, so short durations do not
    // shift later bits.
    start = end;
  };
  for (const IrFrame& frame : press.Frames) {
    for (std::size_t i = 0; i < frame.Durations.size(); ++i)
      fill(frame.Durations[i], i % 2 == 0);
    // The gap is a space too: without it the next frame would be sampled too early.
    fill(frame.GapAfter, false);
  }
  return block;
}

Evaluation Evaluate(const Corpus& corpus, const EvaluationOptions& options) {
  Evaluation out;
  PressGenerator generator(options.Model, options.Seed);
  MatchBench bench(options.MatchLength);
  for (std::size_t b = 0; b < corpus.Buttons.size(); ++b) {
    const CorpusButton& button = corpus.Buttons[b];
    const LircRemote& remote = corpus.Remotes[button.Remote];
    // Press number 0 is the learned one; the matching loop counts from 1.
    const auto samples = generator.Press(remote, remote.Codes[button.Code].Code, 0);
    const std::vector<RemoteDataBlock> blocks = BlocksOf(samples, false, options);
    if (blocks.empty()) {
      // A button without a row is still pressed below, where it can run another button's row.
      ++out.NotLearned;
      continue;
    }
    bench.Learn(blocks.front(), button.Label, b);
  }
  out.Rows = bench.Table().Count();

  std::size_t wrong = 0;
  for (std::size_t b = 0; b < corpus.Buttons.size(); ++b) {
    const CorpusButton& button = corpus.Buttons[b];
    const LircRemote& remote = corpus.Remotes[button.Remote];
    Tally& tally = out.ByProtocol[button.Protocol];
    for (int k = 1; k <= options.PressesPerButton; ++k) {
      const auto samples = generator.Press(remote, remote.Codes[button.Code].Code, k);
      // Odd presses go through ir-ctl text and even ones through mode2, so both readers are
      // exercised.
      const std::vector<RemoteDataBlock> blocks = BlocksOf(samples, k % 2 == 1, options);
      // A press counts by its worst block: one that ran another row spoils it.
      int verdict = blocks.empty() ? 1 : 0;
      std::string what = blocks.empty() ? "no block" : "";
      bool identical = !blocks.empty();
      // Verdict 0 is the own row, 1 nothing and 2 another's row. It only rises, so the order of
      // the blocks does not change the tally.
      for (const RemoteDataBlock& block : blocks) {
        const MatchBench::Run run = bench.Ran(block);
        if (run.Owner == MatchBench::kNone) {
          verdict = std::max(verdict, 1);
          what = "nothing";
        } else if (corpus.Buttons[run.Owner].Group != button.Group) {
          verdict = 2;
          what = corpus.Buttons[run.Owner].Label;
        } else {
          identical = identical && *run.Learned == block;
        }
      }
      if (verdict == 0) {
        ++tally.Own;
        tally.Identical += identical ? 1 : 0;
      } else {
        (verdict == 1 ? tally.Nothing : tally.Another) += 1;
        // Presses that ran another row matter most: they are always listed first.
        const std::string line = button.Label + " press " + std::to_string(k) + ": " + what;
        // `wrong` is the end of the wrong-row lines at the front of the list. Twenty lines about
        // nothing still leave room for twenty of these.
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
    const auto conflicts =
        FindSignalConflicts(bench.Table(), ConflictSettingsOf(AppSettings{}, 2.0));
    for (const SignalConflict& c : conflicts) {
      // Row and button numbers part once a button is not learned: without button 3, row 3 belongs
      // to button 4.
      const std::size_t a = bench.OwnerOfRow(c.EarlierRow);
      const std::size_t b = bench.OwnerOfRow(c.LaterRow);
      if (corpus.Buttons[a].Group == corpus.Buttons[b].Group)
        ++out.SameSignalPairs;
      else
        ++out.ConflictPairs;
    }
  }
  return out;
}

}  // namespace velmora::corpus
