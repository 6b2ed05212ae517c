#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace velmora {

// A learned or received infrared signal: always exactly 240 bytes, missing bytes zero.
inline constexpr std::size_t kRemoteDataSize = 240;
inline constexpr std::size_t kBitpatternLength = kRemoteDataSize * 8;

using RemoteDataBlock = std::array<std::uint8_t, kRemoteDataSize>;

// The one test of "this block holds no signal": all zero, what the device hands over when it
// heard nothing and what a record holds before a button is learned (its hash is then
// EmptyDataHash). The packed form of the same test is beside PackedPattern.
inline bool HoldsNoSignal(const RemoteDataBlock& data) {
  return data == RemoteDataBlock{};
}

}  // namespace velmora
