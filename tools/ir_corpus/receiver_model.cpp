/*
 * Turns a button's code into the pulses and spaces a receiver would report for one press. Press
 * draws the clock scale, the held repeats and any noise, has SentFrames build the exact frames,
 * joins them into one train and sends it through Receive, which moves the edges. All draws come
 * from one seeded generator, so adding, dropping or reordering a draw changes what the same seed
 * gives.
 */
#include "ir_corpus/receiver_model.h"

#include <algorithm>
#include <cmath>

#include "remote_files/lirc_encoder.h"

namespace velmora::corpus {

std::uint64_t ToggleStateAt(const LircRemote& remote, int pressNumber) {
  return pressNumber % 2 == 1 ? remote.ToggleBitMask : 0;
}

PressGenerator::PressGenerator(const ReceiverModel& model, std::uint64_t seed)
    : model_(model), random_(seed) {}

// Fills one gap per frame, the last included, so gaps[f] is the pause after frames[f].
std::vector<std::vector<std::uint32_t>> PressGenerator::SentFrames(
    const LircRemote& remote, std::uint64_t code, int pressNumber, int heldRepeats,
    std::vector<std::uint32_t>& gaps) const {
  const std::uint64_t toggles = ToggleStateAt(remote, pressNumber);
  std::vector<std::vector<std::uint32_t>> frames;
  gaps.clear();
  const EncodedFrame first = EncodeLircFrame(remote, code, toggles);
  frames.push_back(first.Durations);
  gaps.push_back(first.GapAfter);
  const int repeats = remote.MinRepeat + heldRepeats;
  for (int i = 0; i < repeats; ++i) {
    const EncodedFrame repeat = EncodeLircRepeat(remote, code, toggles);
    frames.push_back(repeat.Durations);
    gaps.push_back(repeat.GapAfter);
  }
  return frames;
}

std::vector<PulseSample> PressGenerator::Receive(const std::vector<std::uint32_t>& sent,
                                                 double scale) {
  std::normal_distribution<double> edge(0.0, model_.Jitter);
  std::vector<PulseSample> out;
  double time = 0;
  double lastEdge = 0;
  for (std::size_t i = 0; i < sent.size(); ++i) {
    // The sent time runs on without the jitter, so one edge's error never shifts the later ones.
    time += sent[i] * scale;
    const bool pulse = i % 2 == 0;
    // A pulse ends late by the bias: its falling edge is the one moved.
    double edgeAt = time + edge(random_) + (pulse ? model_.PulseBias : 0.0);
    // Each edge stays at least 10 µs after the last, which keeps the unsigned length below
    // positive. Without jitter, a bias of 60 turns a pulse and a space of 560 each into 620 and
    // 500.
    edgeAt = std::max(edgeAt, lastEdge + 10);
    out.push_back(PulseSample{pulse ? PulseKind::kPulse : PulseKind::kSpace,
                              static_cast<std::uint32_t>(std::lround(edgeAt - lastEdge))});
    lastEdge = edgeAt;
  }
  return out;
}

std::vector<PulseSample> PressGenerator::Press(const LircRemote& remote, std::uint64_t code,
                                               int pressNumber) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double scale = 1.0 + (unit(random_) * 2 - 1) * model_.Drift;
  int held = 0;
  // The remainder keeps the count from 1 to MaxHeldRepeats, which must not be 0: a draw of 0.6
  // with 4 gives 2, so 3 repeats.
  if (unit(random_) < model_.HoldProbability)
    held = 1 + static_cast<int>(unit(random_) * model_.MaxHeldRepeats) % model_.MaxHeldRepeats;
  std::vector<std::uint32_t> gaps;
  const auto frames = SentFrames(remote, code, pressNumber, held, gaps);

  // The whole press as one train, the pauses between frames included, so that the receiver's
  // distortions reach across them as they do in the air.
  std::vector<std::uint32_t> train;
  if (unit(random_) < model_.NoiseProbability) {
    const int bursts = 1 + static_cast<int>(unit(random_) * 3);
    for (int b = 0; b < bursts; ++b) {
      train.push_back(static_cast<std::uint32_t>(50 + unit(random_) * 350));
      train.push_back(static_cast<std::uint32_t>(200 + unit(random_) * 1800));
    }
    // The last noise space becomes a pause of 30 to 80 ms. Noise adds whole pulse and space pairs,
    // so the first frame still starts at an even index, as a pulse.
    train.back() = static_cast<std::uint32_t>(30000 + unit(random_) * 50000);
  }
  for (std::size_t f = 0; f < frames.size(); ++f) {
    train.insert(train.end(), frames[f].begin(), frames[f].end());
    if (f + 1 < frames.size())
      train.push_back(gaps[f]);
  }
  std::vector<PulseSample> out;
  out.push_back(
      PulseSample{PulseKind::kSpace, static_cast<std::uint32_t>(400000 + unit(random_) * 600000)});
  const std::vector<PulseSample> received = Receive(train, scale);
  out.insert(out.end(), received.begin(), received.end());
  out.push_back(PulseSample{PulseKind::kTimeout, model_.ReceiverTimeout});
  return out;
}

}  // namespace velmora::corpus
