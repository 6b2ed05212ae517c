/*
 * Measures how well buttons from real captures are learned and matched. Evaluator first learns one
 * press of each button into a MatchBench, then sends every button's later presses through the
 * match pass and adds each verdict to several overlapping tallies: category, source, protocol,
 * reading and repetition. Trains reach the conversion either unchanged (AsReceived) or altered by
 * a receiver model (ThroughReceiver). All vectors and row owners use the index into set.Buttons.
 * FormatRealEvaluation turns the finished tallies into a text table.
 */
#include "ir_corpus/real_capture_evaluation.h"

#include <cstdio>
#include <random>

#include "infrared/converted_block.h"
#include "infrared/ir_protocol.h"
#include "ir_corpus/match_bench.h"
#include "ir_corpus/receiver_model.h"

namespace velmora::corpus {
namespace {

// Also serves as a key of ByReading, so such buttons get a row of their own in the report.
constexpr const char* kNotRecognised = "not recognised";

double Share(std::size_t part, std::size_t whole) {
  return whole == 0 ? 0 : static_cast<double>(part) / static_cast<double>(whole);
}

// The durations stay as they are; only the quiet before and the timeout after are added. Even
// positions are pulses, so a train must start with one.
std::vector<PulseSample> AsReceived(const std::vector<std::uint32_t>& train) {
  std::vector<PulseSample> samples;
  samples.push_back(PulseSample{PulseKind::kSpace, 500000});
  for (std::size_t i = 0; i < train.size(); ++i)
    samples.push_back(PulseSample{i % 2 == 0 ? PulseKind::kPulse : PulseKind::kSpace, train[i]});
  samples.push_back(PulseSample{PulseKind::kTimeout, ReceiverModel{}.ReceiverTimeout});
  return samples;
}

// Draws a new pulse bias and clock for each press, both evenly from the receiver's ranges. With a
// clock range of -0.02 to 0.02, a draw of 0.75 gives a scale of 1.01. The same seed gives the same
// press again, but an extra draw before the generator is made would change them all.
std::vector<PulseSample> ThroughReceiver(const std::vector<std::uint32_t>& train,
                                         const RealReceiver& receiver, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  ReceiverModel model;
  model.PulseBias = receiver.BiasLow + unit(random) * (receiver.BiasHigh - receiver.BiasLow);
  model.Jitter = receiver.Jitter;
  const double scale =
      1.0 + receiver.ClockLow + unit(random) * (receiver.ClockHigh - receiver.ClockLow);
  PressGenerator generator(model, random());
  std::vector<PulseSample> samples;
  samples.push_back(PulseSample{PulseKind::kSpace, 500000});
  const std::vector<PulseSample> received = generator.Receive(train, scale);
  samples.insert(samples.end(), received.begin(), received.end());
  samples.push_back(PulseSample{PulseKind::kTimeout, model.ReceiverTimeout});
  return samples;
}

// Gives each press of each button its own seed, so a result does not depend on which presses came
// before. Button 2, press 5 adds 2000011 to the seed's part; presses of neighbouring buttons stay
// apart below 1000003 presses. The unsigned arithmetic may wrap, which is well defined.
std::uint64_t PressSeed(std::uint64_t seed, std::size_t button, int press) {
  return seed * 0x9E3779B97F4A7C15ULL + button * 1000003ULL + static_cast<std::uint64_t>(press);
}

std::string ReadingOf(const RemoteDataBlock& block) {
  const auto frame = ConvertedFrameOf(block);
  if (!frame || frame->Protocol == IrProtocol::kUnknown)
    return kNotRecognised;
  return IrProtocolName(frame->Protocol);
}

std::string Label(const RealButton& button) {
  return button.File + ": " + button.Name;
}

// Good for one Run, since that moves the result out. It keeps references to the set and the
// options, so both must outlive it.
class Evaluator {
 public:
  Evaluator(const RealCaptureSet& set, const RealOptions& options)
      : set_(set),
        options_(options),
        learned_(set.Buttons.size(), false),
        readings_(set.Buttons.size()),
        nothing_(set.Buttons.size(), 0),
        presses_(set.Buttons.size(), 0) {}

