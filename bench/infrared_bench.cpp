// Captures of real remotes' presses: how fast they parse, what a press's conversion costs,
// and how many later presses of every button of the corpus run their own row, another row or
// nothing under the default match settings, for the conversion and for naive sampling, and
// where the conversion breaks as the receiver's scatter and the remote's drift grow.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "infrared/capture_conversion.h"
#include "infrared/capture_parser.h"
#include "infrared/press_conversion.h"
#include "infrared/press_splitter.h"
#include "ir_corpus/capture_writer.h"
#include "ir_corpus/corpus_evaluation.h"
#include "ir_corpus/receiver_model.h"
#include "ir_corpus/remote_corpus.h"

namespace velmora::corpus {
namespace {

const Corpus& TheCorpus() {
  static const Corpus corpus = LoadCorpus(kLircRemotesDir);
  return corpus;
}

// About 4 MB of presses of every button, as one stream.
const std::vector<PulseSample>& Stream() {
  static const std::vector<PulseSample> samples = [] {
    std::vector<PulseSample> out;
    PressGenerator generator(ReceiverModel{}, 5);
    const Corpus& corpus = TheCorpus();
    while (out.size() < 500'000) {
      for (const CorpusButton& b : corpus.Buttons) {
        const LircRemote& remote = corpus.Remotes[b.Remote];
        const auto press = generator.Press(remote, remote.Codes[b.Code].Code, 0);
        out.insert(out.end(), press.begin(), press.end());
      }
    }
    return out;
  }();
  return samples;
}

void Parse(benchmark::State& state, const std::string& bytes) {
  for (auto _ : state) {
    CaptureParse parsed = ParseCapture(bytes);
    benchmark::DoNotOptimize(parsed.Capture.Samples.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes.size()));
}

void BM_ParseMode2Text(benchmark::State& state) {
  Parse(state, WriteMode2Text(Stream()));
}
BENCHMARK(BM_ParseMode2Text)->Unit(benchmark::kMillisecond);

void BM_ParseIrCtlText(benchmark::State& state) {
  Parse(state, WriteIrCtlText(Stream()));
}
BENCHMARK(BM_ParseIrCtlText)->Unit(benchmark::kMillisecond);

void BM_ParseBinary(benchmark::State& state) {
  Parse(state, WriteMode2Binary(Stream()));
}
BENCHMARK(BM_ParseBinary)->Unit(benchmark::kMillisecond);

// One NEC press of the corpus, held long enough for repeat codes.
std::vector<PulseSample> HeldNecPress() {
  const Corpus& corpus = TheCorpus();
  std::size_t button = 0;
  while (corpus.Buttons[button].Protocol != "NEC" && button + 1 < corpus.Buttons.size())
    ++button;
  const LircRemote& remote = corpus.Remotes[corpus.Buttons[button].Remote];
  ReceiverModel model;
  model.HoldProbability = 1;
  PressGenerator generator(model, 3);
  return generator.Press(remote, remote.Codes[corpus.Buttons[button].Code].Code, 0);
}

// One NEC press with its repeat codes: cut into frames, decoded, fingerprinted, laid out.
void BM_ConvertPress(benchmark::State& state) {
  const auto samples = HeldNecPress();
  for (auto _ : state) {
    PressSplitter splitter;
    std::vector<IrPress> presses;
    splitter.Feed(samples, presses);
    splitter.Finish(presses);
    benchmark::DoNotOptimize(ConvertPress(presses.at(0)));
  }
}
BENCHMARK(BM_ConvertPress)->Unit(benchmark::kMicrosecond);

// A device's side of the same press: fed sample by sample to a live splitter, which gives the
// press out as soon as its frame is complete and swallows the repeat codes, then converted.
void BM_LivePress(benchmark::State& state) {
  const auto samples = HeldNecPress();
  SplitLimits live;
  live.Live = true;
  for (auto _ : state) {
    PressSplitter splitter(live);
    std::vector<IrPress> presses;
    for (const PulseSample& sample : samples)
      splitter.Feed(sample, presses);
    benchmark::DoNotOptimize(ConvertPress(presses.at(0)));
  }
}
BENCHMARK(BM_LivePress)->Unit(benchmark::kMicrosecond);

// A press of N pulses 4 ms apart, the most a press may hold before it is dropped: every space
// is long enough to be judged as a frame's end, so the estimate of that end is made N times
// over a frame that keeps growing. Its cost per duration must stay flat as N grows.
void BM_SplitLongSpacedPress(benchmark::State& state) {
  std::vector<PulseSample> samples;
  for (std::int64_t i = 0; i < state.range(0) / 2; ++i) {
    samples.push_back({PulseKind::kPulse, 560});
    samples.push_back({PulseKind::kSpace, 4000});
  }
  samples.push_back({PulseKind::kPulse, 560});
  samples.push_back({PulseKind::kTimeout, 125000});
  for (auto _ : state) {
    PressSplitter splitter;
    std::vector<IrPress> presses;
    splitter.Feed(samples, presses);
    splitter.Finish(presses);
    benchmark::DoNotOptimize(presses);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(samples.size()));
}
BENCHMARK(BM_SplitLongSpacedPress)
    ->RangeMultiplier(4)
    ->Range(512, 8188)
    ->Unit(benchmark::kMicrosecond);

void PrintTable(const char* title, const Evaluation& result) {
  std::printf("\n%s: %zu rows\n", title, result.Rows);
  std::printf("  %-10s %8s %8s %8s %8s %10s\n", "protocol", "presses", "own", "another", "nothing",
              "same block");
  const auto share = [](std::size_t part, std::size_t whole) {
    return whole ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
  };
  const auto row = [&](const std::string& name, const Tally& t) {
    std::printf("  %-10s %8zu %7.2f%% %8zu %7.2f%% %9.2f%%\n", name.c_str(), t.Presses(),
                100.0 * t.OwnShare(), t.Another, share(t.Nothing, t.Presses()),
                share(t.Identical, t.Own));
  };
  for (const auto& [protocol, tally] : result.ByProtocol)
    row(protocol, tally);
  row("all", result.Total);
  std::printf(
      "  not learned: %zu; conflicts tool: %zu pairs of different buttons, %zu of one "
      "signal\n",
      result.NotLearned, result.ConflictPairs, result.SameSignalPairs);
  std::fflush(stdout);
}

void Count(benchmark::State& state, const Evaluation& result) {
  state.counters["rows"] = static_cast<double>(result.Rows);
  state.counters["own%"] = 100.0 * result.Total.OwnShare();
  state.counters["another"] = static_cast<double>(result.Total.Another);
  state.counters["nothing"] = static_cast<double>(result.Total.Nothing);
}

// range(0): naive sampling's µs per bit, 0 for the conversion.
void BM_CorpusMatch(benchmark::State& state) {
  EvaluationOptions options;
  options.PressesPerButton = 5;
  if (state.range(0) > 0) {
    options.Method = BlockMethod::kNaive;
    options.NaiveMicrosPerBit = static_cast<std::uint32_t>(state.range(0));
  }
  Evaluation result;
  for (auto _ : state)
    result = Evaluate(TheCorpus(), options);
  const std::string title = state.range(0) == 0
                                ? std::string("conversion")
                                : "naive sampling, " + std::to_string(state.range(0)) + " us a bit";
  PrintTable(title.c_str(), result);
  Count(state, result);
  state.counters["conflicts"] = static_cast<double>(result.ConflictPairs);
}
BENCHMARK(BM_CorpusMatch)
    ->Arg(0)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// The conversion with the user's MatchLength raised to all 1920 bits.
void BM_CorpusMatchAllBits(benchmark::State& state) {
  EvaluationOptions options;
  options.PressesPerButton = 3;
  options.MatchLength = 1920;
  Evaluation result;
  for (auto _ : state)
    result = Evaluate(TheCorpus(), options);
  PrintTable("conversion, MatchLength 1920", result);
  Count(state, result);
  state.counters["conflicts"] = static_cast<double>(result.ConflictPairs);
}
BENCHMARK(BM_CorpusMatchAllBits)->Iterations(1)->Unit(benchmark::kSecond);

// One step of a sweep: 3 later presses a button, no conflicts count.
void Sweep(benchmark::State& state, void (*set)(ReceiverModel&, std::int64_t),
           const std::string& title) {
  EvaluationOptions options;
  options.PressesPerButton = 3;
  options.Conflicts = false;
  set(options.Model, state.range(0));
  Evaluation result;
  for (auto _ : state)
    result = Evaluate(TheCorpus(), options);
  PrintTable(title.c_str(), result);
  Count(state, result);
}

// range(0): jitter in µs (standard deviation of every edge).
void BM_JitterSweep(benchmark::State& state) {
  Sweep(
      state, [](ReceiverModel& m, std::int64_t v) { m.Jitter = static_cast<double>(v); },
      "jitter " + std::to_string(state.range(0)) + " us");
}
BENCHMARK(BM_JitterSweep)->DenseRange(10, 60, 10)->Iterations(1)->Unit(benchmark::kSecond);

// range(0): the remote's clock drift between presses, in tenths of a percent.
void BM_DriftSweep(benchmark::State& state) {
  Sweep(
      state, [](ReceiverModel& m, std::int64_t v) { m.Drift = static_cast<double>(v) / 1000.0; },
      "drift 0." + std::to_string(state.range(0)) + " %");
}
BENCHMARK(BM_DriftSweep)->DenseRange(1, 5, 1)->Iterations(1)->Unit(benchmark::kSecond);

// range(0): the receiver's pulse bias in µs, at 45 µs of jitter and 0.5 % of drift: another
// receiver than the one the figures above assume.
void BM_OtherReceiver(benchmark::State& state) {
  Sweep(
      state,
      [](ReceiverModel& m, std::int64_t v) {
        m.PulseBias = static_cast<double>(v);
        m.Jitter = 45;
        m.Drift = 0.005;
        m.NoiseProbability = 0.3;
      },
      "bias " + std::to_string(state.range(0)) + " us, jitter 45 us, drift 0.5 %, noise 0.3");
}
BENCHMARK(BM_OtherReceiver)->Arg(-40)->Arg(0)->Arg(150)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace velmora::corpus

BENCHMARK_MAIN();
