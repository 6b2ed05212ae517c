// The conflict check's cost over a table of N learned commands: every pair compared. Most
// signals are unrelated; every 25th is a slightly varied copy of the one before, so that the
// check also has conflicts to report. Conflicts: the whole check on the table (lock, copy,
// comparisons on every processor, classification). CheckAfterLearning: one row against the
// rest. ClosePairs: the comparisons alone on one
// or two workers, at the default MatchLength and at the longest. OneByOne: the same pairs
// through the receive path's packed comparisons, one call each, for scale.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

#include "matching/close_pairs.h"
#include "session/signal_conflicts.h"
#include "support/fakes/test_signals.h"

namespace velmora {
namespace {

RemoteDataBlock TableSignal(unsigned index) {
  if (index % 25 != 24)
    return testing::Signal(index + 1);
  RemoteDataBlock copy = testing::Signal(index);
  copy[60] ^= 0x10;
  copy[90] ^= 0x01;
  return copy;
}

CommandTable& TableOf(int size) {
  static std::map<int, std::unique_ptr<CommandTable>> tables;
  auto& table = tables[size];
  if (!table) {
    table = std::make_unique<CommandTable>();
    for (int i = 0; i < size; ++i) {
      table->Append(
          testing::Record("Command " + std::to_string(i), TableSignal(static_cast<unsigned>(i))));
    }
  }
  return *table;
}

std::vector<PackedPattern> PatternsOf(int size) {
  std::vector<PackedPattern> patterns;
  for (int i = 0; i < size; ++i)
    patterns.push_back(PackedPattern::From(TableSignal(static_cast<unsigned>(i))));
  return patterns;
}

double PairsOf(int size) {
  return static_cast<double>(size) * (size - 1) / 2;
}

void BM_Conflicts(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const CommandTable& table = TableOf(size);
  ConflictSettings settings = ConflictSettingsOf(AppSettings{}, 2);
  std::size_t found = 0;
  for (auto _ : state)
    found = FindSignalConflicts(table, settings).size();
  state.counters["conflicts"] = static_cast<double>(found);
  state.counters["pairs/s"] = benchmark::Counter(
      PairsOf(size) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Conflicts)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The check right after learning, on the desktop program's GUI thread: one signal (a row in
// the middle) against every other learned command.
void BM_CheckAfterLearning(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const CommandTable& table = TableOf(size);
  const ConflictSettings settings = ConflictSettingsOf(AppSettings{}, 0);
  const auto row = static_cast<std::size_t>(size / 2);
  for (auto _ : state)
    benchmark::DoNotOptimize(ConflictsOfRow(table, row, settings));
}
BENCHMARK(BM_CheckAfterLearning)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// range(0): commands, range(1): MatchLength, range(2): workers.
void BM_ClosePairs(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const std::vector<PackedPattern> patterns = PatternsOf(size);
  ComparisonSettings settings;
  settings.MatchLength = static_cast<int>(state.range(1));
  const auto workers = static_cast<unsigned>(state.range(2));
  for (auto _ : state)
    benchmark::DoNotOptimize(FindClosePairs(patterns, settings, 2, workers));
  state.counters["pairs/s"] = benchmark::Counter(
      PairsOf(size) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ClosePairs)
    ->Args({10000, 700, 1})
    ->Args({10000, 700, 2})
    ->Args({10000, 1920, 1})
    ->Args({10000, 1920, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_OneByOne(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const std::vector<PackedPattern> patterns = PatternsOf(size);
  const ComparisonSettings settings;
  const PairJudge judge(settings, 2);
  for (auto _ : state) {
    std::size_t close = 0;
    for (std::size_t i = 0; i < patterns.size(); ++i) {
      for (std::size_t j = i + 1; j < patterns.size(); ++j)
        close += judge.Judge(ComparePair(patterns[i], patterns[j], settings)) != Closeness::kApart;
    }
    benchmark::DoNotOptimize(close);
  }
  state.counters["pairs/s"] = benchmark::Counter(
      PairsOf(size) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OneByOne)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
