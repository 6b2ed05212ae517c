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

// Sharp's, µs: a bit is 1 or 2 ms from pulse to pulse.
inline constexpr std::uint32_t kSharpPulse = 320;
inline constexpr std::uint32_t kSharpZero = 680;
inline constexpr std::uint32_t kSharpOne = 1680;
inline constexpr std::uint32_t kSharpEchoSpace = 40'000;

std::vector<std::uint32_t> RenderPulseCoded(const DecodedFrame& frame);
std::vector<std::uint32_t> RenderBiphase(const DecodedFrame& frame);
std::vector<std::uint32_t> RenderGeneric(const DecodedFrame& frame);

}  // namespace velmora
