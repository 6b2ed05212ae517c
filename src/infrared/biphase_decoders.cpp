// RC-5 and RC-6: Manchester-coded bits of two half-bit slots each, so that every duration is
// one, two (or around RC-6's double-length trailer bit, three) half-bit units long.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "infrared/duration_clusters.h"
#include "infrared/ir_protocol.h"

namespace velmora {
namespace {

constexpr std::uint32_t kRc5Unit = 889;
constexpr std::uint32_t kRc6Unit = 444;

struct Timing {
  double Unit = 0;
  double Bias = 0;  // how much longer than sent the receiver makes pulses (spaces shorter)
};

// A receiver lengthens every pulse and shortens every space by about the same amount, so the
// shortest pulses and spaces (one unit each) give both the unit and that bias. When a frame
// lacks one of them, the nominal unit with the bias that fits the pulses serves instead.
std::vector<Timing> TimingCandidates(std::span<const std::uint32_t> data, double nominal) {
  std::vector<Timing> out;
  const auto pulses = ClusterDurations(PulsesOf(data));
  const auto spaces = ClusterDurations(SpacesOf(data));
  if (!pulses.empty() && !spaces.empty()) {
    out.push_back(Timing{(pulses[0].Mean + spaces[0].Mean) / 2.0,
                         (static_cast<double>(pulses[0].Mean) - spaces[0].Mean) / 2.0});
  }
  std::vector<double> offsets;
  for (std::size_t i = 0; i < data.size(); i += 2) {
    const double n = std::max(1.0, std::round(data[i] / nominal));
    offsets.push_back(data[i] - n * nominal);
  }
  std::nth_element(offsets.begin(),
                   offsets.begin() + static_cast<std::ptrdiff_t>(offsets.size() / 2),
                   offsets.end());
  out.push_back(Timing{nominal, offsets[offsets.size() / 2]});
  return out;
}

// The half-bit levels of `data` (pulse first), each duration `maxUnits` units at most, or
// empty when a duration is no whole number of units.
std::vector<std::uint8_t> HalfBits(std::span<const std::uint32_t> data, const Timing& timing,
                                   int maxUnits) {
  std::vector<std::uint8_t> levels;
  for (std::size_t i = 0; i < data.size(); ++i) {
    const bool pulse = i % 2 == 0;
    const double corrected = data[i] + (pulse ? -timing.Bias : timing.Bias);
    const double units = corrected / timing.Unit;
    const double n = std::round(units);
    if (n < 1 || n > maxUnits || std::abs(units - n) > 0.4)
      return {};
    levels.insert(levels.end(), static_cast<std::size_t>(n), pulse ? 1 : 0);
  }
  return levels;
}

std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

std::uint32_t MsbFirst(const std::vector<std::uint8_t>& bits, std::size_t first,
                       std::size_t count) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < count; ++i)
    value = (value << 1) | bits[first + i];
  return value;
}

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
  // more. The toggle is the third either way.
  if (out.Bits.size() < 14 || out.Bits.size() > 15 || out.Bits[0] != 1)
    return std::nullopt;
  out.Toggles = {2};
  out.Unit = kRc5Unit;
  if (out.Bits.size() == 14) {
    const std::uint32_t command = MsbFirst(out.Bits, 8, 6) | (out.Bits[1] != 0 ? 0 : 0x40);
    out.Summary = "address " + Hex(MsbFirst(out.Bits, 3, 5)) + ", command " + Hex(command);
  } else {
    out.Summary = "15 bits " + Hex(MsbFirst(out.Bits, 0, 15));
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
  out.Unit = kRc6Unit;
  const std::uint32_t mode = MsbFirst(out.Bits, 1, 3);
  const std::size_t dataBits = out.Bits.size() - 5;
  // Mode 0 toggles its trailer bit; Windows Media Center remotes (mode 6, 32 bits, customer
  // 0x800F) keep the trailer and toggle the data's bit 15 instead.
  out.Toggles = {4};
  if (mode == 6 && dataBits == 32 && MsbFirst(out.Bits, 5, 16) == 0x800F)
    out.Toggles.push_back(5 + 16);
  out.Summary = "mode " + std::to_string(mode) + ", " + std::to_string(dataBits) + " data bits " +
                Hex(MsbFirst(out.Bits, 5, std::min<std::size_t>(dataBits, 32)));
  return out;
}

}  // namespace

std::optional<DecodedFrame> DecodeRc5(std::span<const std::uint32_t> frame) {
  if (frame.size() < 7 || frame.size() > 31)
    return std::nullopt;
  for (const Timing& timing : TimingCandidates(frame, kRc5Unit)) {
    if (timing.Unit < 700 || timing.Unit > 1100)
      continue;
    std::vector<std::uint8_t> levels = HalfBits(frame, timing, 2);
    if (levels.empty())
      continue;
    if (auto decoded = Rc5FromLevels(std::move(levels)))
      return decoded;
  }
  return std::nullopt;
}

std::optional<DecodedFrame> DecodeRc6(std::span<const std::uint32_t> frame) {
  if (frame.size() < 12 || !(frame[0] >= 2000 && frame[0] <= 3400) ||
      !(frame[1] >= 550 && frame[1] <= 1300))
    return std::nullopt;
  const std::span<const std::uint32_t> data = frame.subspan(2);
  for (const Timing& timing : TimingCandidates(data, kRc6Unit)) {
    if (timing.Unit < 350 || timing.Unit > 560)
      continue;
    std::vector<std::uint8_t> levels = HalfBits(data, timing, 3);
    if (levels.empty())
      continue;
    if (auto decoded = Rc6FromLevels(std::move(levels)))
      return decoded;
  }
  return std::nullopt;
}

std::vector<std::uint32_t> RenderRc5(const std::vector<std::uint8_t>& bits) {
  std::vector<std::uint32_t> out;
  for (std::uint8_t bit : bits) {
    AppendLevel(out, bit != 0 ? 0 : 1, kRc5Unit);
    AppendLevel(out, bit != 0 ? 1 : 0, kRc5Unit);
  }
  if (out.size() % 2 == 0 && !out.empty())
    out.pop_back();
  return out;
}

std::vector<std::uint32_t> RenderRc6(const std::vector<std::uint8_t>& bits) {
  std::vector<std::uint32_t> out = {6 * kRc6Unit, 2 * kRc6Unit};
  for (std::size_t i = 0; i < bits.size(); ++i) {
    const std::uint32_t half = i == 4 ? 2 * kRc6Unit : kRc6Unit;
    AppendLevel(out, bits[i] != 0 ? 1 : 0, half);
    AppendLevel(out, bits[i] != 0 ? 0 : 1, half);
  }
  if (out.size() % 2 == 0)
    out.pop_back();
  return out;
}

}  // namespace velmora
