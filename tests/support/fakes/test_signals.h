#pragma once

#include <memory>
#include <random>
#include <string>

#include "command_table/command_table.h"
#include "matching/remote_data.h"

namespace velmora::testing {

// A received signal of random bits after a quiet lead-in of four zero bytes; every seed
// gives another signal, far from the others.
inline RemoteDataBlock Signal(unsigned seed) {
  RemoteDataBlock block{};
  std::mt19937 random(seed);
  for (std::size_t i = 4; i < 200; ++i)
    block[i] = static_cast<std::uint8_t>(random());
  return block;
}

// `data` with `flips` bits inverted, every `spacing`-th position from the second after its
// first level change on: as long as they stay within MatchLength, each costs the bit
// comparison exactly one of the positions it compares.
inline RemoteDataBlock Varied(const RemoteDataBlock& data, int flips, int spacing = 3) {
  RemoteDataBlock copy = data;
  const int firstChange = PackedPattern::From(data).FirstChange;
  for (int k = 0; k < flips; ++k) {
    const int pos = firstChange + 1 + spacing * k;
    copy[static_cast<std::size_t>(pos / 8)] ^= static_cast<std::uint8_t>(0x80U >> (pos % 8));
  }
  return copy;
}

// A record with `caption` that has learned `data` (nothing learned when it is all zero).
inline CommandPtr Record(const std::string& caption, const RemoteDataBlock& data = {}) {
  auto record = std::make_shared<TVelmoraCommands>();
  record->Caption = caption;
  record->SetRemoteData(data);
  return record;
}

// A record of kind `category` whose command is `command`, that has learned `data`.
inline CommandPtr Record(std::uint8_t category, const std::string& caption,
                         const std::string& command, const RemoteDataBlock& data = {}) {
  CommandPtr record = Record(caption, data);
  record->Category = category;
  record->Command = command;
  return record;
}

}  // namespace velmora::testing
