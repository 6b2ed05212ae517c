#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "infrared/ir_protocol.h"
#include "matching/remote_data.h"

namespace velmora {

// A press from a kernel receiver or a capture, as the 240 bytes the rest of the program
// stores and compares:
//
//   bytes 0..87    the fingerprint: 704 bits drawn from the MD5 digests of what identifies the
//                  press's frame (its protocol's bits without toggles, or its generic symbols),
//                  with bit 0 set and bit 1 clear. Presses of one button give the same bits;
//                  different buttons differ in about half of them. Only these bytes lie in the
//                  default comparisons (the bit comparison from bit 1, the cosine comparison
//                  from bit 0, 700 positions each).
//   bytes 88..235  the frame as sent: "IR", layout 1, protocol (bit 7: cut short to fit),
//                  carrier in kHz, the number of pulse and space lengths, the bits per index,
//                  the number of durations (2 bytes), the lengths in µs (2 bytes each), then
//                  per duration the index of its length, pulse and space in turn.
//   bytes 236..239 the first four bytes of the MD5 digest of bytes 88..235.
//
// Bit 0 set and bit 1 clear give every converted block its first level change at bit 1, so the
// bit comparison aligns all of them alike, and no converted block is ever all zero.
inline constexpr std::size_t kFingerprintBytes = 88;

// The frame of a converted block: what the time chart draws and what sending transmits.
struct SnappedFrame {
  IrProtocol Protocol = IrProtocol::kUnknown;
  std::uint32_t CarrierHz = 38000;
  // Pulse first and last.
  std::vector<std::uint32_t> Durations;
  // The frame was longer than the block holds; Durations is its beginning.
  bool Cut = false;
};

// The block for a frame: `identity` is what the fingerprint is drawn from.
RemoteDataBlock MakeConvertedBlock(std::span<const std::uint8_t> identity,
                                   const SnappedFrame& frame);

// Whether `block` was made by MakeConvertedBlock (blocks of the serial receiver never are:
// their check bytes would have to agree by chance, one in four thousand million).
bool IsConvertedBlock(const RemoteDataBlock& block);

// The frame of a converted block at its real time scale; empty for any other block.
std::optional<SnappedFrame> ConvertedFrameOf(const RemoteDataBlock& block);

// What a transmitter sends for a converted block: an odd number of durations, pulse first and
// last, and the carrier. Sony receivers want a frame three times, 45 ms from start to start;
// other protocols send it once.
struct TransmitSignal {
  std::vector<std::uint32_t> Durations;
  std::uint32_t CarrierHz = 38000;
};
std::optional<TransmitSignal> SignalForSending(const RemoteDataBlock& block);

}  // namespace velmora
