// The receive path's cost. ProcessSignal: one received 240-byte block through the receive
// loop (digest, learning-or-matching decision, packed pattern, the matching pass over 1,000
// learned records, the last of which matches and runs), with logging off and on; the
// user-interface thread is a real thread that takes the hand-overs. MatchTable: one signal
// against N records that all miss (every record gets both comparisons), the packed path
// against the text definitions.
#include <benchmark/benchmark.h>

#include <atomic>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "command_table/command_table.h"
#include "common/task_queue_dispatcher.h"
#include "matching/bit_pattern.h"
#include "matching/compare.h"
#include "receiver/log_buffer.h"
#include "receiver/match_pass.h"
#include "receiver/quiet_reception.h"
#include "receiver/receive_loop.h"
#include "receiver/serial_ir_device.h"
#include "support/fakes/test_signals.h"

namespace velmora {
namespace {

using testing::Signal;

CommandPtr Record(unsigned seed) {
  return testing::Record("Command " + std::to_string(seed), Signal(seed));
}

// The processing of a signal touches neither the device nor the clock's pauses.
class IdlePort final : public ISerialPort {
 public:
  void SetDevice(const std::string& path) override { device_ = path; }
  const std::string& Device() const override { return device_; }
  void Open() override {}
  void Close() override {}
  bool IsOpen() const override { return false; }
  unsigned ReadAndClearLineErrors() override { return 0; }
  void SetTimeouts(const SerialTimeouts&) override {}
  SerialTimeouts Timeouts() const override { return {}; }
  int Write(const std::uint8_t*, int count) override { return count; }
  int Read(std::uint8_t*, int) override { return 0; }
  std::unique_ptr<SerialAsyncOperation> CreateAsync() override { return nullptr; }
  void StartAsyncRead(SerialAsyncOperation&, std::uint8_t*, int) override {}
  int WaitAsync(SerialAsyncOperation&) override { return 0; }
  void DiscardInput() override {}
  void AbortAll() override {}
  void ResumeTransfers() override {}
  void RequestWaitAbort() override {}

 private:
  std::string device_;
};

class CountingClock final : public IClock {
 public:
  std::uint32_t TickCount() override { return ++tick_; }
  void Sleep(int) override {}

 private:
  std::uint32_t tick_ = 1000000;
};

class FixedLogClock final : public ILogClock {
 public:
  LocalTimestamp Now() override { return {"2024/05/01", "12:34:56", false}; }
  std::string DecimalSeparator() override { return "."; }
};

// The main window: lamps and timers do nothing; log lines go into the log window's buffer.
class BenchHost final : public QuietReception {
 public:
  explicit BenchHost(bool logging) : logging_(logging) {}
  bool Enabled() override { return logging_; }
  void Append(const std::string& line) override { log_.Append(line); }

 private:
  const bool logging_;
  LogBuffer log_;
};

class CountingRunner final : public ICommandRunner {
 public:
  bool RunMatchedCommand(const CommandPtr&) override {
    ++runs;
    return true;
  }
  int runs = 0;
};

// A user-interface thread that takes hand-overs until the benchmark ends.
class UiThread {
 public:
  UiThread() {
    std::atomic<bool> ready{false};
    thread_ = std::thread([this, &ready] {
      TaskQueueDispatcher queue;
      queue_ = &queue;
      ready = true;
      queue.RunUntil([this] { return stop_.load(); });
      queue.RunPending();
    });
    while (!ready)
      std::this_thread::yield();
  }
  ~UiThread() {
    stop_ = true;
    queue_->Post([] {});  // the queue looks at stop_ after a task
    thread_.join();
  }
  IUiDispatcher& Dispatcher() { return *queue_; }

 private:
  std::atomic<bool> stop_{false};
  TaskQueueDispatcher* queue_ = nullptr;
  std::thread thread_;
};

void BM_ProcessSignal(benchmark::State& state) {
  const bool logging = state.range(0) != 0;
  constexpr unsigned kRecords = 1000;
  CommandTable table;
  for (unsigned i = 0; i < kRecords; ++i)
    table.Append(Record(i));
  const RemoteDataBlock received = Signal(kRecords - 1);

  CountingClock clock;
  ReceiveState receiveState;
  BenchHost host(logging);
  CountingRunner runner;
  FixedLogClock logClock;
  UiThread ui;
  LogWriter log(host, logClock, ui.Dispatcher());
  SerialIrDevice device(
      std::make_unique<IdlePort>(), [] { return IrDeviceChoice{}; },
      IrDeviceContext{clock, ui.Dispatcher(), nullptr});
  ReceiveLoop loop(device, clock, table, receiveState, host, host, runner, ui.Dispatcher(), log);

  for (auto _ : state) {
    benchmark::DoNotOptimize(loop.ProcessReceivedBlock(received));
  }
  // Whatever the loop queued runs before the loop goes.
  ui.Dispatcher().Invoke([] {});
  if (runner.runs != static_cast<int>(state.iterations()))
    state.SkipWithError("wrong record ran");
  state.SetLabel(logging ? "logging on" : "logging off");
}
BENCHMARK(BM_ProcessSignal)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Tables of N records, built once per size.
CommandTable& TableOf(int size) {
  static std::map<int, std::unique_ptr<CommandTable>> tables;
  auto& table = tables[size];
  if (!table) {
    table = std::make_unique<CommandTable>();
    for (int i = 0; i < size; ++i)
      table->Append(Record(static_cast<unsigned>(i) + 1));
  }
  return *table;
}

class NeverRuns final : public ICommandRunner {
 public:
  bool RunMatchedCommand(const CommandPtr&) override { return false; }
};

class SilentLog final : public IMatchLog {
 public:
  bool Enabled() override { return false; }
  void Write(const std::string&) override {}
  std::string DecimalSeparator() override { return "."; }
};

constexpr double kThreshold = 0.993999963042977;
constexpr int kMatchLength = 700;

void BM_MatchTablePacked(benchmark::State& state) {
  CommandTable& table = TableOf(static_cast<int>(state.range(0)));
  const RemoteDataBlock received = Signal(0);
  const MatchSettings settings{kMatchLength, kThreshold, true, SafeMatchLimit(83)};
  NeverRuns runner;
  SilentLog log;
  for (auto _ : state) {
    const PackedPattern bits = PackedPattern::From(received);
    benchmark::DoNotOptimize(RunMatchPass(table, bits, settings, runner, log));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same pass over "0"/"1" texts rendered beforehand, with the character-by-character
// definitions.
void BM_MatchTableText(benchmark::State& state) {
  CommandTable& table = TableOf(static_cast<int>(state.range(0)));
  std::vector<std::string> texts;
  for (const CommandPtr& record : table.Snapshot())
    texts.push_back(record->BitpatternText());
  const RemoteDataBlock received = Signal(0);
  const double limit = SafeMatchLimit(83);
  for (auto _ : state) {
    const std::string bits = Bitpattern(received.data(), received.size());
    int matches = 0;
    auto access = table.Lock();
    for (std::size_t i = 0; i < access.Count(); ++i) {
      const CommandPtr& record = access.At(i);
      record->Found = false;
      double ratio = 0;
      matches += BitCompare(texts[i], bits, ratio, kThreshold, kMatchLength) ? 1 : 0;
      if (record->RemoteDataHash != EmptyDataHash) {
        double similarity = 0;
        matches += CosineCompare(texts[i], bits, similarity, limit, kMatchLength) ? 1 : 0;
      }
    }
    benchmark::DoNotOptimize(matches);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_MatchTablePacked)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MatchTableText)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