  RealEvaluation Run() {
    // Comes first because Press needs the full table as well as learned_ and readings_.
    Learn();
    for (std::size_t b = 0; b < set_.Buttons.size(); ++b) {
      const RealButton& button = set_.Buttons[b];
      for (int k = 1; k <= options_.Seeds; ++k) {
        // The button is learned from Train, so odd presses use the toggled train where there is
        // one: with 4 seeds, presses 1 and 3 are toggled, 2 and 4 are not.
        const auto& train = k % 2 == 1 && !button.Toggled.empty() ? button.Toggled : button.Train;
        Press(b, ThroughReceiver(train, options_.Receiver, PressSeed(options_.Seed, b, k)),
              "receiver press " + std::to_string(k), false);
      }
      // The repetition goes in without the receiver model, and its result also counts in the
      // Repetitions tally.
      if (options_.Repetitions && !button.Repetition.empty())
        Press(b, AsReceived(button.Repetition), "its repetition", true);
      // Waits until all presses of the button are counted, to report them in one line. Buttons
      // that could not be learned already got theirs in Learn.
      if (learned_[b] && nothing_[b] > 0)
        Failing(button, Label(button) + " (" + readings_[b] + "): nothing at " +
                            std::to_string(nothing_[b]) + " of " + std::to_string(presses_[b]) +
                            " presses");
    }
    // Summed over categories only, as each button has exactly one; adding the other groupings
    // would count presses again.
    for (const auto& [category, tally] : out_.ByCategory)
      out_.All += tally;
    return std::move(out_);
  }

 private:
  void Learn() {
    // Collects the buttons by their learned block, to find those that the match pass cannot tell
    // apart.
    std::map<RemoteDataBlock, std::vector<std::size_t>> byBlock;
    for (std::size_t b = 0; b < set_.Buttons.size(); ++b) {
      const RealButton& button = set_.Buttons[b];
      RealTally& category = out_.ByCategory[button.Category];
      RealTally& source = button.Raw ? out_.RawCaptures : out_.DecodedEntries;
      // Only entries that are not raw are counted by protocol. The pointer stays good because a
      // std::map does not move its elements.
      RealTally* protocol = button.Raw ? nullptr : &out_.ByEntryProtocol[button.Protocol];
      ++category.Buttons;
      ++source.Buttons;
      if (protocol != nullptr)
        ++protocol->Buttons;
      // A raw train is learned unchanged, any other goes through the receiver model as press 0, a
      // number the later presses do not use.
      const std::vector<PulseSample> press =
          button.Raw
              ? AsReceived(button.Train)
              : ThroughReceiver(button.Train, options_.Receiver, PressSeed(options_.Seed, b, 0));
      const std::vector<RemoteDataBlock> blocks = CaptureBlocks(press);
      if (blocks.empty()) {
        Failing(button, Label(button) + ": cannot be learned: " + CaptureRefusal(press));
        ++category.NotLearned;
        ++source.NotLearned;
        if (protocol != nullptr)
          ++protocol->NotLearned;
        continue;
      }
      learned_[b] = true;
      readings_[b] = ReadingOf(blocks.front());
      // Counts learned buttons only, so a share of unlearned ones would mean nothing for readings.
      ++out_.ByReading[readings_[b]].Buttons;
      bench_.Learn(blocks.front(), Label(button), b);
      byBlock[blocks.front()].push_back(b);
    }
    out_.Rows = bench_.Table().Count();
    for (const auto& [block, buttons] : byBlock) {
      for (std::size_t i = 0; i < buttons.size(); ++i) {
        for (std::size_t j = i + 1; j < buttons.size(); ++j) {
          // Buttons of one Group send the same signal and may share a block. Three equal blocks
          // from groups A, A and B count as two pairs.
          if (set_.Buttons[buttons[i]].Group != set_.Buttons[buttons[j]].Group)
            ++out_.IdenticalPairs;
        }
      }
    }
  }

  // A press counts by its worst block: one that ran another row spoils it. A block that ran
  // nothing beside one that ran the own row leaves the press its own: the user saw its command.
  void Press(std::size_t b, const std::vector<PulseSample>& samples, const std::string& which,
             bool repetition) {
    // The verdict starts at nothing, which also covers a press that gives no block. Another's row
    // overrides any verdict and is never taken back; if several wrong rows ran, the last one is
    // named.
    const RealButton& button = set_.Buttons[b];
    enum class Verdict { kOwn, kNothing, kAnother } verdict = Verdict::kNothing;
    std::size_t wrongOwner = MatchBench::kNone;
    for (const RemoteDataBlock& block : CaptureBlocks(samples)) {
      const std::size_t owner = bench_.Ran(block).Owner;
      if (owner == MatchBench::kNone)
        continue;
      if (set_.Buttons[owner].Group != button.Group) {
        verdict = Verdict::kAnother;
        wrongOwner = owner;
      } else if (verdict == Verdict::kNothing) {
        verdict = Verdict::kOwn;
      }
    }
    ++presses_[b];
    nothing_[b] += verdict == Verdict::kNothing ? 1 : 0;
    // One press is added to each tally it belongs to, so these must not be summed with each other.
    std::vector<RealTally*> tallies = {&out_.ByCategory[button.Category],
                                       button.Raw ? &out_.RawCaptures : &out_.DecodedEntries};
    if (learned_[b])
      tallies.push_back(&out_.ByReading[readings_[b]]);
    if (!button.Raw)
      tallies.push_back(&out_.ByEntryProtocol[button.Protocol]);
    if (repetition)
      tallies.push_back(&out_.Repetitions);
    for (RealTally* tally : tallies) {
      // A button without a row has no fair chance to match, so its presses stay out of Own,
      // Nothing and Another. Only a wrong row is noted, in a count of its own.
      if (!learned_[b]) {
        tally->AnotherUnlearned += verdict == Verdict::kAnother ? 1 : 0;
        continue;
      }
      switch (verdict) {
        case Verdict::kOwn:
          ++tally->Own;
          break;
        case Verdict::kNothing:
          ++tally->Nothing;
          break;
        case Verdict::kAnother:
          ++tally->Another;
          break;
      }
    }
    // One line a button: a button that goes wrong mostly goes wrong at every press.
    if (verdict == Verdict::kAnother && lastListed_ != b &&
        out_.WrongRowPresses.size() < options_.WrongRowsShown) {
      // Remembering the last button is enough because Run sends all presses of a button in a row.
      // The starting value kNone is no button's index.
      lastListed_ = b;
      out_.WrongRowPresses.push_back(Label(button) + " (" + which + ") ran " +
                                     Label(set_.Buttons[wrongOwner]));
    }
  }

