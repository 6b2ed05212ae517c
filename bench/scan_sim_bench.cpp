// A whole command scan of a large recorder over loopback: velmora-recorder-sim with 10 tuners
// of 1,000 channels each, fetched through the curl transport, 10,000 channel records.
#include <benchmark/benchmark.h>

#include "platform/http/curl_http_transport.h"
#include "support/fakes/scan_answers.h"
#include "support/recorder_sim_process.h"
#include "web/command_scan.h"
#include "web/http_access.h"

namespace velmora {
namespace {

// `rescan`: the table already holds every record, so each one is merged into its twin.
void ScanLargeRecorder(benchmark::State& state, bool rescan) {
  testing::RecorderSimProcess sim({"--tuners", "10", "--channels", "1000"});
  CurlHttpTransport transport;
  testing::NoCredentials credentials;
  HttpAccess access(transport, credentials);
  testing::ResetConfirmed yes;
  CommandTable table;
  if (rescan)
    CommandScan(access, table, yes).Run(sim.BaseUrl(), false);
  for (auto _ : state) {
    if (!rescan) {
      state.PauseTiming();
      table.Clear();
      state.ResumeTiming();
    }
    const ScanResult result = CommandScan(access, table, yes).Run(sim.BaseUrl(), false);
    if (result.ChannelsRegistered != 10'000 || result.Error) {
      state.SkipWithError("the simulator did not give 10,000 channels");
      break;
    }
  }
  state.counters["records"] = static_cast<double>(table.Count());
}

void BM_ScanLargeRecorderOverLoopback(benchmark::State& state) {
  ScanLargeRecorder(state, false);
}
BENCHMARK(BM_ScanLargeRecorderOverLoopback)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RescanLargeRecorderOverLoopback(benchmark::State& state) {
  ScanLargeRecorder(state, true);
}
BENCHMARK(BM_RescanLargeRecorderOverLoopback)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
