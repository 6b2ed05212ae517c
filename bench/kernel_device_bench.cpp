// A kernel IR receiver's reception: from the sample that completes a press (the time-out
// sample after the frame) through the live conversion and the match pass to the command that
// runs, with 10,000 learned presses in the table; and how often a device waiting on a FIFO
// with nothing coming wakes up.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "command_table/command_table.h"
#include "infrared/live_press_converter.h"
#include "infrared/press_conversion.h"
#include "matching/compare.h"
#include "matching/packed_pattern.h"
#include "platform/lirc/lirc_pulse_port.h"
#include "receiver/match_pass.h"
#include "receiver/pulse_ir_device.h"
#include "support/fakes/fake_clock.h"
#include "support/fakes/fake_command_runner.h"
#include "support/fakes/owner_thread_dispatcher.h"
#include "support/fakes/test_signals.h"

namespace velmora {
namespace {

// The nominal frame of an NEC code: leader, 32 bits, trailing pulse.
std::vector<std::uint32_t> NecFrame(std::uint32_t code) {
  std::vector<std::uint32_t> frame{9000, 4500};
  for (int bit = 31; bit >= 0; --bit) {
    frame.push_back(560);
    frame.push_back((code >> bit) & 1 ? 1690 : 560);
  }
  frame.push_back(560);
  return frame;
}

std::uint32_t NecCode(std::uint32_t n) {
  const std::uint32_t address = n / 256;
  const std::uint32_t command = n % 256;
  return (address << 24) | ((~address & 0xFF) << 16) | (command << 8) | (~command & 0xFF);
}

RemoteDataBlock Learned(std::uint32_t n) {
  IrPress press;
  press.Frames.push_back({NecFrame(NecCode(n)), 40000});
  press.Chosen = 0;
  return ConvertPress(press).value();
}

// A press as the kernel delivers it, edges a little off, ending with the time-out sample.
std::vector<PulseSample> Delivered(std::uint32_t n) {
  std::vector<PulseSample> samples{{PulseKind::kSpace, kUnknownLongSpace}};
  const std::vector<std::uint32_t> frame = NecFrame(NecCode(n));
  for (std::size_t i = 0; i < frame.size(); ++i) {
    const bool pulse = i % 2 == 0;
    samples.push_back(
        {pulse ? PulseKind::kPulse : PulseKind::kSpace, pulse ? frame[i] + 60 : frame[i] - 60});
  }
  samples.push_back({PulseKind::kTimeout, 20000});
  return samples;
}

// The device's wait for the rest of the press's message (a second part of a two-part NEC code
// would follow within it) ends with nothing come: its time is the device's sleep, not counted.
void EndWait(LivePressConverter& converter) {
  if (const std::optional<int> wanted = converter.QuietWantedMilliseconds())
    converter.Quiet(static_cast<std::uint32_t>(*wanted) * 1000U);
}

class SilentLog final : public IMatchLog {
 public:
  bool Enabled() override { return false; }
  void Write(const std::string&) override {}
  std::string DecimalSeparator() override { return "."; }
};

void BM_FrameEndToMatchedCommand(benchmark::State& state) {
  const auto rows = static_cast<std::uint32_t>(state.range(0));
  CommandTable table;
  for (std::uint32_t n = 0; n < rows; ++n)
    table.Append(testing::Record("Button " + std::to_string(n), Learned(n)));
  // The last row's button: the pass compares every row before it runs.
  const std::vector<PulseSample> samples = Delivered(rows - 1);
  const std::span<const PulseSample> before(samples.data(), samples.size() - 1);
  const MatchSettings settings{700, 0.993999963042977, true, SafeMatchLimit(83)};
  testing::FakeCommandRunner runner(table);
  SilentLog log;
  for (auto _ : state) {
    state.PauseTiming();
    LivePressConverter converter;
    converter.Feed(before);
    state.ResumeTiming();
    converter.Feed(std::span(&samples.back(), 1));
    EndWait(converter);
    const std::optional<RemoteDataBlock> block = converter.TakeBlock();
    if (!block) {
      state.SkipWithError("no block");
      break;
    }
    benchmark::DoNotOptimize(
        RunMatchPass(table, PackedPattern::From(*block), settings, runner, log));
  }
  const std::vector<std::string> runs = runner.Runs();
  if (std::ssize(runs) != state.iterations() ||
      (!runs.empty() && runs.back() != "Button " + std::to_string(rows - 1)))
    state.SkipWithError("the button's row did not run");
}
BENCHMARK(BM_FrameEndToMatchedCommand)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The device's share alone: the last sample to the block.
void BM_FrameEndToBlock(benchmark::State& state) {
  const std::vector<PulseSample> samples = Delivered(12345);
  const std::span<const PulseSample> before(samples.data(), samples.size() - 1);
  for (auto _ : state) {
    state.PauseTiming();
    LivePressConverter converter;
    converter.Feed(before);
    state.ResumeTiming();
    converter.Feed(std::span(&samples.back(), 1));
    EndWait(converter);
    benchmark::DoNotOptimize(converter.TakeBlock());
  }
}
BENCHMARK(BM_FrameEndToBlock)->Unit(benchmark::kMicrosecond);

// The system's calls, with the waits counted.
class CountingCalls final : public IIrFileCalls {
 public:
  std::optional<IrFileStatus> Stat(const std::string& path) override { return real_.Stat(path); }
  std::optional<IrFileStatus> StatOpen(int fd) override { return real_.StatOpen(fd); }
  int Open(const std::string& path, bool write) override { return real_.Open(path, write); }
  void Close(int fd) override { real_.Close(fd); }
  int Ioctl(int fd, unsigned long request, std::uint32_t& value) override {
    return real_.Ioctl(fd, request, value);
  }
  long Read(int fd, void* buffer, std::size_t size) override {
    return real_.Read(fd, buffer, size);
  }
  long Write(int fd, const void* data, std::size_t size) override {
    return real_.Write(fd, data, size);
  }
  IrPollResult Poll(int fd, int wakeFd, int milliseconds) override {
    ++polls;
    return real_.Poll(fd, wakeFd, milliseconds);
  }
  int MakeWake() override { return real_.MakeWake(); }
  void RaiseWake(int wakeFd) override { real_.RaiseWake(wakeFd); }
  void DrainWake(int wakeFd) override { real_.DrainWake(wakeFd); }

