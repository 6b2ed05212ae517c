// NEC, Sony SIRC and AEHA: a leader, then one pulse and one space per bit, the bit told by the
// length of the space (NEC, AEHA) or of the pulse (Sony).
#include <algorithm>
#include <cstdio>

#include "infrared/duration_clusters.h"
#include "infrared/ir_protocol.h"

namespace velmora {
namespace {

bool Within(std::uint32_t value, std::uint32_t low, std::uint32_t high) {
  return value >= low && value <= high;
}

std::string Hex(std::uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

// The bits of a frame whose every bit is a pulse and a space after a two-duration leader; the
// bit is told by the space (`bySpace`) or the pulse at `threshold`.
std::vector<std::uint8_t> ReadBits(std::span<const std::uint32_t> frame, std::size_t bits,
                                   bool bySpace, std::uint32_t threshold) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < bits; ++i) {
    const std::uint32_t d = bySpace ? frame[3 + 2 * i] : frame[2 + 2 * i];
    out.push_back(d > threshold ? 1 : 0);
  }
  return out;
}

}  // namespace

std::optional<DecodedFrame> DecodeNec(std::span<const std::uint32_t> frame) {
  constexpr std::size_t kBits = 32;
  if (frame.size() != 3 + 2 * kBits || !Within(frame[0], 7000, 11500) ||
      !Within(frame[1], 3500, 5600))
    return std::nullopt;
  const std::vector<std::uint32_t> pulses = PulsesOf(frame.subspan(2));
  const std::vector<std::uint32_t> spaces = SpacesOf(frame.subspan(2));
  if (!std::all_of(pulses.begin(), pulses.end(), [](auto p) { return Within(p, 200, 1100); }) ||
      !std::all_of(spaces.begin(), spaces.end(), [](auto s) { return Within(s, 150, 2700); }))
    return std::nullopt;
  std::uint32_t threshold = TwoGroupThreshold(spaces, 2.0);
  if (threshold == 0)
    threshold = 1125;
  DecodedFrame out;
  out.Protocol = IrProtocol::kNec;
  out.Bits = ReadBits(frame, kBits, true, threshold);
  out.Unit = 560;
  const std::uint32_t address = LsbFirst(out.Bits, 0, 8);
  const std::uint32_t addressCheck = LsbFirst(out.Bits, 8, 8);
  const std::uint32_t command = LsbFirst(out.Bits, 16, 8);
  const std::uint32_t commandCheck = LsbFirst(out.Bits, 24, 8);
  out.Summary = (addressCheck == (~address & 0xFF)
                     ? "address " + Hex(address, 2)
                     : "extended address " + Hex(address | (addressCheck << 8), 4)) +
                ", command " + Hex(command, 2) +
                (commandCheck == (~command & 0xFF) ? "" : " (check " + Hex(commandCheck, 2) + ")");
  return out;
}

std::vector<std::uint32_t> RenderNec(const std::vector<std::uint8_t>& bits) {
  std::vector<std::uint32_t> out = {9000, 4500};
  for (std::uint8_t bit : bits) {
    out.push_back(560);
    out.push_back(bit != 0 ? 1690 : 560);
  }
  out.push_back(560);
  return out;
}

