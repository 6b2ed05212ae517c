#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velmora {

// The protocols whose frames the conversion reads as bits. Any other frame goes the generic
// way (its durations grouped and numbered); the values are stored in converted blocks.
enum class IrProtocol : std::uint8_t {
  kUnknown = 0,
  kNec = 1,
  kRc5 = 2,
  kRc6 = 3,
  kSony = 4,
  kAeha = 5,
};

const char* IrProtocolName(IrProtocol protocol);

// A frame read as the bits of its protocol.
struct DecodedFrame {
  IrProtocol Protocol = IrProtocol::kUnknown;
  // 0 or 1 each, in the order sent.
  std::vector<std::uint8_t> Bits;
  // Bits that flip from one press to the next (RC-5's and RC-6's toggle).
  std::vector<std::size_t> Toggles;
  // The protocol's time unit as measured, in µs.
  std::uint32_t Unit = 0;
  // Address, command and such, for people.
  std::string Summary;
};

// Each returns the frame's bits when its durations (pulse first and last) follow the protocol
// within a receiver's distortions: a pulse bias, edges moved by tens of µs, a drifting clock.
std::optional<DecodedFrame> DecodeNec(std::span<const std::uint32_t> frame);
std::optional<DecodedFrame> DecodeSony(std::span<const std::uint32_t> frame);
std::optional<DecodedFrame> DecodeAeha(std::span<const std::uint32_t> frame);
std::optional<DecodedFrame> DecodeRc5(std::span<const std::uint32_t> frame);
std::optional<DecodedFrame> DecodeRc6(std::span<const std::uint32_t> frame);

// The first protocol that reads the frame.
std::optional<DecodedFrame> DecodeFrame(std::span<const std::uint32_t> frame);

// The durations a remote of the protocol sends for these bits, at its nominal timing (AEHA at
// the measured unit).
std::vector<std::uint32_t> RenderDecoded(const DecodedFrame& frame);

// The same, one protocol each.
std::vector<std::uint32_t> RenderNec(const std::vector<std::uint8_t>& bits);
std::vector<std::uint32_t> RenderSony(const std::vector<std::uint8_t>& bits);
std::vector<std::uint32_t> RenderAeha(const std::vector<std::uint8_t>& bits, std::uint32_t unit);
std::vector<std::uint32_t> RenderRc5(const std::vector<std::uint8_t>& bits);
std::vector<std::uint32_t> RenderRc6(const std::vector<std::uint8_t>& bits);

// Appends a pulse (level 1) or a space (level 0) of `micros`, joined to the last duration
// when that has the same level. The first duration is a pulse: a leading space is dropped.
void AppendLevel(std::vector<std::uint32_t>& durations, int level, std::uint32_t micros);

// The carrier remotes of the protocol use.
std::uint32_t NominalCarrier(IrProtocol protocol);

// The threshold between the two lengths of `values` (the middle between the means of the two
// groups at the widest step), or 0 when they do not fall into two groups with the longer at
// least `minRatio` times the shorter.
std::uint32_t TwoGroupThreshold(std::vector<std::uint32_t> values, double minRatio);

// Bits read least significant first, from `first`, `count` of them.
std::uint32_t LsbFirst(const std::vector<std::uint8_t>& bits, std::size_t first, std::size_t count);

}  // namespace velmora