  std::atomic<int> polls{0};

 private:
  PosixIrFileCalls real_;
};

// A FIFO stands in for the device; its writer stays, silent. Reception asks for signal after
// signal as its loop does; every return from a wait is a wake-up.
void BM_IdleWakeUpsOnFifo(benchmark::State& state) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("velmora-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "ir").string();
  mkfifo(path.c_str(), 0600);
  CountingCalls calls;
  testing::FakeClock clock;
  testing::OwnerThreadDispatcher ui;
  PulseIrDevice device(
      PulseSource::kSampleStream, std::make_unique<LircPulsePort>(calls),
      [path] {
        return IrDeviceChoice{1, path};
      },
      IrDeviceContext{clock, ui, {}});
  device.Open();
  const int writer = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  const auto seconds = std::chrono::seconds(state.range(0));
  double wakeUpsPerSecond = 0;
  for (auto _ : state) {
    calls.polls = 0;
    std::atomic<bool> stop{false};
    std::thread reception([&] {
      while (!stop) {
        RemoteDataBlock block{};
        device.Receive(block);
      }
    });
    std::this_thread::sleep_for(seconds);
    const int polls = calls.polls;
    stop = true;
    device.Abort();
    reception.join();
    device.ResetAbort();
    wakeUpsPerSecond = static_cast<double>(polls) / static_cast<double>(state.range(0));
  }
  state.counters["wakeups_per_s"] = wakeUpsPerSecond;
  close(writer);
  device.Close();
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_IdleWakeUpsOnFifo)->Arg(21)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