std::optional<DecodedFrame> DecodeSony(std::span<const std::uint32_t> frame) {
  // The last bit's space joins the pause after the frame.
  std::size_t bits = 0;
  if (frame.size() == 25)
    bits = 12;
  else if (frame.size() == 31)
    bits = 15;
  else if (frame.size() == 41)
    bits = 20;
  else
    return std::nullopt;
  if (!Within(frame[0], 1800, 3200) || !Within(frame[1], 250, 1000))
    return std::nullopt;
  // The leader is 4 units of pulse and 1 of space: a receiver's bias falls out of the sum.
  const std::uint32_t unit = (frame[0] + frame[1]) / 5;
  const std::int64_t bias =
      static_cast<std::int64_t>(frame[0]) - 4 * static_cast<std::int64_t>(unit);
  for (std::size_t i = 2; i < frame.size(); ++i) {
    const bool pulse = i % 2 == 0;
    if (!Within(frame[i], 200, pulse ? 1900 : 1000))
      return std::nullopt;
  }
  std::uint32_t threshold = TwoGroupThreshold(PulsesOf(frame.subspan(2)), 1.5);
  if (threshold == 0)
    threshold = static_cast<std::uint32_t>(std::max<std::int64_t>(0, unit * 3 / 2 + bias));
  DecodedFrame out;
  out.Protocol = IrProtocol::kSony;
  for (std::size_t i = 0; i < bits; ++i)
    out.Bits.push_back(frame[2 + 2 * i] > threshold ? 1 : 0);
  out.Unit = 600;
  const std::uint32_t command = LsbFirst(out.Bits, 0, 7);
  if (bits == 20) {
    out.Summary = "command " + Hex(command, 2) + ", device " + Hex(LsbFirst(out.Bits, 7, 5), 2) +
                  ", extended " + Hex(LsbFirst(out.Bits, 12, 8), 2) + " (20 bits)";
  } else {
    out.Summary = "command " + Hex(command, 2) + ", device " +
                  Hex(LsbFirst(out.Bits, 7, bits - 7), 2) + " (" + std::to_string(bits) + " bits)";
  }
  return out;
}

std::vector<std::uint32_t> RenderSony(const std::vector<std::uint8_t>& bits) {
  std::vector<std::uint32_t> out = {2400, 600};
  for (std::uint8_t bit : bits) {
    out.push_back(bit != 0 ? 1200 : 600);
    out.push_back(600);
  }
  out.pop_back();
  return out;
}

std::optional<DecodedFrame> DecodeAeha(std::span<const std::uint32_t> frame) {
  if (frame.size() < 3 + 2 * 32 || frame.size() % 2 == 0)
    return std::nullopt;
  const std::size_t bits = (frame.size() - 3) / 2;
  if (bits % 8 != 0)
    return std::nullopt;
  // Leader: 8 units of pulse, 4 of space.
  const std::uint32_t unit = (frame[0] + frame[1]) / 12;
  if (!Within(unit, 300, 600) || frame[0] < frame[1] * 3 / 2 || frame[0] > frame[1] * 3)
    return std::nullopt;
  const std::vector<std::uint32_t> pulses = PulsesOf(frame.subspan(2));
  const std::vector<std::uint32_t> spaces = SpacesOf(frame.subspan(2));
  if (!std::all_of(pulses.begin(), pulses.end(),
                   [&](auto p) { return Within(p, unit * 2 / 5, unit * 2); }) ||
      !std::all_of(spaces.begin(), spaces.end(),
                   [&](auto s) { return Within(s, unit / 4, unit * 9 / 2); }))
    return std::nullopt;
  std::uint32_t threshold = TwoGroupThreshold(spaces, 2.0);
  if (threshold == 0)
    threshold = unit * 2;
  DecodedFrame out;
  out.Protocol = IrProtocol::kAeha;
  out.Bits = ReadBits(frame, bits, true, threshold);
  // Remotes use 350 to 500 µs; sent again at the measured unit, in steps a receiver ignores.
  out.Unit = (unit + 12) / 25 * 25;
  std::string data;
  for (std::size_t byte = 3; byte < bits / 8; ++byte)
    data += (data.empty() ? "" : " ") + Hex(LsbFirst(out.Bits, byte * 8, 8), 2).substr(2);
  out.Summary = "customer " + Hex(LsbFirst(out.Bits, 0, 16), 4) + ", parity " +
                Hex(LsbFirst(out.Bits, 16, 4), 1) + ", system " +
                Hex(LsbFirst(out.Bits, 20, 4), 1) + ", data " + data + " (" + std::to_string(bits) +
                " bits, unit " + std::to_string(unit) + " us)";
  return out;
}

std::vector<std::uint32_t> RenderAeha(const std::vector<std::uint8_t>& bits, std::uint32_t unit) {
  std::vector<std::uint32_t> out = {8 * unit, 4 * unit};
  for (std::uint8_t bit : bits) {
    out.push_back(unit);
    out.push_back(bit != 0 ? 3 * unit : unit);
  }
  out.push_back(unit);
  return out;
}

}  // namespace velmora
