// What is sent is what was received: every raw capture of real remotes learned, its block sent
// as a transmitter sends it and received again; how many signals the blocks hold whole and how
// many captures come back as the very same block. The folder is $VELMORA_REAL_CAPTURES, else
// ../shared/real-captures beside the source tree.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ir_corpus/real_capture_set.h"
#include "ir_corpus/whole_message.h"

namespace velmora::corpus {
namespace {

std::string CapturesDir() {
  const char* env = std::getenv("VELMORA_REAL_CAPTURES");
  return env != nullptr && *env != '\0' ? env : VELMORA_SOURCE_DIR "/../shared/real-captures";
}

void BM_WholeMessages(benchmark::State& state) {
  const std::string dir = CapturesDir();
  const RealCaptureSet set = LoadRealCaptures(dir);
  if (set.Buttons.empty()) {
    state.SkipWithError("no captures found: set VELMORA_REAL_CAPTURES");
    return;
  }
  WholeMessageFigures figures;
  for (auto _ : state)
    figures = EvaluateWholeMessages(set);
  std::printf(
      "\n%s: %zu files\n  raw captures that give a block: %zu, distinct signals %zu\n"
      "  signals held whole: %zu, cut (later frames or too long): %zu\n"
      "  captures whose sent signal is received as the same block: %zu of %zu (the same "
      "fingerprint: %zu; another block although held whole: %zu)\n"
      "  written to remote files (three formats, each signal once a format): %zu of %zu, "
      "imported again as the same block: %zu\n",
      dir.c_str(), set.Files, figures.Blocks, figures.Signals, figures.Signals - figures.CutSignals,
      figures.CutSignals, figures.SameBlock, figures.Blocks, figures.SameSignal,
      figures.DifferingWhole.size(), figures.Written, 3 * figures.Signals, figures.ImportedAlike);
  for (const std::string& label : figures.Cut)
    std::printf("    cut: %s\n", label.c_str());
  for (const std::string& label : figures.Differing)
    std::printf("    received as another block: %s\n", label.c_str());
  std::fflush(stdout);
  state.counters["signals"] = static_cast<double>(figures.Signals);
  state.counters["cut"] = static_cast<double>(figures.CutSignals);
  state.counters["differing"] = static_cast<double>(figures.Differing.size());
}
BENCHMARK(BM_WholeMessages)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace velmora::corpus

BENCHMARK_MAIN();
