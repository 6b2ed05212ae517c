// Pronto hex: a learned code ("0000"), its carrier as the number of the Pronto's clock periods
// (0.241246 µs) in one carrier period, then every pulse and space in carrier periods. The
// signal is the code's once-sequence (what one press sends), its repeat-sequence empty.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "infrared/timing_grid.h"
#include "remote_files/export_signal.h"

namespace velmora {
namespace {

constexpr double kProntoClock = 0.241246;  // µs

struct ProntoCode {
  long FrequencyWord = 0;
  std::vector<long> Periods;
};

std::string Word(long value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04lX", std::clamp(value, 0L, 0xFFFFL));
  return text;
}

std::uint32_t HertzOf(long frequencyWord) {
  return static_cast<std::uint32_t>(std::lround(1e6 / (frequencyWord * kProntoClock)));
}

ProntoCode CodeAt(const std::vector<std::uint32_t>& durations, long frequencyWord, double offset) {
  ProntoCode code{frequencyWord, {}};
  const double period = frequencyWord * kProntoClock;
  for (std::uint32_t d : durations)
    code.Periods.push_back(std::clamp(std::lround(d / period + offset), 1L, 0xFFFFL));
  return code;
}

std::vector<std::uint32_t> DurationsOf(const ProntoCode& code) {
  const double period = code.FrequencyWord * kProntoClock;
  std::vector<std::uint32_t> durations;
  for (long periods : code.Periods)
    durations.push_back(static_cast<std::uint32_t>(std::lround(periods * period)));
  return durations;
}

// Whole carrier periods move each length by up to half a period (13 µs at 38 kHz), which can
// carry a length the block keeps across a line of its grid. So the code is the first of a few
// that a reader turns into the row's block again: the nearest periods, then the periods of a
// carrier a step off (within the same whole kHz the block keeps), then lengths rounded a
// quarter period down or up; the nearest when none does.
ProntoCode CodeOf(const ExportSignal& signal) {
  std::vector<std::uint32_t> durations = signal.Durations;
  durations.push_back(kTrailingGap);
  const long nominal = std::max(1L, std::lround(1e6 / (signal.CarrierHz * kProntoClock)));
  const ProntoCode nearest = CodeAt(durations, nominal, 0);
  for (double offset : {0.0, -0.25, 0.25}) {
    for (long word : {nominal, nominal - 1, nominal + 1}) {
      if (word < 1 || CarrierCode(HertzOf(word)) != CarrierCode(HertzOf(nominal)))
        continue;
      ProntoCode code = CodeAt(durations, word, offset);
      if (BlockOfDurations(DurationsOf(code)) == signal.Block)
        return code;
    }
  }
  return nearest;
}

}  // namespace

std::string WriteProntoText(std::string_view, const std::vector<ExportSignal>& signals) {
  std::string out;
  for (const ExportSignal& signal : signals) {
    const ProntoCode code = CodeOf(signal);
    out += signal.Name + ": 0000 " + Word(code.FrequencyWord) + " " +
           Word(static_cast<long>(code.Periods.size() / 2)) + " 0000";
    for (long periods : code.Periods)
      out += " " + Word(periods);
    out += "\n";
  }
  return out;
}

}  // namespace velmora