  void Failing(const RealButton& button, std::string line) {
    // The limit holds for each category, so one with many failures does not crowd out the others.
    // Lines past it are dropped, while the tallies still count them.
    std::vector<std::string>& shown = out_.FailingButtons[button.Category];
    if (shown.size() < options_.FailingShown)
      shown.push_back(std::move(line));
  }

  const RealCaptureSet& set_;
  const RealOptions& options_;
  MatchBench bench_;
  std::vector<bool> learned_;
  std::vector<std::string> readings_;
  std::vector<std::size_t> nothing_;
  std::vector<std::size_t> presses_;
  RealEvaluation out_;
  std::size_t lastListed_ = MatchBench::kNone;
};

}  // namespace

double RealTally::OwnShare() const {
  return Share(Own, Presses());
}

double RealTally::NothingShare() const {
  return Share(Nothing, Presses());
}

// No buttons counts as all learned, so an empty tally shows 0% as not learnable. With 3 of 40 not
// learned the share is 0.925, and the report prints 7.50%.
double RealTally::LearnedShare() const {
  return Buttons == 0 ? 1 : 1 - Share(NotLearned, Buttons);
}

RealTally& RealTally::operator+=(const RealTally& other) {
  Own += other.Own;
  Another += other.Another;
  Nothing += other.Nothing;
  AnotherUnlearned += other.AnotherUnlearned;
  Buttons += other.Buttons;
  NotLearned += other.NotLearned;
  return *this;
}

RealEvaluation EvaluateRealCaptures(const RealCaptureSet& set, const RealOptions& options) {
  return Evaluator(set, options).Run();
}

std::string FormatRealEvaluation(const RealEvaluation& evaluation) {
  std::string out;
  // Shared by every row: each piece is appended to `out` before the next overwrites it. snprintf
  // cuts a piece that is too long instead of writing past the end.
  char line[200];
  // `learnable` adds the last column. It is off for repetitions, which never count buttons, and
  // for readings, which count only learned ones.
  const auto row = [&](const std::string& name, const RealTally& t, bool learnable) {
    std::snprintf(line, sizeof line, "  %-28s %8zu %7.2f%% %8zu %7.2f%%", name.c_str(), t.Presses(),
                  100 * t.OwnShare(), t.WrongRows(), 100 * t.NothingShare());
    out += line;
    if (learnable) {
      std::snprintf(line, sizeof line, " %7.2f%% of %zu", 100 * (1 - t.LearnedShare()), t.Buttons);
      out += line;
    }
    out += '\n';
  };
  std::snprintf(line, sizeof line, "  %-28s %8s %8s %8s %8s %s\n", "", "presses", "own", "another",
                "nothing", "cannot be learned (of buttons)");
  out += line;
  row("all", evaluation.All, true);
  row("real second frames only", evaluation.Repetitions, false);
  row("raw captures", evaluation.RawCaptures, true);
  row("decoded entries, encoded", evaluation.DecodedEntries, true);
  out += "  by category\n";
  for (const auto& [category, tally] : evaluation.ByCategory)
    row("  " + category, tally, true);
  out += "  decoded entries by protocol\n";
  for (const auto& [protocol, tally] : evaluation.ByEntryProtocol)
    row("  " + protocol, tally, true);
  out += "  by reading of the learned press\n";
  for (const auto& [reading, tally] : evaluation.ByReading)
    row("  " + reading, tally, false);
  std::snprintf(line, sizeof line,
                "  %zu rows; %zu pairs of different signals got byte-identical blocks\n",
                evaluation.Rows, evaluation.IdenticalPairs);
  out += line;
  return out;
}

}  // namespace velmora::corpus
