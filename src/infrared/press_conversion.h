#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "infrared/converted_block.h"
#include "infrared/duration_clusters.h"
#include "infrared/ir_protocol.h"
#include "infrared/press_splitter.h"
#include "matching/remote_data.h"

namespace velmora {

// A frame of a single pulse is noise, never a button's frame.
inline constexpr std::size_t kMinFramePulses = 2;

// The frame a press is about. Full frames have kMinFramePulses, and at least half as many
// pulses and half the length of the press's longest frame (so repeat codes and short bursts
// of noise are passed over); of those the first
// that a later frame repeats (so a burst of noise before the press is passed over, and a
// spoilt first frame when the button was held), else the first.
std::optional<std::size_t> FirstFullFrame(const IrPress& press);

// What the conversion saw in a press.
struct PressAnalysis {
  std::size_t UsedFrame = 0;
  // The lengths of the used frame's pulses and spaces.
  std::vector<DurationCluster> PulseClusters;
  std::vector<DurationCluster> SpaceClusters;
  // Its bits, when a protocol reads it.
  std::optional<DecodedFrame> Decoded;
  // What the fingerprint is drawn from: the protocol and its bits with the toggles cleared, or
  // for an unknown protocol its lengths in whole units and which length each duration has.
  // Measured durations never enter it, so a receiver's bias, its scatter and a remote's
  // drifting clock cannot change it.
  std::vector<std::uint8_t> Identity;
  // The frame as stored: the protocol's nominal timing, or each length's mean.
  SnappedFrame Frame;
};

// Empty when the press has no full frame.
std::optional<PressAnalysis> AnalysePress(const IrPress& press);

// One press, one block (see converted_block.h); empty when the press has no full frame.
std::optional<RemoteDataBlock> ConvertPress(const IrPress& press);

}  // namespace velmora
