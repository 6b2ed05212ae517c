#pragma once

#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "matching/remote_data.h"

namespace velmora::irsim {

// A built-in button: a remote-control signal as the device samples it into 240 bytes.
struct NamedSignal {
  std::string name;
  std::string description;
  RemoteDataBlock data;
};

// The built-in buttons, in the order `signals` lists them.
const std::vector<NamedSignal>& NamedSignals();
const NamedSignal* FindNamedSignal(std::string_view name);

// `flips` distinct bits of `data`, chosen at random, inverted: a slightly noisy reception.
void FlipRandomBits(RemoteDataBlock& data, int flips, std::mt19937& random);

// Up to 480 hexadecimal digits (an even count; spaces allowed) as a block, the rest zero;
// nothing when the text is not such a block.
std::optional<RemoteDataBlock> ParseHexBlock(std::string_view text);
std::string HexText(const std::uint8_t* data, std::size_t count);

}  // namespace velmora::irsim
