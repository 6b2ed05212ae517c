// iMON's remotes (the PAD of Soundgraph's media centre cases): a header pulse of one unit of
// 416 µs, then 31 bits from the 31st down, each a check field and a data field of one unit
// each. The data field is a pulse for a 0 and a space for a 1; the check field of the bits in
// kCheckBits is a pulse when the bit and the one before it are both 0, every other check field
// a space. A frame whose last bits are 1 ends early: its last spaces join the pause.
#include <algorithm>

#include "infrared/ir_protocol.h"
#include "infrared/nominal_grid.h"

namespace velmora {
namespace {

constexpr std::uint32_t kImonUnit = 416;
constexpr int kTopBit = 30;
constexpr std::uint32_t kCheckBits = (1U << 30) | (1U << 25) | (1U << 24) | (1U << 22) |
                                     (1U << 21) | (1U << 20) | (1U << 19) | (1U << 18) |
                                     (1U << 17) | (1U << 16) | (1U << 14) | (1U << 13) |
                                     (1U << 12) | (1U << 11) | (1U << 10) | (1U << 9);
// The longest run of one level the code can hold: thirteen units of space (5.4 ms).
constexpr std::uint32_t kMaxRun = 14;

bool CheckPulse(std::uint32_t code, int bit) {
  const std::uint32_t both = (1U << bit) | (bit < 31 ? 1U << (bit + 1) : 0U);
  return ((kCheckBits >> bit) & 1U) != 0 && (code & both) == 0;
}

}  // namespace

std::optional<DecodedFrame> DecodeImon(std::span<const std::uint32_t> frame) {
  if (frame.size() < 9 || frame.size() > 63)
    return std::nullopt;
  // Its frames last at most 63 units and begin with a pulse of one to three (the header, the
  // first bit's check and data fields): RC-6's and Sony's, which a grid of 416 µs may also
  // fit, do not.
  std::uint64_t length = 0;
  for (std::uint32_t d : frame)
    length += d;
  if (frame[0] > 3 * kImonUnit + kImonUnit / 2 || length > 64 * kImonUnit)
    return std::nullopt;
  std::vector<std::uint8_t> levels = HalfBits(frame, kImonUnit, kMaxRun);
  const std::size_t full = 1 + 2 * (kTopBit + 1);
  // A frame ends early by its last bits' spaces, never by half of it: a burst of a few pulses
  // that happens to lie on the grid is no iMON frame.
  if (levels.size() < full / 2 || levels.size() > full || levels[0] != 1)
    return std::nullopt;
  // The unit is iMON's, to a few per cent (RC-6's half bit of 444 µs lies 7 % off).
  const double unit = static_cast<double>(length) / static_cast<double>(levels.size());
  if (unit < kImonUnit * 0.94 || unit > kImonUnit * 1.06)
    return std::nullopt;
  levels.resize(full, 0);
  std::uint32_t code = 0;
  for (int k = 0; k <= kTopBit; ++k) {
    const int bit = kTopBit - k;
    if (levels[2 + 2 * k] == 0)
      code |= 1U << bit;
  }
  for (int k = 0; k <= kTopBit; ++k) {
    if ((levels[1 + 2 * k] != 0) != CheckPulse(code, kTopBit - k))
      return std::nullopt;
  }
  DecodedFrame out;
  out.Protocol = IrProtocol::kImon;
  for (int bit = kTopBit; bit >= 0; --bit)
    out.Bits.push_back(static_cast<std::uint8_t>((code >> bit) & 1U));
  out.Summary = "code " + HexText(code, 8);
  return out;
}

std::vector<std::uint32_t> RenderImon(const DecodedFrame& frame) {
  std::uint32_t code = 0;
  for (std::uint8_t bit : frame.Bits)
    code = (code << 1) | (bit & 1U);
  std::vector<std::uint32_t> out;
  AppendLevel(out, 1, kImonUnit);
  for (int bit = static_cast<int>(frame.Bits.size()) - 1; bit >= 0; --bit) {
    AppendLevel(out, CheckPulse(code, bit) ? 1 : 0, kImonUnit);
    AppendLevel(out, ((code >> bit) & 1U) == 0 ? 1 : 0, kImonUnit);
  }
  if (out.size() % 2 == 0)
    out.pop_back();
  return out;
}

}  // namespace velmora
