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
