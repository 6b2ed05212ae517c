// Pronto hex: a learned code ("0000"), its carrier as the number of the Pronto's clock periods
// (0.241246 µs) in one carrier period, then every pulse and space in carrier periods. The
// signal is the code's once-sequence (what one press sends), its repeat-sequence empty.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "remote_files/export_signal.h"

namespace velmora {
namespace {

constexpr double kProntoClock = 0.241246;  // µs

std::string Word(long value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04lX", std::clamp(value, 0L, 0xFFFFL));
  return text;
}

}  // namespace

std::string WriteProntoText(std::string_view, const std::vector<ExportSignal>& signals) {
  std::string out;
  for (const ExportSignal& signal : signals) {
    const long frequencyWord = std::max(1L, std::lround(1e6 / (signal.CarrierHz * kProntoClock)));
    const double period = static_cast<double>(frequencyWord) * kProntoClock;
    std::vector<std::uint32_t> durations = signal.Durations;
    durations.push_back(kTrailingGap);
    out += signal.Name + ": 0000 " + Word(frequencyWord) + " " +
           Word(static_cast<long>(durations.size() / 2)) + " 0000";
    for (std::uint32_t d : durations)
      out += " " + Word(std::max(1L, std::lround(d / period)));
    out += "\n";
  }
  return out;
}

}  // namespace velmora
