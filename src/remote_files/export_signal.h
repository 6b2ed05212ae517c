#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "infrared/ir_protocol.h"
#include "matching/remote_data.h"

namespace velmora {

// One button as the writers see it: its name already valid and unique for the format, the
// frame read again as bits where a protocol reads it, and what a transmitter sends for it.
struct ExportSignal {
  std::string Name;
  IrProtocol Protocol = IrProtocol::kUnknown;
  // The held frame's bits, for the named protocols.
  std::optional<DecodedFrame> Decoded;
  // Pulse first and last, µs, as `send` transmits it (Sony's frame three times).
  std::vector<std::uint32_t> Durations;
  std::uint32_t CarrierHz = 38000;
  // The row's block: what a reader of the file must give back.
  RemoteDataBlock Block{};
};

// The block that importing a button of these durations (pulse first, then quiet) gives; empty
// when it gives none.
std::optional<RemoteDataBlock> BlockOfDurations(const std::vector<std::uint32_t>& durations);

// The quiet written after a raw signal: longer than the gap that ends a press's message, so
// that a reader takes the signal as one whole press.
inline constexpr std::uint32_t kTrailingGap = 100'000;

std::string WriteLircdText(std::string_view remoteName, const std::vector<ExportSignal>& signals);
std::string WriteIrSignalsText(std::string_view remoteName,
                               const std::vector<ExportSignal>& signals);
std::string WriteProntoText(std::string_view remoteName, const std::vector<ExportSignal>& signals);

}  // namespace velmora
