#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "infrared/converted_block.h"
#include "infrared/duration_clusters.h"
#include "infrared/ir_protocol.h"
#include "infrared/press_splitter.h"
#include "matching/remote_data.h"

namespace velmora {

// What the conversion saw in a press.
struct PressAnalysis {
  // The frame the press is about (see FrameChooser).
  std::size_t UsedFrame = 0;
  // The frames of its message, UsedFrame first.
  std::vector<std::size_t> Message;
  // The lengths of that frame's pulses and spaces.
  std::vector<DurationCluster> PulseClusters;
  std::vector<DurationCluster> SpaceClusters;
  // What the block is made from: the frame's bits when a protocol or a generic format reads
  // it, else which length each duration has.
  FrameContent Content;
};

// Empty when the press has no frame that is a button's, or when its frame is of an unknown
// format whose lengths do not fall clearly into a few (a frame read with doubt gives no block
// rather than another button's).
std::optional<PressAnalysis> AnalysePress(const IrPress& press);

// Why AnalysePress gives nothing for the press, in words a user can act on; empty when it gives
// an analysis.
std::string RefusalOf(const IrPress& press);

// One press, one block (see converted_block.h); empty as AnalysePress is.
std::optional<RemoteDataBlock> ConvertPress(const IrPress& press);

}  // namespace velmora
