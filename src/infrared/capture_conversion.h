#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "infrared/capture_parser.h"
#include "infrared/press_splitter.h"
#include "matching/remote_data.h"

namespace velmora {

// A capture read as a receiver would deliver it: its presses and one block for each press
// that holds a full frame.
struct CaptureConversion {
  CaptureFormat Format = CaptureFormat::kMode2Text;
  std::vector<IrPress> Presses;
  // One per press with a full frame, in the order of the presses.
  std::vector<RemoteDataBlock> Blocks;
  // For each block, its press's index in Presses.
  std::vector<std::size_t> BlockPress;
  std::optional<CaptureError> Error;
  bool Ok() const { return !Error.has_value(); }
};

// Refuses, naming the line, a capture that does not parse, that holds a press of more pulses
// and spaces than SplitLimits allows without a pause, or that holds no full frame at all.
CaptureConversion ConvertCapture(std::string_view bytes, const SplitLimits& splitLimits = {},
                                 const CaptureLimits& captureLimits = {});

}  // namespace velmora
