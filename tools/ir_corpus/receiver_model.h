#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "infrared/pulse_sample.h"
#include "remote_files/lircd_conf.h"

namespace velmora::corpus {

// How a real receiver and a real remote change a press from one time to the next.
struct ReceiverModel {
  // The receiver ends every pulse this much late (pulses longer, spaces shorter), µs.
  double PulseBias = 60;
  // Every edge moved by a normally distributed amount of this standard deviation, µs.
  double Jitter = 30;
  // The remote's clock runs fast or slow by up to this fraction, different at every press.
  double Drift = 0.003;
  // A press is held down, sending repeat frames, with this probability...
  double HoldProbability = 0.3;
  // ...adding 1 to this many of them.
  int MaxHeldRepeats = 4;
  // A burst of noise (a lamp, another remote) comes shortly before the press.
  double NoiseProbability = 0.1;
  // The time-out sample the kernel writes once the line has been quiet this long, µs.
  std::uint32_t ReceiverTimeout = 125000;
};

// Presses of a remote's buttons as a receiver delivers them: a quiet space, maybe a burst of
// noise, the frames of the press with their pauses, and the time-out sample. Seeded: the same
// seed gives the same presses.
class PressGenerator {
 public:
  PressGenerator(const ReceiverModel& model, std::uint64_t seed);

  // `pressNumber` counts the presses of this remote so far: lircd's toggle bits flip at every
  // new press.
  std::vector<PulseSample> Press(const LircRemote& remote, std::uint64_t code, int pressNumber);

  // The exact frames the remote sends for the press, before the receiver sees them.
  std::vector<std::vector<std::uint32_t>> SentFrames(const LircRemote& remote, std::uint64_t code,
                                                     int pressNumber, int heldRepeats,
                                                     std::vector<std::uint32_t>& gaps) const;

  // A pulse/space train (pulse first) as the receiver delivers it, each edge moved.
  std::vector<PulseSample> Receive(const std::vector<std::uint32_t>& sent, double scale);

  const ReceiverModel& Model() const { return model_; }

 private:
  ReceiverModel model_;
  std::mt19937_64 random_;
};

// lircd's toggle state at a press: every toggle bit flipped at every odd press.
std::uint64_t ToggleStateAt(const LircRemote& remote, int pressNumber);

}  // namespace velmora::corpus
