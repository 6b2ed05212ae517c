#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace velmora {

// A learned or received infrared signal: always exactly 240 bytes, missing bytes zero.
inline constexpr std::size_t kRemoteDataSize = 240;
inline constexpr std::size_t kBitpatternLength = kRemoteDataSize * 8;

using RemoteDataBlock = std::array<std::uint8_t, kRemoteDataSize>;

}  // namespace velmora
