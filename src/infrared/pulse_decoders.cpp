// NEC, Sony SIRC, AEHA and RECS80: one pulse and one space a bit, the bit told by the length of
// the space (NEC, AEHA, RECS80) or of the pulse (Sony), behind a leader (not RECS80).
#include <algorithm>

#include "infrared/duration_clusters.h"
#include "infrared/frame_renderers.h"
#include "infrared/ir_protocol.h"

namespace velmora {
namespace {

// How far from its own length a bit's duration may lie, as a share of the distance between the
// two lengths: beyond it the bit might as well be the other one.
constexpr double kMaxDeviation = 0.35;

bool Within(std::uint32_t value, std::uint32_t low, std::uint32_t high) {
  return value >= low && value <= high;
}

// Ranges only keep out what the format never sends; bits are told by their own margins, so a
// short space that a receiver's bias and scatter shortened further is still in range.
bool AllWithin(const std::vector<std::uint32_t>& values, std::uint32_t low, std::uint32_t high) {
  return std::all_of(values.begin(), values.end(), [&](auto v) { return Within(v, low, high); });
}

// The bits of `values` read at their own two lengths, or at `nominal` when they hold one length
// only (a code of all 0 or all 1 bits): all of them close together, not two lengths too
// scattered to part.
std::optional<std::vector<std::uint8_t>> ReadBits(const std::vector<std::uint32_t>& values,
                                                  double minRatio, const TwoLengths& nominal) {
  if (const std::optional<TwoLengths> own = SplitTwoLengths(values, minRatio, kMaxDeviation))
    return ReadTwoLengths(values, *own, kMaxDeviation);
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  if (values.empty() || *high - *low > kMaxDeviation * (nominal.Long - nominal.Short))
    return std::nullopt;
  return ReadTwoLengths(values, nominal, kMaxDeviation);
}

// A frame's whole length over its length in units: its unit, free of the receiver's bias
// (which only the last pulse keeps) and following the remote's clock.
double MeasuredUnit(std::span<const std::uint32_t> frame, std::uint32_t units) {
  std::uint64_t length = 0;
  for (std::uint32_t d : frame)
    length += d;
  return static_cast<double>(length) / units;
}

}  // namespace

std::optional<DecodedFrame> DecodeNec(std::span<const std::uint32_t> frame) {
  constexpr std::size_t kBits = 32;
  if (frame.size() != 3 + 2 * kBits || !Within(frame[0], 7000, 11500) ||
      !Within(frame[1], 3500, 5600))
    return std::nullopt;
  const std::vector<std::uint32_t> pulses = PulsesOf(frame.subspan(2));
  const std::vector<std::uint32_t> spaces = SpacesOf(frame.subspan(2));
  if (!AllWithin(pulses, 150, 1300) || !AllWithin(spaces, 20, 2700))
    return std::nullopt;
  // The address and command are each followed by their complement: both lengths occur.
  const std::optional<TwoLengths> lengths = SplitTwoLengths(spaces, 2.0, kMaxDeviation);
  const std::optional<std::vector<std::uint8_t>> read =
      lengths ? ReadTwoLengths(spaces, *lengths, kMaxDeviation) : std::nullopt;
  if (!read)
    return std::nullopt;
  DecodedFrame out;
  out.Protocol = IrProtocol::kNec;
  out.Bits = *read;
  const std::uint32_t address = LsbFirst(out.Bits, 0, 8);
  const std::uint32_t addressCheck = LsbFirst(out.Bits, 8, 8);
  const std::uint32_t command = LsbFirst(out.Bits, 16, 8);
  const std::uint32_t commandCheck = LsbFirst(out.Bits, 24, 8);
  out.Summary =
      (addressCheck == (~address & 0xFF)
           ? "address " + HexText(address, 2)
           : "extended address " + HexText(address | (addressCheck << 8), 4)) +
      ", command " + HexText(command, 2) +
      (commandCheck == (~command & 0xFF) ? "" : " (check " + HexText(commandCheck, 2) + ")");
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
  // The leader's pulse and space together are free of the receiver's bias: 3 ms, where RC-6's
  // leader (whose 20-bit frames have as many durations) lasts 3.55 ms.
  if (!Within(frame[0], 1800, 3200) || !Within(frame[1], 250, 1000) ||
      !Within(frame[0] + frame[1], 2550, 3300))
    return std::nullopt;
  const std::vector<std::uint32_t> pulses = PulsesOf(frame.subspan(2));
  const std::vector<std::uint32_t> spaces = SpacesOf(frame.subspan(2));
  if (!AllWithin(pulses, 150, 1900) || !AllWithin(spaces, 20, 1000))
    return std::nullopt;
  // The leader is 4 units of pulse and 1 of space: the sum is free of the receiver's bias.
  const double unit = (frame[0] + frame[1]) / 5.0;
  const double bias = frame[0] - 4 * unit;
  const std::optional<std::vector<std::uint8_t>> read =
      ReadBits(pulses, 1.5, TwoLengths{unit + bias, 2 * unit + bias});
  if (!read)
    return std::nullopt;
  DecodedFrame out;
  out.Protocol = IrProtocol::kSony;
  out.Bits = *read;
  const std::uint32_t command = LsbFirst(out.Bits, 0, 7);
  if (bits == 20) {
    out.Summary = "command " + HexText(command, 2) + ", device " +
                  HexText(LsbFirst(out.Bits, 7, 5), 2) + ", extended " +
                  HexText(LsbFirst(out.Bits, 12, 8), 2) + " (20 bits)";
  } else {
    out.Summary = "command " + HexText(command, 2) + ", device " +
                  HexText(LsbFirst(out.Bits, 7, bits - 7), 2) + " (" + std::to_string(bits) +
                  " bits)";
  }
  return out;
}

std::optional<DecodedFrame> DecodeAeha(std::span<const std::uint32_t> frame) {
  if (frame.size() < 3 + 2 * 32 || frame.size() % 2 == 0)
    return std::nullopt;
  const std::size_t bits = (frame.size() - 3) / 2;
  if (bits % 8 != 0)
    return std::nullopt;
  // Leader: 8 units of pulse, 4 of space.
  const double leaderUnit = (frame[0] + frame[1]) / 12.0;
  if (leaderUnit < 300 || leaderUnit > 600 || frame[0] < frame[1] * 3 / 2 ||
      frame[0] > frame[1] * 3)
    return std::nullopt;
  const std::vector<std::uint32_t> pulses = PulsesOf(frame.subspan(2));
  const std::vector<std::uint32_t> spaces = SpacesOf(frame.subspan(2));
  const auto u = static_cast<std::uint32_t>(leaderUnit);
  // Every pulse is one unit: a receiver lengthens it by up to half a unit and more.
  if (!AllWithin(pulses, u / 4, u * 3) || !AllWithin(spaces, 20, u * 9 / 2))
    return std::nullopt;
  const double bias = (frame[0] - 8 * leaderUnit);
  const std::optional<std::vector<std::uint8_t>> read =
      ReadBits(spaces, 2.0, TwoLengths{leaderUnit - bias, 3 * leaderUnit - bias});
  if (!read)
    return std::nullopt;
  DecodedFrame out;
  out.Protocol = IrProtocol::kAeha;
  out.Bits = *read;
  std::uint32_t units = 8 + 4 + 1;
  for (std::uint8_t bit : out.Bits)
    units += bit != 0 ? 4 : 2;
  // Remotes use 350 to 500 µs; the frame is sent again at its own.
  const auto unit = static_cast<std::uint32_t>(MeasuredUnit(frame, units) + 0.5);
  out.Timing = {unit};
  out.Unit = unit;
  std::string data;
  for (std::size_t byte = 3; byte < bits / 8; ++byte)
    data += (data.empty() ? "" : " ") + HexText(LsbFirst(out.Bits, byte * 8, 8), 2).substr(2);
  out.Summary = "customer " + HexText(LsbFirst(out.Bits, 0, 16), 4) + ", parity " +
                HexText(LsbFirst(out.Bits, 16, 4)) + ", system " +
                HexText(LsbFirst(out.Bits, 20, 4)) + ", data " + data + " (" +
                std::to_string(bits) + " bits, unit about " + std::to_string(unit) + " us)";
  return out;
}

std::optional<DecodedFrame> DecodeRecs80(std::span<const std::uint32_t> frame) {
  // A start bit, the toggle, 3 address and 6 command bits, each a short pulse and 5 ms (0) or
  // 7.6 ms (1) of space, and a last pulse.
  constexpr std::size_t kBits = 11;
  if (frame.size() != 2 * kBits + 1)
    return std::nullopt;
  const std::vector<std::uint32_t> pulses = PulsesOf(frame);
  const std::vector<std::uint32_t> spaces = SpacesOf(frame);
  if (!AllWithin(pulses, 20, 700) || !AllWithin(spaces, 3500, 9500))
    return std::nullopt;
  const std::optional<std::vector<std::uint8_t>> read =
      ReadBits(spaces, 1.3, TwoLengths{kRecs80Zero, kRecs80One});
  if (!read || (*read)[0] != 1)
    return std::nullopt;
  DecodedFrame out;
  out.Protocol = IrProtocol::kRecs80;
  out.Bits = *read;
  out.Toggles = {1};
  out.Summary = "address " + HexText(MsbFirst(out.Bits, 2, 3)) + ", command " +
                HexText(MsbFirst(out.Bits, 5, 6), 2);
  return out;
}

std::optional<DecodedFrame> DecodeSharp(std::span<const std::uint32_t> frame) {
  constexpr std::size_t kBits = 15;
  if (frame.size() != 2 * kBits + 1)
    return std::nullopt;
  const std::vector<std::uint32_t> pulses = PulsesOf(frame);
  const std::vector<std::uint32_t> spaces = SpacesOf(frame);
  if (!AllWithin(pulses, 1, 700) || !AllWithin(spaces, 300, 2400))
    return std::nullopt;
  std::optional<std::vector<std::uint8_t>> read =
      ReadBits(spaces, 1.8, TwoLengths{kSharpZero, kSharpOne});
  // The expansion and check bits are 1 and 0 in the first frame, 0 and 1 in the echo.
  if (!read || (*read)[13] == (*read)[14])
    return std::nullopt;
  // A pulse and its space together, free of the receiver's bias, last 1 or 2 ms: another
  // remote's code of 15 bits keeps other periods.
  // And its pulse is a third of a 0's period (under half with a receiver's bias of up to
  // 180 µs), where codes of pulses as long as their short spaces have them half or more.
  std::uint64_t pulseSum = 0;
  std::uint64_t zeroSum = 0;
  for (std::size_t i = 0; i < kBits; ++i) {
    const std::uint32_t period = pulses[i] + spaces[i];
    if ((*read)[i] != 0 ? !Within(period, 1650, 2500) : !Within(period, 780, 1300))
      return std::nullopt;
    pulseSum += pulses[i];
    if ((*read)[i] == 0)
      zeroSum += period;
  }
  const std::size_t zeros =
      static_cast<std::size_t>(std::count(read->begin(), read->end(), std::uint8_t{0}));
  if (zeros > 0 && pulseSum * zeros * 100 > zeroSum * kBits * 50)
    return std::nullopt;
  DecodedFrame out;
  out.Protocol = IrProtocol::kSharp;
  out.Bits = std::move(*read);
  out.Summary = "address " + HexText(LsbFirst(out.Bits, 0, 5), 2) + ", command " +
                HexText(LsbFirst(out.Bits, 5, 8), 2);
  return out;
}

bool IsSharpEcho(const DecodedFrame& first, const DecodedFrame& echo) {
  if (first.Protocol != IrProtocol::kSharp || echo.Protocol != IrProtocol::kSharp ||
      first.Bits.size() != echo.Bits.size())
    return false;
  for (std::size_t i = 0; i < first.Bits.size(); ++i) {
    if ((first.Bits[i] == echo.Bits[i]) != (i < 5))
      return false;
  }
  return true;
}

bool HasNamedLeader(std::span<const std::uint32_t> frame) {
  if (frame.size() < 2)
    return false;
  const bool nec = Within(frame[0], 7000, 11500) && Within(frame[1], 3500, 5600);
  const bool rc6OrSony = Within(frame[0], 1800, 3400) && Within(frame[1], 250, 1300);
  const std::uint32_t aehaUnit = (frame[0] + frame[1]) / 12;
  const bool aeha =
      Within(aehaUnit, 300, 600) && frame[0] >= frame[1] * 3 / 2 && frame[0] <= frame[1] * 3;
  return nec || rc6OrSony || aeha;
}

bool IsRepeatCode(std::span<const std::uint32_t> frame) {
  if (frame.size() != 3)
    return false;
  // NEC: 9 ms, 2.25 ms, a bit's pulse. AEHA: 8 units, 8 units, one unit.
  const bool nec =
      Within(frame[0], 7000, 11500) && Within(frame[1], 1700, 2900) && Within(frame[2], 200, 1200);
  const bool aeha = Within(frame[2], 200, 900) && Within(frame[0], 5 * frame[2], 12 * frame[2]) &&
                    Within(frame[1], frame[0] * 2 / 3, frame[0] * 3 / 2);
  return nec || aeha;
}

std::vector<std::uint32_t> RenderPulseCoded(const DecodedFrame& frame) {
  std::vector<std::uint32_t> out;
  switch (frame.Protocol) {
    case IrProtocol::kNec:
      out = {9000, 4500};
      for (std::uint8_t bit : frame.Bits) {
        out.push_back(560);
        out.push_back(bit != 0 ? 1690 : 560);
      }
      out.push_back(560);
      break;
    case IrProtocol::kSony:
      out = {2400, 600};
      for (std::uint8_t bit : frame.Bits) {
        out.push_back(bit != 0 ? 1200 : 600);
        out.push_back(600);
      }
      out.pop_back();
      break;
    case IrProtocol::kAeha: {
      const std::uint32_t unit = frame.Timing.empty() ? 425 : frame.Timing[0];
      out = {8 * unit, 4 * unit};
      for (std::uint8_t bit : frame.Bits) {
        out.push_back(unit);
        out.push_back(bit != 0 ? 3 * unit : unit);
      }
      out.push_back(unit);
      break;
    }
    case IrProtocol::kRecs80:
      for (std::uint8_t bit : frame.Bits) {
        out.push_back(kRecs80Pulse);
        out.push_back(bit != 0 ? kRecs80One : kRecs80Zero);
      }
      out.push_back(kRecs80Pulse);
      break;
    case IrProtocol::kSharp:
      // With its echo when the remote sent one: Sharp's receivers take the code only when the
      // echo confirms it.
      for (int copy = 0; copy < (frame.Echoed ? 2 : 1); ++copy) {
        if (copy == 1)
          out.push_back(kSharpEchoSpace);
        for (std::size_t i = 0; i < frame.Bits.size(); ++i) {
          const bool inverted = copy == 1 && i >= 5;
          out.push_back(kSharpPulse);
          out.push_back((frame.Bits[i] != 0) != inverted ? kSharpOne : kSharpZero);
        }
        out.push_back(kSharpPulse);
      }
      break;
    default:
      break;
  }
  return out;
}

}  // namespace velmora
