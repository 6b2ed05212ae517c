// The command scan's cost: finding each new record's twin by identity key, indexed against the
// first-match search that recomputes every record's key.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "command_table/command_category.h"
#include "command_table/command_table.h"
#include "matching/bit_pattern.h"
#include "web/register_command.h"

namespace velmora {
namespace {

// The two sizes multiply to 10 * 1000 = 10,000 records for every benchmark here. The linear first
// scan grows with the square of that product, so doubling either size roughly quadruples its time.
constexpr int kTuners = 10;
constexpr int kChannelsPerTuner = 1000;

// The channel records of a large recorder, as a scan creates them.
std::vector<CommandPtr> ChannelRecords() {
  std::vector<CommandPtr> records;
  for (int tuner = 1; tuner <= kTuners; ++tuner) {
    for (int channel = 0; channel < kChannelsPerTuner; ++channel) {
      auto record = std::make_shared<TVelmoraCommands>();
      record->Category = ccChannelSelect;
      record->Caption = "CH " + std::to_string(tuner) + "-" + std::to_string(channel);
      record->Command = "cnt?z=" + std::to_string(TextHash(record->Caption));
      record->BeforeCommandCaption = "Tuner " + std::to_string(tuner);
      record->BeforeCommand = "cnt?d=" + std::to_string(tuner);
      records.push_back(std::move(record));
    }
  }
  return records;
}

// Each record is copy-constructed into a new object. Copying only the shared pointers would let a
// merge or a move in one iteration change the source records of the next.
std::vector<CommandPtr> Copies(const std::vector<CommandPtr>& records) {
  std::vector<CommandPtr> copies;
  for (const CommandPtr& record : records) {
    copies.push_back(std::make_shared<TVelmoraCommands>(*record));
  }
  return copies;
}

// A first scan: 10,000 records registered into an empty table (every look-up misses).
void BM_RegisterFirstScanIndexed(benchmark::State& state) {
  const std::vector<CommandPtr> records = ChannelRecords();
  for (auto _ : state) {
    // Making the empty table and the copies stays out of the measured time; their destruction at
    // the end of the loop body falls inside it, here and in the linear variant alike.
    state.PauseTiming();
    CommandTable table;
    std::vector<CommandPtr> fresh = Copies(records);
    state.ResumeTiming();
    for (CommandPtr& record : fresh)
      RegisterCommand(table, std::move(record));
    benchmark::DoNotOptimize(table.Count());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(records.size()));
}
BENCHMARK(BM_RegisterFirstScanIndexed)->Unit(benchmark::kMillisecond);

void BM_RegisterFirstScanLinear(benchmark::State& state) {
  const std::vector<CommandPtr> records = ChannelRecords();
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<CommandPtr> table;
    std::vector<CommandPtr> fresh = Copies(records);
    state.ResumeTiming();
    for (CommandPtr& record : fresh) {
      // A miss walks the whole table built so far, so record n costs n - 1 key computations:
      // 10,000 misses add up to 49,995,000.
      if (CommandPtr twin = FindFirstByIdentityKeyLinear(table, record->IdentityKey())) {
        twin->CopyFrom(*record, false);
      } else {
        table.push_back(std::move(record));
      }
    }
    benchmark::DoNotOptimize(table.size());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(records.size()));
}
// The single iteration is fixed because one pass is already quadratic in the record count.
BENCHMARK(BM_RegisterFirstScanLinear)->Unit(benchmark::kMillisecond)->Iterations(1);

// A repeated scan: the same 10,000 records again, every one merged into its twin.
void BM_RegisterRescanIndexed(benchmark::State& state) {
  const std::vector<CommandPtr> records = ChannelRecords();
  // The table outlives the iterations and is filled before timing starts, so even the first
  // measured pass finds a twin for each record.
  CommandTable table;
  for (const CommandPtr& record : Copies(records))
    RegisterCommand(table, record);
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<CommandPtr> fresh = Copies(records);
    state.ResumeTiming();
    for (CommandPtr& record : fresh)
      RegisterCommand(table, std::move(record));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(records.size()));
}
BENCHMARK(BM_RegisterRescanIndexed)->Unit(benchmark::kMillisecond);

// One look-up of a twin in a table of 10,000 records, spread over the whole table.
void BM_FindTwinIndexed(benchmark::State& state) {
  const std::vector<CommandPtr> records = ChannelRecords();
  CommandTable table;
  std::vector<std::string> keys;
  for (const CommandPtr& record : records) {
    // Records and keys are appended in the same order, so keys[i] belongs to record i.
    table.Append(record);
    keys.push_back(record->IdentityKey());
  }
  // The lock is taken once before the loop, so acquiring it is not part of the measured look-up.
  auto access = table.Lock();
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(access.FindByIdentityKey(keys[next]));
    // 7919 is prime and does not divide 10,000, so the steps 0, 7919, 5838, 3757 and so on reach
    // every index once before repeating. A key count of 7919 would leave the index at 0.
    next = (next + 7919) % keys.size();
  }
}
BENCHMARK(BM_FindTwinIndexed)->Unit(benchmark::kMicrosecond);

void BM_FindTwinLinear(benchmark::State& state) {
  const std::vector<CommandPtr> records = ChannelRecords();
  std::vector<std::string> keys;
  for (const CommandPtr& record : records)
    keys.push_back(record->IdentityKey());
  std::size_t next = 0;
  for (auto _ : state) {
    // The cost depends on the position: keys[0] matches at the first record, while keys[7919] may
    // take 7,920. The stride averages near and far positions.
    benchmark::DoNotOptimize(FindFirstByIdentityKeyLinear(records, keys[next]));
    next = (next + 7919) % keys.size();
  }
}
BENCHMARK(BM_FindTwinLinear)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
