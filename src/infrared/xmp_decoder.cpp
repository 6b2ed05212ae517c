// Motorola's and UEI's XMP (cable boxes' remotes): every space after a short pulse of 210 µs
// says a nibble, 760 µs + n × 136 µs. A frame is two halves of eight nibbles, each half closed
// by a pulse, 13.8 ms apart: subaddress high, check, subaddress low, 15, the OEM's byte and the
// device's in the first; subaddress high, check, toggle, subaddress low and the two command
// bytes in the second. Each half's nibbles add up to a multiple of 16. The toggle nibble is 0 in
// a press's first frame and 8 in the frames a held button repeats.
#include <array>
#include <cmath>

#include "infrared/ir_protocol.h"

namespace velmora {
namespace {

constexpr std::uint32_t kPulse = 210;
constexpr std::uint32_t kNibbleBase = 760;
constexpr std::uint32_t kStep = 136;
constexpr std::uint32_t kHalfGap = 13'800;
constexpr std::size_t kHalfDurations = 17;
constexpr std::size_t kFrameDurations = 2 * kHalfDurations + 1;
// A nibble is read from its space and the mean of the pulses around it: every pulse lasts
// alike, so that a receiver's bias cancels and each edge's scatter counts half (read from pulse
// to pulse alone, a nibble would carry two edges' scatter whole). It must lie this much of a
// step from its length at most, so that scatter makes a frame unread rather than another code:
// the check nibbles see one nibble misread, not two that make up for each other.
constexpr double kNibbleMargin = 0.3;
// The frame's pulses all last alike: their scatter is the receiver's, twice an edge's. Beyond
// this (µs) one moved edge shifts two nibbles a step each way too often for the checks to be
// trusted, and the frame is unread.
constexpr double kMostPulseScatter = 40;
// Pulses a receiver of any bias within reason reports for 210 µs.
constexpr std::uint32_t kShortestPulse = 50;
constexpr std::uint32_t kLongestPulse = 600;

using Half = std::array<std::uint8_t, 8>;

std::optional<Half> ReadHalf(std::span<const std::uint32_t> half) {
  Half nibbles{};
  unsigned sum = 0;
  for (std::size_t i = 0; i < nibbles.size(); ++i) {
    const std::uint32_t pulse = half[2 * i];
    if (pulse < kShortestPulse || pulse > kLongestPulse)
      return std::nullopt;
    const double length = half[2 * i + 1] + (static_cast<double>(pulse) + half[2 * i + 2]) / 2;
    const double steps = (length - (kPulse + kNibbleBase)) / kStep;
    const double nearest = std::round(steps);
    if (nearest < 0 || nearest > 15 || std::abs(steps - nearest) > kNibbleMargin)
      return std::nullopt;
    nibbles[i] = static_cast<std::uint8_t>(nearest);
    sum += nibbles[i];
  }
  const std::uint32_t last = half[2 * nibbles.size()];
  if (last < kShortestPulse || last > kLongestPulse || sum % 16 != 0)
    return std::nullopt;
  return nibbles;
}

std::uint8_t CheckNibble(const Half& half, std::size_t check) {
  unsigned sum = 0;
  for (std::size_t i = 0; i < half.size(); ++i)
    sum += i == check ? 0 : half[i];
  return static_cast<std::uint8_t>((16 - sum % 16) % 16);
}

void AppendBits(std::vector<std::uint8_t>& bits, unsigned value, int count) {
  for (int i = count - 1; i >= 0; --i)
    bits.push_back(static_cast<std::uint8_t>((value >> i) & 1U));
}

void AppendHalf(std::vector<std::uint32_t>& out, const Half& half) {
  for (std::uint8_t nibble : half) {
    out.push_back(kPulse);
    out.push_back(kNibbleBase + kStep * nibble);
  }
  out.push_back(kPulse);
}

}  // namespace

bool MayBeXmpHead(std::span<const std::uint32_t> frame) {
  if (frame.size() != kHalfDurations)
    return false;
  const std::optional<Half> first = ReadHalf(frame);
  return first && (*first)[3] == 15;
}

std::optional<DecodedFrame> DecodeXmp(std::span<const std::uint32_t> frame) {
  if (frame.size() != kFrameDurations)
    return std::nullopt;
  const std::uint32_t gap = frame[kHalfDurations];
  if (gap < kHalfGap - 1'800 || gap > kHalfGap + 4'000)
    return std::nullopt;
  double sum = 0;
  double squares = 0;
  for (std::size_t i = 0; i < frame.size(); i += 2) {
    sum += frame[i];
    squares += static_cast<double>(frame[i]) * frame[i];
  }
  const double pulses = static_cast<double>(kFrameDurations + 1) / 2;
  const double mean = sum / pulses;
  if (squares / pulses - mean * mean > kMostPulseScatter * kMostPulseScatter)
    return std::nullopt;
  const std::optional<Half> first = ReadHalf(frame.first(kHalfDurations));
  const std::optional<Half> second = ReadHalf(frame.last(kHalfDurations));
  if (!first || !second || (*first)[3] != 15 || (*first)[0] != (*second)[0] ||
      (*first)[2] != (*second)[3])
    return std::nullopt;
  const Half& a = *first;
  const Half& b = *second;
  const unsigned subaddress = (a[0] << 4) | a[2];
  const unsigned oem = (a[4] << 4) | a[5];
  const unsigned device = (a[6] << 4) | a[7];
  const unsigned command = (b[4] << 12) | (b[5] << 8) | (b[6] << 4) | b[7];
  DecodedFrame out;
  out.Protocol = IrProtocol::kXmp;
  // The toggle is left out: a held button's frames are the press's own.
  AppendBits(out.Bits, subaddress, 8);
  AppendBits(out.Bits, oem, 8);
  AppendBits(out.Bits, device, 8);
  AppendBits(out.Bits, command, 16);
  out.Summary = "device " + HexText(device, 2) + ", subaddress " + HexText(subaddress, 2) +
                ", command " + HexText(command, 4) + ", OEM " + HexText(oem, 2);
  return out;
}

std::vector<std::uint32_t> RenderXmp(const DecodedFrame& frame) {
  if (frame.Bits.size() != 40)
    return {};
  const auto field = [&frame](std::size_t first, std::size_t count) {
    return MsbFirst(frame.Bits, first, count);
  };
  const std::uint32_t subaddress = field(0, 8);
  const std::uint32_t oem = field(8, 8);
  const std::uint32_t device = field(16, 8);
  const std::uint32_t command = field(24, 16);
  const auto nibble = [](std::uint32_t value, int at) {
    return static_cast<std::uint8_t>((value >> (4 * at)) & 0xFU);
  };
  Half a = {nibble(subaddress, 1), 0,
            nibble(subaddress, 0), 15,
            nibble(oem, 1),        nibble(oem, 0),
            nibble(device, 1),     nibble(device, 0)};
  a[1] = CheckNibble(a, 1);
  Half b = {nibble(subaddress, 1),
            0,
            0,
            nibble(subaddress, 0),
            nibble(command, 3),
            nibble(command, 2),
            nibble(command, 1),
            nibble(command, 0)};
  b[1] = CheckNibble(b, 1);
  std::vector<std::uint32_t> out;
  AppendHalf(out, a);
  out.push_back(kHalfGap);
  AppendHalf(out, b);
  return out;
}

}  // namespace velmora
