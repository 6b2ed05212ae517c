// Real captures of real remotes (a public database's IR signals files): every button learned
// from its capture into one table, then its later presses (the capture's own repetition, and
// the capture through a modelled receiver) matched by the receive loop's match pass with the
// settings' defaults; the table of own / another / nothing / cannot be learned, and how it moves
// with the receiver's pulse bias, scatter and clock.
//
//   real_captures_bench [CAPTURES_DIR] [--seeds=N] [--wrong=N] [--failing=N] [--bias=US]
//                       [--jitter=US] [benchmark options]
//
// --bias and --jitter fix the table's receiver (by default a bias drawn from -40..80 µs and a
// scatter of 25 µs).
// --failing=N lists, for each category, N buttons that could not be learned (and why) or whose
// presses ran nothing.
//
// The folder defaults to $VELMORA_REAL_CAPTURES, else ../shared/real-captures beside the
// source tree.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "ir_corpus/real_capture_evaluation.h"
#include "ir_corpus/real_capture_set.h"

namespace velmora::corpus {
namespace {

std::string gDir;
int gSeeds = 3;
std::size_t gWrongShown = 20;
std::size_t gFailingShown = 0;
// The receiver of the table, when given: a fixed bias and a scatter.
std::optional<double> gBias;
std::optional<double> gJitter;

const RealCaptureSet& TheSet() {
  static const RealCaptureSet set = [] {
    RealCaptureSet loaded = LoadRealCaptures(gDir);
    std::printf("%s: %zu files, %zu buttons\n", gDir.c_str(), loaded.Files, loaded.Buttons.size());
    for (const std::string& skipped : loaded.Skipped)
      std::printf("  left out: %s\n", skipped.c_str());
    return loaded;
  }();
  return set;
}

void Count(benchmark::State& state, const RealEvaluation& result) {
  state.counters["buttons"] = static_cast<double>(result.All.Buttons);
  state.counters["own%"] = 100.0 * result.All.OwnShare();
  state.counters["another"] = static_cast<double>(result.All.WrongRows());
  state.counters["nothing%"] = 100.0 * result.All.NothingShare();
  state.counters["unlearnable%"] = 100.0 * (1 - result.All.LearnedShare());
}

void BM_RealCaptures(benchmark::State& state) {
  if (TheSet().Buttons.empty()) {
    state.SkipWithError("no captures found: give the folder or set VELMORA_REAL_CAPTURES");
    return;
  }
  RealOptions options;
  options.Seeds = gSeeds;
  options.WrongRowsShown = gWrongShown;
  options.FailingShown = gFailingShown;
  if (gBias)
    options.Receiver.BiasLow = options.Receiver.BiasHigh = *gBias;
  if (gJitter)
    options.Receiver.Jitter = *gJitter;
  RealEvaluation result;
  for (auto _ : state)
    result = EvaluateRealCaptures(TheSet(), options);
  std::printf(
      "\nreal captures, %d receiver presses a button (bias %.0f..%.0f us, jitter %.0f us, "
      "clock +-%.1f %%) and the captures' repetitions:\n%s",
      options.Seeds, options.Receiver.BiasLow, options.Receiver.BiasHigh, options.Receiver.Jitter,
      100 * options.Receiver.ClockHigh, FormatRealEvaluation(result).c_str());
  if (!result.WrongRowPresses.empty())
    std::printf("  the first wrong-row presses:\n");
  for (const std::string& press : result.WrongRowPresses)
    std::printf("    %s\n", press.c_str());
  for (const auto& [category, buttons] : result.FailingButtons) {
    if (!buttons.empty())
      std::printf("  %s: buttons that could not be learned or whose presses ran nothing\n",
                  category.c_str());
    for (const std::string& button : buttons)
      std::printf("    %s\n", button.c_str());
  }
  std::fflush(stdout);
  Count(state, result);
}
BENCHMARK(BM_RealCaptures)->Iterations(1)->Unit(benchmark::kSecond);

struct SweepPoint {
  const char* Axis;
  double Bias;
  double Jitter;
  double Clock;
};

// One axis at a time around the middle (bias 0, jitter 25 µs, clock 0), and the corner of the
// goal.
constexpr SweepPoint kSweep[] = {
    {"bias", -100, 25, 0},   {"bias", -40, 25, 0},       {"bias", 0, 25, 0},
    {"bias", 80, 25, 0},     {"bias", 200, 25, 0},       {"jitter", 0, 0, 0},
    {"jitter", 0, 40, 0},    {"jitter", 0, 60, 0},       {"clock", 0, 25, -0.005},
    {"clock", 0, 25, 0.005}, {"corner", 200, 40, 0.005},
};

void BM_ReceiverSweep(benchmark::State& state) {
  if (TheSet().Buttons.empty()) {
    state.SkipWithError("no captures found: give the folder or set VELMORA_REAL_CAPTURES");
    return;
  }
  std::string table =
      "\nreceiver sweep (receiver presses only):\n"
      "  axis     bias us  jitter us  clock %       own  another  cannot be learned\n";
  RealEvaluation middle;
  for (auto _ : state) {
    for (const SweepPoint& point : kSweep) {
      RealOptions options;
      options.Seeds = gSeeds;
      options.Repetitions = false;
      options.WrongRowsShown = 0;
      options.Receiver = {point.Bias, point.Bias, point.Jitter, point.Clock, point.Clock};
      const RealEvaluation result = EvaluateRealCaptures(TheSet(), options);
      char line[160];
      std::snprintf(line, sizeof line, "  %-8s %7.0f %10.0f %8.1f %8.2f%% %8zu %8.2f%%\n",
                    point.Axis, point.Bias, point.Jitter, 100 * point.Clock,
                    100 * result.All.OwnShare(), result.All.WrongRows(),
                    100 * (1 - result.All.LearnedShare()));
      table += line;
      if (point.Bias == 0 && point.Jitter == 25 && point.Clock == 0)
        middle = result;
    }
  }
  std::printf("%s  (the middle, bias 0, jitter 25 us, clock 0, stands on all three axes)\n",
              table.c_str());
  std::fflush(stdout);
  Count(state, middle);
}
BENCHMARK(BM_ReceiverSweep)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace velmora::corpus

int main(int argc, char** argv) {
  using velmora::corpus::gDir;
  std::vector<char*> rest = {argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--seeds=", 8) == 0)
      velmora::corpus::gSeeds = std::atoi(argv[i] + 8);
    else if (std::strncmp(argv[i], "--wrong=", 8) == 0)
      velmora::corpus::gWrongShown = static_cast<std::size_t>(std::atoi(argv[i] + 8));
    else if (std::strncmp(argv[i], "--bias=", 7) == 0)
      velmora::corpus::gBias = std::atof(argv[i] + 7);
    else if (std::strncmp(argv[i], "--jitter=", 9) == 0)
      velmora::corpus::gJitter = std::atof(argv[i] + 9);
    else if (std::strncmp(argv[i], "--failing=", 10) == 0)
      velmora::corpus::gFailingShown = static_cast<std::size_t>(std::atoi(argv[i] + 10));
    else if (std::strncmp(argv[i], "--", 2) != 0)
      gDir = argv[i];
    else
      rest.push_back(argv[i]);
  }
  if (gDir.empty()) {
    const char* env = std::getenv("VELMORA_REAL_CAPTURES");
    gDir = env != nullptr && *env != '\0' ? env : VELMORA_SOURCE_DIR "/../shared/real-captures";
  }
  int restCount = static_cast<int>(rest.size());
  benchmark::Initialize(&restCount, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
