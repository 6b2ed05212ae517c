#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "infrared/capture_conversion.h"
#include "infrared/pulse_sample.h"
#include "infrared/test_remotes.h"
#include "ir_corpus/receiver_model.h"
#include "remote_files/lircd_conf.h"

namespace velmora::testing {

// Presses of an NEC remote's buttons (A 0x00FF, B 0x807F) through the modelled receiver (bias,
// jitter, drift, the kernel's time-out sample), as the 32-bit words a kernel device gives.
inline const LircRemote& NecRemote() {
  static const LircRemote remote = [] {
    for (LircRemote& r : ParseLircdConf(kTestRemotes, "test").Remotes) {
      if (r.Name == "nec")
        return r;
    }
    return LircRemote{};
  }();
  return remote;
}

inline std::vector<PulseSample> NecPress(std::uint64_t code, std::uint64_t seed) {
  corpus::ReceiverModel model;
  model.HoldProbability = 0;
  model.NoiseProbability = 0;
  corpus::PressGenerator presses(model, seed);
  return presses.Press(NecRemote(), code, 0);
}

inline std::vector<std::uint32_t> Words(const std::vector<PulseSample>& samples) {
  std::vector<std::uint32_t> words;
  for (const PulseSample& sample : samples)
    words.push_back(EncodeMode2(sample));
  return words;
}

inline std::string Bytes(const std::vector<std::uint32_t>& words) {
  return {reinterpret_cast<const char*>(words.data()), words.size() * 4};
}

// The blocks a whole recording of these samples gives: what a device must give as well.
inline std::vector<RemoteDataBlock> CaptureBlocks(const std::vector<PulseSample>& samples) {
  return ConvertCapture(Bytes(Words(samples))).Blocks;
}

}  // namespace velmora::testing
