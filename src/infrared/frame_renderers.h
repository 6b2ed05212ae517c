#pragma once

// The durations of decoded frames, each family beside its decoders; RenderDecoded picks one.
#include <cstdint>
#include <vector>

#include "infrared/ir_protocol.h"

namespace velmora {

// RECS80's nominal timing, µs.
inline constexpr std::uint32_t kRecs80Pulse = 158;
inline constexpr std::uint32_t kRecs80Zero = 5060;
inline constexpr std::uint32_t kRecs80One = 7590;

std::vector<std::uint32_t> RenderPulseCoded(const DecodedFrame& frame);
std::vector<std::uint32_t> RenderBiphase(const DecodedFrame& frame);
std::vector<std::uint32_t> RenderGeneric(const DecodedFrame& frame);

}  // namespace velmora
