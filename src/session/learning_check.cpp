/*
 * Compares a freshly learned signal in two ways, with the other samples received while learning
 * and with the table's other commands, and words the findings as log lines. CheckLearnedSignal()
 * derives one set of comparison settings and uses it for the table search and, in part, for the
 * samples. LearningCheckLines() then puts the line about the samples first and the conflicts after
 * it, in the order they were found.
 */
#include "session/learning_check.h"

#include <array>
#include <charconv>

namespace velmora {
namespace {

const std::string kHead = "Learning check: ";

std::string RowText(std::size_t row, const std::string& caption) {
  return "row " + std::to_string(row) + " (" + caption + ")";
}

// The ratio is a fraction and is shown in percent, so 0.985 reads 98.50%; the angle is in degrees
// already.
std::string Measures(const SignalConflict& c) {
  return "bit ratio " + TwoDecimals(c.Ratio * 100) + "%, angle " + TwoDecimals(c.Angle) + " Deg";
}

// Words the conflict from the learned command's side. With rows 2 and 5 in conflict and row 5
// learned, row 5 is shadowed and its button runs row 2; with row 2 learned, row 2 shadows row 5.
std::string ConflictLine(const SignalConflict& c, std::size_t row) {
  const std::string earlier = RowText(c.EarlierRow, c.EarlierCaption);
  const std::string later = RowText(c.LaterRow, c.LaterCaption);
  const bool learnedLater = c.LaterRow == row;
  // Tested first because table order does not decide here: the current tuner does. The order only
  // picks which command is named first.
  if (c.Kind == ConflictKind::kTunerShared) {
    return kHead + (learnedLater ? later : earlier) + " shares its button with " +
           (learnedLater ? earlier : later) + " of another tuner (" + Measures(c) +
           "): the command of the current tuner runs.";
  }
  if (learnedLater) {
    return kHead + later + " is shadowed by " + earlier + " (" + Measures(c) +
           "): its button runs row " + std::to_string(c.EarlierRow) + ".";
  }
  return kHead + earlier + " shadows " + later + " (" + Measures(c) + "): the button of row " +
         std::to_string(c.LaterRow) + " runs row " + std::to_string(c.EarlierRow) + ".";
}

std::string SamplesLine(const SampleAgreement& s, const AppSettings& settings) {
  const std::string count = std::to_string(s.Samples) + " signals";
  const std::string lowest = "lowest bit ratio " + TwoDecimals(s.LowestRatio * 100) +
                             "%, lowest angle " + TwoDecimals(s.LowestAngle) + " Deg";
  if (s.AllMatch())
    return kHead + "the " + count + " agree (" + lowest + "): each would match the others.";
  return kHead + "the " + count + " vary: " + std::to_string(s.PairsApart) + " of " +
         std::to_string(s.Pairs) + " pairs would not match each other (" + lowest +
         "; MatchThreshold " + TwoDecimals(settings.MatchThreshold * 100) + "%, " +
         (settings.SafeMatch
              ? "SafeMatchThreshold " + TwoDecimals(settings.SafeMatchThreshold) + " Deg"
              : std::string("safe match off")) +
         "). The button sends varying codes (a toggle bit, a repeat code): learn it "
         "differently or lower the threshold.";
}

}  // namespace

// std::to_chars ignores the locale, so the decimal sign is a point on every system: 2.5 gives
// "2.50".
std::string TwoDecimals(double value) {
  std::array<char, 64> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::fixed, 2);
  return std::string(buffer.data(), result.ptr);
}

LearningCheck CheckLearnedSignal(const CommandTable& table, std::size_t row,
                                 std::span<const RemoteDataBlock> samples,
                                 const AppSettings& settings) {
  // The margin is 0, as it is when the session rechecks its conflict marks, so a mark is kept or
  // dropped by the rule that set it.
  const ConflictSettings conflictSettings = ConflictSettingsOf(settings, 0);
  return {CompareSamples(samples, conflictSettings.Comparison),
          ConflictsOfRow(table, row, conflictSettings)};
}

std::vector<std::string> LearningCheckLines(const LearningCheck& check, std::size_t row,
                                            const AppSettings& settings) {
  std::vector<std::string> lines;
  // Without a pair nothing was compared, and a line saying that the signals agree would have no
  // ground.
  if (check.Samples.Pairs > 0)
    lines.push_back(SamplesLine(check.Samples, settings));
  for (const SignalConflict& conflict : check.Conflicts)
    lines.push_back(ConflictLine(conflict, row));
  return lines;
}

}  // namespace velmora
