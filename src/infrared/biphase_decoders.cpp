// RC-5 and RC-6: Manchester-coded bits of two half-bit slots each, so that every duration is
// one, two (or around RC-6's double-length trailer bit, three) half-bit units long. Read on the
// edge grid (edge_grid.h): each edge where it falls, the unit fitted to the whole frame.
#include <algorithm>
#include <cmath>

#include "infrared/duration_clusters.h"
#include "infrared/edge_grid.h"
#include "infrared/frame_renderers.h"
#include "infrared/ir_protocol.h"
#include "infrared/nominal_grid.h"

namespace velmora {
namespace {

constexpr std::uint32_t kRc5Unit = 889;
constexpr std::uint32_t kRc6Unit = 444;
// RC-5X: 8 bits (two start bits, the toggle, 5 address bits), a space of 4 units, 12 bits.
constexpr std::size_t kRc5xBits = 20;
constexpr std::size_t kRc5xHeadBits = 8;
constexpr std::uint32_t kRc5xSpace = 4 * kRc5Unit;

std::optional<DecodedFrame> Rc5FromLevels(std::vector<std::uint8_t> levels) {
  // The first half of the first start bit is a space, lost in the pause before the frame; the
  // second half of a last 0 bit likewise after it.
  levels.insert(levels.begin(), 0);
  if (levels.size() % 2 == 1)
    levels.push_back(0);
  DecodedFrame out;
  out.Protocol = IrProtocol::kRc5;
  for (std::size_t i = 0; i < levels.size(); i += 2) {
    if (levels[i] == levels[i + 1])
      return std::nullopt;
    out.Bits.push_back(levels[i + 1]);
  }
  // 14 bits (two start bits, the toggle, 5 address and 6 command bits); some remotes send one
  // more, RC-5X 20. The toggle is the third either way.
  if (out.Bits.size() < 14 || (out.Bits.size() > 15 && out.Bits.size() != kRc5xBits) ||
      out.Bits[0] != 1)
    return std::nullopt;
  out.Toggles = {2};
  if (out.Bits.size() == kRc5xBits) {
    out.Summary = "RC-5X address " + HexText(MsbFirst(out.Bits, 3, 5)) + ", command " +
                  HexText(MsbFirst(out.Bits, 8, 6) | (out.Bits[1] != 0 ? 0 : 0x40)) + ", data " +
                  HexText(MsbFirst(out.Bits, 14, 6));
  } else if (out.Bits.size() == 14) {
    const std::uint32_t command = MsbFirst(out.Bits, 8, 6) | (out.Bits[1] != 0 ? 0 : 0x40);
    out.Summary = "address " + HexText(MsbFirst(out.Bits, 3, 5)) + ", command " + HexText(command);
  } else {
    out.Summary = "15 bits " + HexText(MsbFirst(out.Bits, 0, 15));
  }
  return out;
}

std::optional<DecodedFrame> Rc6FromLevels(std::vector<std::uint8_t> levels) {
  if (levels.size() % 2 == 1)
    levels.push_back(0);
  DecodedFrame out;
  out.Protocol = IrProtocol::kRc6;
  std::size_t slot = 0;
  while (slot < levels.size()) {
    const bool trailer = out.Bits.size() == 4;
    const std::size_t width = trailer ? 2 : 1;
    if (slot + 2 * width > levels.size())
      return std::nullopt;
    const std::uint8_t first = levels[slot];
    const std::uint8_t second = levels[slot + width];
    if (first == second || (trailer && (levels[slot + 1] != first || levels[slot + 3] != second)))
      return std::nullopt;
    out.Bits.push_back(first);  // a 1 begins with the pulse
    slot += 2 * width;
  }
  if (out.Bits.size() < 5 + 8 || out.Bits[0] != 1)
    return std::nullopt;
  const std::uint32_t mode = MsbFirst(out.Bits, 1, 3);
  const std::size_t dataBits = out.Bits.size() - 5;
  // Mode 0 toggles its trailer bit; Windows Media Center remotes (mode 6, 32 bits, customer
  // 0x800F) keep the trailer and toggle the data's bit 15 instead.
  out.Toggles = {4};
  if (mode == 6 && dataBits == 32 && MsbFirst(out.Bits, 5, 16) == 0x800F)
    out.Toggles.push_back(5 + 16);
  out.Summary = "mode " + std::to_string(mode) + ", " + std::to_string(dataBits) + " data bits " +
                HexText(MsbFirst(out.Bits, 5, std::min<std::size_t>(dataBits, 32)));
  return out;
}

}  // namespace

std::optional<DecodedFrame> DecodeRc5(std::span<const std::uint32_t> frame) {
  if (frame.size() < 7 || frame.size() > 41)
    return std::nullopt;
  // RC-5X's space after its eighth bit: taken out, the rest is read as any RC-5 frame, and the
  // space must have been where RC-5X puts it.
  std::size_t longSpace = 0;
  for (std::size_t i = 1; i < frame.size(); i += 2) {
    if (frame[i] > 3 * kRc5Unit + kRc5Unit / 2) {
      if (longSpace != 0)
        return std::nullopt;
      longSpace = i;
    }
  }
  std::vector<std::uint32_t> data(frame.begin(), frame.end());
  if (longSpace != 0) {
    if (data[longSpace] < kRc5xSpace + kRc5Unit / 2)
      return std::nullopt;
    data[longSpace] -= kRc5xSpace;
  }
  std::vector<std::uint8_t> levels = HalfBits(data, kRc5Unit, 2);
  if (levels.empty())
    return std::nullopt;
  std::optional<DecodedFrame> read = Rc5FromLevels(std::move(levels));
  if (!read || (longSpace != 0) != (read->Bits.size() == kRc5xBits))
    return std::nullopt;
  if (longSpace != 0) {
    const std::vector<std::uint32_t> nominal = RenderBiphase(*read);
    if (nominal.size() != frame.size() || nominal[longSpace] < kRc5xSpace)
      return std::nullopt;
  }
  return read;
}

bool MayBeRc5xHead(std::span<const std::uint32_t> frame) {
  if (frame.size() < 7 || frame.size() > 2 * kRc5xHeadBits + 1)
    return false;
  std::vector<std::uint8_t> levels = HalfBits(frame, kRc5Unit, 2);
  levels.insert(levels.begin(), 0);
  // The last bit's second half, a space, may have joined the long space.
  if (levels.size() % 2 == 1)
    levels.push_back(0);
  if (levels.size() != 2 * kRc5xHeadBits || levels[1] != 1)
    return false;
  for (std::size_t i = 0; i < levels.size(); i += 2) {
    if (levels[i] == levels[i + 1])
      return false;
  }
  return true;
}

std::optional<DecodedFrame> DecodeRc6(std::span<const std::uint32_t> frame) {
  // The leader, 6 and 2 units, together 3.55 ms whatever the receiver's bias (Sony's: 3 ms).
  if (frame.size() < 12 || !(frame[0] >= 2000 && frame[0] <= 3400) ||
      !(frame[1] >= 550 && frame[1] <= 1300) || frame[0] + frame[1] < 3300 ||
      frame[0] + frame[1] > 3850)
    return std::nullopt;
  std::vector<std::uint8_t> levels = HalfBits(frame.subspan(2), kRc6Unit, 3);
  if (levels.empty())
    return std::nullopt;
  return Rc6FromLevels(std::move(levels));
}

std::vector<std::uint32_t> RenderBiphase(const DecodedFrame& frame) {
  std::vector<std::uint32_t> out;
  if (frame.Protocol == IrProtocol::kRc5) {
    for (std::size_t i = 0; i < frame.Bits.size(); ++i) {
      if (i == kRc5xHeadBits && frame.Bits.size() == kRc5xBits)
        AppendLevel(out, 0, kRc5xSpace);
      AppendLevel(out, frame.Bits[i] != 0 ? 0 : 1, kRc5Unit);
      AppendLevel(out, frame.Bits[i] != 0 ? 1 : 0, kRc5Unit);
    }
  } else {
    out = {6 * kRc6Unit, 2 * kRc6Unit};
    for (std::size_t i = 0; i < frame.Bits.size(); ++i) {
      const std::uint32_t half = i == 4 ? 2 * kRc6Unit : kRc6Unit;
      AppendLevel(out, frame.Bits[i] != 0 ? 1 : 0, half);
      AppendLevel(out, frame.Bits[i] != 0 ? 0 : 1, half);
    }
  }
  if (out.size() % 2 == 0 && !out.empty())
    out.pop_back();
  return out;
}

}  // namespace velmora
