/*
 * Looks up protocol properties in a handler table and dispatches decoding and rendering through
 * it, next to the helpers the decoders share. Decoding takes a frame of alternating pulse and
 * space durations through two passes over the table, named handlers before the others, and the
 * first handler to return a frame wins. Rendering goes the other way, by the protocol stored in
 * the decoded frame. The helpers split durations into a short and a long length, turn them into
 * bits, pack bits into integers and build duration lists. No state is kept between calls.
 */
#include "infrared/ir_protocol.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "infrared/protocol_table.h"

namespace velmora {
namespace {

// Two lengths closer than this (µs), or than this many times the scatter of the lengths
// around them, may be one length scattered by a receiver.
constexpr double kMinDistance = 300;
constexpr double kMinSeparation = 6;

}  // namespace

const char* IrProtocolName(IrProtocol protocol) {
  const ProtocolHandler* handler = HandlerOf(protocol);
  return handler != nullptr ? handler->Name : "unknown";
}

bool IsNamedProtocol(IrProtocol protocol) {
  const ProtocolHandler* handler = HandlerOf(protocol);
  return handler != nullptr && handler->Named;
}

// A protocol without a handler gets 38000 Hz, so the caller has a carrier in every case.
std::uint32_t NominalCarrier(IrProtocol protocol) {
  const ProtocolHandler* handler = HandlerOf(protocol);
  return handler != nullptr ? handler->CarrierHz : 38000;
}

std::uint32_t LongestInnerSpace(IrProtocol protocol) {
  const ProtocolHandler* handler = HandlerOf(protocol);
  return handler != nullptr ? handler->LongestInnerSpace : 0;
}

bool OneCodeAPress(IrProtocol protocol) {
  const ProtocolHandler* handler = HandlerOf(protocol);
  return handler != nullptr && handler->OneCodeAPress;
}

std::optional<TwoLengths> SplitTwoLengths(std::vector<std::uint32_t> values, double minRatio,
                                          double maxDeviation, bool againstScatter) {
  if (values.size() < 2)
    return std::nullopt;
  std::sort(values.begin(), values.end());
  // Index of the first value of the long group. For 500, 520, 1500, 1540 the steps are 20, 980 and
  // 40, so it becomes 2 and the means below are 510 and 1520.
  std::size_t step = 0;
  std::uint32_t widest = 0;
  for (std::size_t i = 1; i < values.size(); ++i) {
    // The values are sorted, so the unsigned difference cannot wrap; of equal steps the lowest is
    // kept.
    if (values[i] - values[i - 1] > widest) {
      widest = values[i] - values[i - 1];
      step = i;
    }
  }
  // All values are equal: step is still 0, and the short mean would divide by zero.
  if (widest == 0)
    return std::nullopt;
  double low = 0;
  double high = 0;
  for (std::size_t i = 0; i < values.size(); ++i)
    (i < step ? low : high) += values[i];
  TwoLengths lengths{low / static_cast<double>(step),
                     high / static_cast<double>(values.size() - step)};
  if (lengths.Long < lengths.Short * minRatio || lengths.Long - lengths.Short < kMinDistance)
    return std::nullopt;
  // Each group one length: a third length among them (a leader, a level held for several
  // units) is not read as one of two. And the two far apart against the scatter the frame shows
  // (pooled over both groups): a frame so scattered that a bit might have crossed over is not
  // read at all.
  double squares = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double own = i < step ? lengths.Short : lengths.Long;
    const double deviation = values[i] - own;
    if (std::abs(deviation) > kGroupSpread * own + kGroupScatter)
      return std::nullopt;
    squares += deviation * deviation;
  }
  // Two means were taken from the values, hence size minus 2, which also needs more than two
  // values. In the example the squares sum to 1000, the scatter is about 22, and 1010 apart clears
  // six times that.
  if (againstScatter && values.size() > 2 &&
      lengths.Long - lengths.Short <
          kMinSeparation * std::sqrt(squares / static_cast<double>(values.size() - 2)))
    return std::nullopt;
  // Only the margin check matters here: the bits are dropped, as sorting has lost the order sent.
  if (!ReadTwoLengths(values, lengths, maxDeviation))
    return std::nullopt;
  return lengths;
}

std::optional<std::vector<std::uint8_t>> ReadTwoLengths(std::span<const std::uint32_t> values,
                                                        const TwoLengths& lengths,
                                                        double maxDeviation) {
  const double distance = lengths.Long - lengths.Short;
  if (distance <= 0)
    return std::nullopt;
  std::vector<std::uint8_t> bits;
  bits.reserve(values.size());
  for (std::uint32_t v : values) {
    // A value exactly on the threshold reads as 0.
    const bool one = v > lengths.Threshold();
    const double deviation = std::abs(v - (one ? lengths.Long : lengths.Short)) / distance;
    if (deviation > maxDeviation)
      return std::nullopt;
    bits.push_back(one ? 1 : 0);
  }
  return bits;
}

std::uint32_t LsbFirst(const std::vector<std::uint8_t>& bits, std::size_t first,
                       std::size_t count) {
  std::uint32_t value = 0;
  // Stops at the end of the bits, so missing ones read as 0. Bits 1, 0, 1, 1 give 13; count must
  // not exceed 32, the width of the shift.
  for (std::size_t i = 0; i < count && first + i < bits.size(); ++i)
    value |= static_cast<std::uint32_t>(bits[first + i]) << i;
  return value;
}

std::uint32_t MsbFirst(const std::vector<std::uint8_t>& bits, std::size_t first,
                       std::size_t count) {
  std::uint32_t value = 0;
  // Bits 1, 0, 1, 1 give 11. When the bits run out early, the value is not shifted up to make room
  // for the missing ones.
  for (std::size_t i = 0; i < count && first + i < bits.size(); ++i)
    value = (value << 1) | bits[first + i];
  return value;
}

std::string HexText(std::uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

std::optional<DecodedFrame> DecodeNamed(std::span<const std::uint32_t> frame) {
  for (const ProtocolHandler& handler : ProtocolHandlers()) {
    if (!handler.Named)
      continue;
    if (auto decoded = handler.Decode(frame))
      return decoded;
  }
  return std::nullopt;
}

std::optional<DecodedFrame> DecodeFrame(std::span<const std::uint32_t> frame) {
  // A pass of its own, so a generic handler cannot claim a named protocol's frame wherever it
  // stands in the table.
  if (auto named = DecodeNamed(frame))
    return named;
  for (const ProtocolHandler& handler : ProtocolHandlers()) {
    if (handler.Named)
      continue;
    if (auto decoded = handler.Decode(frame))
      return decoded;
  }
  return std::nullopt;
}

std::vector<std::uint32_t> RenderDecoded(const DecodedFrame& frame) {
  const ProtocolHandler* handler = HandlerOf(frame.Protocol);
  return handler != nullptr ? handler->Render(frame) : std::vector<std::uint32_t>{};
}

void AppendLevel(std::vector<std::uint32_t>& durations, int level, std::uint32_t micros) {
  // A zero entry would shift the parity by which every later duration is told as pulse or space.
  if (micros == 0)
    return;
  // Pulses sit at even indices, so an odd count ends in a pulse: after 416, another pulse of 416
  // makes one entry of 832.
  const int lastLevel = durations.size() % 2 == 1 ? 1 : 0;
  if (durations.empty()) {
    if (level == 1)
      durations.push_back(micros);
    return;
  }
  if (level == lastLevel)
    durations.back() += micros;
  else
    durations.push_back(micros);
}

}  // namespace velmora
