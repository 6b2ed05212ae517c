// End to end on real parts: velmora-irdevice-sim on a pseudo-terminal, the receive loop over
// the termios port, 1,000 learned commands (the last one matches), the dispatcher and the
// curl transport to velmora-recorder-sim. Measured: from the moment the 240th data byte has
// been read from the port to the start of the first request to the recorder, less the
// device protocol's fixed 150 ms pause before the end-marker read. Logging is off.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <random>

#include "command_table/command_category.h"
#include "command_table/hex_codec.h"
#include "common/task_queue_dispatcher.h"
#include "execution/dispatcher.h"
#include "platform/http/curl_http_transport.h"
#include "platform/locale/system_clock.h"
#include "platform/serial/serial_port_posix.h"
#include "receiver/quiet_reception.h"
#include "receiver/receive_loop.h"
#include "receiver/serial_ir_device.h"
#include "support/fakes/fake_serial_port.h"
#include "support/fakes/no_desktop.h"
#include "support/fakes/scan_answers.h"
#include "support/fakes/test_signals.h"
#include "support/irdevice_sim_process.h"
#include "support/recorder_sim_process.h"
#include "web/http_access.h"

namespace velmora {
namespace {

using testing::Signal;
using SteadyClock = std::chrono::steady_clock;

// Notes when a whole signal block has been read.
class TimingPort final : public testing::LentSerialPort {
 public:
  using LentSerialPort::LentSerialPort;
  int Read(std::uint8_t* buffer, int count) override {
    const int read = LentSerialPort::Read(buffer, count);
    if (count == static_cast<int>(kRemoteDataSize) && read == count)
      blockRead = SteadyClock::now();
    return read;
  }

  std::atomic<SteadyClock::time_point> blockRead{};
};

// Notes when the first request of a command starts.
class TimingTransport final : public IHttpTransport {
 public:
  explicit TimingTransport(IHttpTransport& transport) : transport_(transport) {}
  HttpResponse Get(const std::string& url, const std::vector<std::string>& lines) override {
    {
      std::lock_guard lock(mutex_);
      if (!requested_) {
        requestStart_ = SteadyClock::now();
        requested_ = true;
        arrived_.notify_all();
      }
    }
    return transport_.Get(url, lines);
  }
  void Reset() {
    std::lock_guard lock(mutex_);
    requested_ = false;
  }
  // The start of the first request since Reset, waiting at most `limit`.
  std::optional<SteadyClock::time_point> WaitForRequest(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    if (!arrived_.wait_for(lock, limit, [this] { return requested_; }))
      return std::nullopt;
    return requestStart_;
  }

 private:
  IHttpTransport& transport_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  bool requested_ = false;
  SteadyClock::time_point requestStart_;
};

// Reception on at once, with no through time and nothing logged.
class QuietHost final : public QuietReception {
 public:
  ReceiveSettings CurrentReceiveSettings() override {
    ReceiveSettings settings;
    settings.ResvThrough = 0;
    return settings;
  }
};

void EndToEnd(benchmark::State& state) {
  testing::IrDeviceSimProcess device({"--quiet"});
  testing::RecorderSimProcess recorder({"--quiet"});

  CommandTable table;
  for (unsigned i = 0; i < 999; ++i) {
    auto record = std::make_shared<TVelmoraCommands>();
    record->Category = ccChannelSelect;
    record->Caption = "Channel " + std::to_string(i);
    record->Command = "cnt?z=" + std::to_string(i);
    record->SetRemoteData(Signal(i + 1));
    table.Append(record);
  }
  const RemoteDataBlock pressed = Signal(5000);
  auto target = std::make_shared<TVelmoraCommands>();
  target->Category = ccTunerSelect;
  target->Caption = "Tuner 1";
  target->Command = "cnt?d=1";
  target->SetRemoteData(pressed);
  table.Append(target);

  PosixSerialPort posixPort;
  auto timingPort = std::make_unique<TimingPort>(posixPort);
  TimingPort& port = *timingPort;
  SystemClock clock;
  const std::string path = device.TerminalPath();
  CurlHttpTransport curl;
  TimingTransport transport(curl);
  testing::NoCredentials credentials;
  HttpAccess http(transport, credentials);
  TaskQueueDispatcher ui;
  ReceiveState receiveState;
  QuietHost host;
  testing::NoDesktop desktop;
  const std::string address = recorder.BaseUrl();
  Dispatcher dispatcher({http, table, desktop, desktop, desktop, desktop,
                         [address] {
                           return DispatchSettings{address, false, false};
                         },
                         nullptr, nullptr});
  class NoLogClock final : public ILogClock {
   public:
    LocalTimestamp Now() override { return {}; }
    std::string DecimalSeparator() override { return "."; }
  } logClock;
  LogWriter log(host, logClock, ui);
  SerialIrDevice serial(
      std::move(timingPort),
      [path] {
        return IrDeviceChoice{1, path};
      },
      IrDeviceContext{clock, ui, nullptr});
  ReceiveLoop loop(serial, clock, table, receiveState, host, host, dispatcher, ui, log);
  loop.KThdComp1().Start();

  const std::string pressLine = "press " + HexEncode(pressed);
  std::vector<double> overheads;
  for (auto _ : state) {
    transport.Reset();
    device.Command(pressLine);
    std::optional<SteadyClock::time_point> request;
    while (!(request = transport.WaitForRequest(std::chrono::milliseconds(20))))
      ui.RunPending();
    const auto elapsed = std::chrono::duration<double>(*request - port.blockRead.load());
    const double overhead = elapsed.count() - 0.150;
    state.SetIterationTime(overhead);
    overheads.push_back(overhead);
    // Let the end-marker exchange finish before the next press.
    ui.RunUntil([] { return false; }, SteadyClock::now() + std::chrono::milliseconds(400));
  }
  loop.KThdComp1().RequestStop();
  loop.Abort();
  ui.RunUntil([&] { return !loop.KThdComp1().Running(); });
  std::sort(overheads.begin(), overheads.end());
  if (!overheads.empty()) {
    state.counters["median_ms"] = overheads[overheads.size() / 2] * 1000;
    state.counters["max_ms"] = overheads.back() * 1000;
  }
}
BENCHMARK(EndToEnd)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
