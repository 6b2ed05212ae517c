// LoadSettings and SaveSettings of a file with many learned commands, and of hand-edited files
// with very many sections (their time must grow linearly with the size).
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "command_table/settings_file.h"

namespace velmora {
namespace {

std::string Numbered(std::string_view prefix, int number) {
  std::string text(prefix);
  text += std::to_string(number);
  return text;
}

// A table as a scan and learning leave it: every kind, distinct identity keys, every record
// with a learned signal and a memo.
void FillTable(CommandTable& table, int commands) {
  std::mt19937 random(1);
  for (int i = 0; i < commands; ++i) {
    auto record = std::make_shared<TVelmoraCommands>();
    record->Category = static_cast<std::uint8_t>(i % 8);
    record->Method = static_cast<std::uint8_t>(i % 6);
    record->Caption = Numbered("\x83\x60\x83\x85\x81\x5b\x83\x69 ", i);
    record->Memo = Numbered("memo ", i);
    record->Command = Numbered("cnt?z=", i * 37 % 65536);
    record->Subscription = i % 3 - 1;
    record->BeforeCommandCaption = Numbered("T", i % 4);
    record->BeforeCommand = Numbered("cnt?d=", i % 4);
    for (auto& byte : record->RemoteData)
      byte = static_cast<std::uint8_t>(random());
    record->UpdateDerivedTexts();
    table.Append(std::move(record));
  }
}

std::string FileImage(int commands) {
  Settings settings;
  settings.App.AccessPassword = "password";
  CommandTable table;
  FillTable(table, commands);
  return SaveSettings(settings, table);
}

void LoadRepeatedly(benchmark::State& state, const std::string& image) {
  for (auto _ : state) {
    Settings settings;
    CommandTable table;
    LoadSettings(image, settings, table);
    benchmark::DoNotOptimize(table.Count());
    state.PauseTiming();  // freeing the records is not part of loading
    table.Clear();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(image.size()));
}

void BM_LoadSettings(benchmark::State& state) {
  LoadRepeatedly(state, FileImage(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_LoadSettings)->Arg(10'000)->Unit(benchmark::kMillisecond);

void BM_SaveSettings(benchmark::State& state) {
  Settings settings;
  CommandTable table;
  FillTable(table, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const std::string image = SaveSettings(settings, table);
    benchmark::DoNotOptimize(image.data());
  }
}
BENCHMARK(BM_SaveSettings)->Arg(10'000)->Unit(benchmark::kMillisecond);

// A hand-edited file: N sections that are no commands, each with a key, plus one long line.
void BM_LoadHandEditedFile(benchmark::State& state) {
  std::string image = "[@AppData]\r\nControlAddress=";
  image.append(1'000'000, 'x').append("\r\n");
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    image.append("[@s").append(std::to_string(i)).append("]\r\nk=v\r\n");
  }
  for (auto _ : state) {
    Settings settings;
    CommandTable table;
    LoadSettings(image, settings, table);
    benchmark::DoNotOptimize(settings.App.ControlAddress.size());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadHandEditedFile)
    ->RangeMultiplier(10)
    ->Range(10'000, 1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// A hand-edited file of N small command sections (about 60 bytes each): every section becomes
// a whole record, and every record is saved with all its keys and its 480 hexadecimal digits.
std::string SmallCommandSections(std::int64_t sections) {
  std::string image = "[@AppData]\r\nCOMPort=2\r\n\r\n";
  for (std::int64_t i = 0; i < sections; ++i) {
    const std::string n = std::to_string(i);
    image.append("[c").append(n).append("]\r\nCategory=3\r\nCaption=ch ").append(n);
    image.append("\r\nCommand=cnt?z=").append(n).append("\r\n");
  }
  return image;
}

// Two sizes ten times apart, so that the growth shows.
void SmallAndLarge(benchmark::internal::Benchmark* bench) {
  bench->Arg(20'000)->Arg(200'000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

void BM_LoadSmallCommandSections(benchmark::State& state) {
  LoadRepeatedly(state, SmallCommandSections(state.range(0)));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadSmallCommandSections)->Apply(SmallAndLarge);

// Saving them piece by piece, as the file is written: the pieces are counted, not kept.
void BM_SaveSmallCommandSections(benchmark::State& state) {
  Settings settings;
  CommandTable table;
  LoadSettings(SmallCommandSections(state.range(0)), settings, table);
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    SaveSettings(settings, table, [&](std::string_view piece) { bytes += piece.size(); });
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SaveSmallCommandSections)->Apply(SmallAndLarge);

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
