#include "infrared/ir_protocol.h"

#include <algorithm>

namespace velmora {

const char* IrProtocolName(IrProtocol protocol) {
  switch (protocol) {
    case IrProtocol::kNec:
      return "NEC";
    case IrProtocol::kRc5:
      return "RC-5";
    case IrProtocol::kRc6:
      return "RC-6";
    case IrProtocol::kSony:
      return "Sony SIRC";
    case IrProtocol::kAeha:
      return "AEHA";
    case IrProtocol::kUnknown:
      break;
  }
  return "unknown";
}

std::uint32_t NominalCarrier(IrProtocol protocol) {
  switch (protocol) {
    case IrProtocol::kSony:
      return 40000;
    case IrProtocol::kRc5:
    case IrProtocol::kRc6:
      return 36000;
    default:
      return 38000;
  }
}

std::uint32_t TwoGroupThreshold(std::vector<std::uint32_t> values, double minRatio) {
  if (values.size() < 2)
    return 0;
  std::sort(values.begin(), values.end());
  std::size_t step = 0;
  std::uint32_t widest = 0;
  for (std::size_t i = 1; i < values.size(); ++i) {
    if (values[i] - values[i - 1] > widest) {
      widest = values[i] - values[i - 1];
      step = i;
    }
  }
  if (widest == 0)
    return 0;
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  for (std::size_t i = 0; i < values.size(); ++i)
    (i < step ? low : high) += values[i];
  const double lowMean = static_cast<double>(low) / static_cast<double>(step);
  const double highMean = static_cast<double>(high) / static_cast<double>(values.size() - step);
  if (highMean < lowMean * minRatio)
    return 0;
  return static_cast<std::uint32_t>((lowMean + highMean) / 2);
}

std::uint32_t LsbFirst(const std::vector<std::uint8_t>& bits, std::size_t first,
                       std::size_t count) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < count && first + i < bits.size(); ++i)
    value |= static_cast<std::uint32_t>(bits[first + i]) << i;
  return value;
}

std::optional<DecodedFrame> DecodeFrame(std::span<const std::uint32_t> frame) {
  for (auto* decode : {DecodeNec, DecodeSony, DecodeAeha, DecodeRc6, DecodeRc5}) {
    if (auto decoded = decode(frame))
      return decoded;
  }
  return std::nullopt;
}

std::vector<std::uint32_t> RenderDecoded(const DecodedFrame& frame) {
  switch (frame.Protocol) {
    case IrProtocol::kNec:
      return RenderNec(frame.Bits);
    case IrProtocol::kSony:
      return RenderSony(frame.Bits);
    case IrProtocol::kAeha:
      return RenderAeha(frame.Bits, frame.Unit);
    case IrProtocol::kRc5:
      return RenderRc5(frame.Bits);
    case IrProtocol::kRc6:
      return RenderRc6(frame.Bits);
    case IrProtocol::kUnknown:
      break;
  }
  return {};
}

void AppendLevel(std::vector<std::uint32_t>& durations, int level, std::uint32_t micros) {
  if (micros == 0)
    return;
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
