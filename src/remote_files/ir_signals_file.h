#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "remote_files/remote_file_error.h"

namespace velmora {

// One button of an "IR signals file": a raw capture (durations as a hand-held receiver saw
// them, mark first) or what that receiver's decoder read (a protocol with its address and
// command).
struct IrSignalEntry {
  std::string Name;
  // The line of its "name:", for messages.
  std::uint32_t Line = 0;
  bool Raw = false;
  // Raw entries.
  std::uint32_t Frequency = 0;
  double DutyCycle = 0;
  // Mark first and last: a space written after the last mark is dropped.
  std::vector<std::uint32_t> Durations;
  // Parsed entries: the bytes as written, least significant first.
  std::string Protocol;
  std::array<std::uint8_t, 4> Address{};
  std::array<std::uint8_t, 4> Command{};

  std::uint32_t AddressValue() const;
  std::uint32_t CommandValue() const;
};

struct IrSignalsParse {
  std::vector<IrSignalEntry> Entries;
  // Where the text stops being such a file; Entries then holds what came before.
  std::optional<RemoteFileError> Error;
  bool Ok() const { return !Error.has_value(); }
};

// Reads the text of one file: the "Filetype: IR signals file" and "Version: 1" header, then
// entries of "key: value" lines, each beginning with "name:", "#" lines between them.
IrSignalsParse ParseIrSignalsFile(std::string_view text);

}  // namespace velmora
