#include "infrared/converted_block.h"

#include <algorithm>
#include <numeric>

#include "infrared/protocol_table.h"
#include "infrared/timing_grid.h"
#include "matching/md5.h"

namespace velmora {
namespace {

constexpr std::uint8_t kLayout = 2;
constexpr std::uint8_t kMessageLayout = 3;
constexpr std::size_t kHeader = kFingerprintBytes;  // "IR", layout, format
constexpr std::size_t kCarrier = kHeader + 4;
constexpr std::size_t kLengthCount = kHeader + 5;
constexpr std::size_t kLengths = kHeader + 6;
constexpr std::size_t kMaxLengths = 14;
constexpr std::size_t kFlags = kLengths + kMaxLengths;  // 108
constexpr std::size_t kPulseLengthCount = kFlags + 1;
constexpr std::size_t kCount = kFlags + 2;  // two bytes
constexpr std::size_t kSeparatorCount = kFlags + 4;
constexpr std::size_t kSeparators = kFlags + 5;
constexpr std::size_t kMaxSeparators = 8;
constexpr std::size_t kPayload = kSeparators + 2 * kMaxSeparators;  // 129
constexpr std::size_t kCheck = 232;
constexpr std::size_t kPayloadBits = (kCheck - kPayload) * 8;
constexpr std::size_t kGaps = kCheck + 4;
constexpr std::size_t kMaxHeld = 3;
constexpr std::uint32_t kSonyPeriod = 45'000;

std::array<std::uint8_t, 4> CheckOf(const RemoteDataBlock& block) {
  RemoteDataBlock masked = block;
  std::fill(masked.begin() + kCarrier, masked.begin() + kFlags, 0);
  const Md5::Digest digest = Md5::Of(masked.data(), kCheck);
  return {digest[0], digest[1], digest[2], digest[3]};
}

int BitsFor(std::size_t count) {
  int bits = 1;
  while ((std::size_t{1} << bits) < count)
    ++bits;
  return bits;
}

void PutBits(RemoteDataBlock& block, std::size_t bit, std::uint32_t value, int width) {
  for (int i = width - 1; i >= 0; --i, ++bit) {
    if ((value >> i) & 1U)
      block[bit / 8] = static_cast<std::uint8_t>(block[bit / 8] | (0x80U >> (bit % 8)));
  }
}

std::uint32_t GetBits(const RemoteDataBlock& block, std::size_t bit, int width) {
  std::uint32_t value = 0;
  for (int i = 0; i < width; ++i, ++bit)
    value = (value << 1) | ((block[bit / 8] >> (7 - bit % 8)) & 1U);
  return value;
}

void PutWord(RemoteDataBlock& block, std::size_t at, std::size_t value) {
  block[at] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
  block[at + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

std::size_t GetWord(const RemoteDataBlock& block, std::size_t at) {
  return (static_cast<std::size_t>(block[at]) << 8) | block[at + 1];
}

void PutWord(std::vector<std::uint8_t>& out, std::size_t value) {
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

// The number of pulses in levels, unit by unit: runs of 1.
std::size_t PulsesIn(const std::vector<std::uint8_t>& levels) {
  std::size_t pulses = 0;
  for (std::size_t i = 0; i < levels.size(); ++i)
    pulses += levels[i] != 0 && (i == 0 || levels[i - 1] == 0) ? 1 : 0;
  return pulses;
}

std::vector<std::uint8_t> ClearedBits(const DecodedFrame& decoded) {
  std::vector<std::uint8_t> bits = decoded.Bits;
  for (std::size_t toggle : decoded.Toggles) {
    if (toggle < bits.size())
      bits[toggle] = 0;
  }
  return bits;
}

std::uint8_t FlagsOf(const DecodedFrame& decoded) {
  return static_cast<std::uint8_t>((decoded.Leader ? 1 : 0) | (decoded.Echoed ? 2 : 0) |
                                   (decoded.SecondLeader ? 4 : 0) |
                                   (decoded.Complementary ? 8 : 0));
}

void SetFlags(DecodedFrame& decoded, std::uint8_t flags) {
  decoded.Leader = (flags & 1U) != 0;
  decoded.Echoed = (flags & 2U) != 0;
  decoded.SecondLeader = (flags & 4U) != 0;
  decoded.Complementary = (flags & 8U) != 0;
}

// The later frames after the first frame's `used` payload bits, when they all fit: a message of
// one frame with Sharp's echo needs none.
bool PutHeld(RemoteDataBlock& block, const FrameContent& content, std::size_t used, int width) {
  if (content.Held.empty())
    return true;
  if (content.Held.size() > kMaxHeld)
    return false;
  RemoteDataBlock out = block;
  std::size_t at = used;
  for (std::size_t f = 0; f < content.Held.size(); ++f) {
    const HeldFrame& frame = content.Held[f];
    if (frame.Decoded.has_value() != content.Decoded.has_value() || frame.GapBefore == 0)
      return false;
    const std::vector<std::uint8_t> values =
        frame.Decoded ? ClearedBits(*frame.Decoded) : frame.Indices;
    const int each = frame.Decoded ? 1 : width;
    const std::size_t flagBits = frame.Decoded ? 8 : 0;
    if (at + flagBits + 16 + values.size() * static_cast<std::size_t>(each) > kPayloadBits)
      return false;
    if (frame.Decoded)
      PutBits(out, kPayload * 8 + at, FlagsOf(*frame.Decoded), 8);
    at += flagBits;
    PutBits(out, kPayload * 8 + at, static_cast<std::uint32_t>(values.size()), 16);
    at += 16;
    for (std::uint8_t value : values) {
      if (value >= (1U << each))
        return false;
      PutBits(out, kPayload * 8 + at, value, each);
      at += static_cast<std::size_t>(each);
    }
    out[kGaps + f] = LengthCode(frame.GapBefore);
  }
  out[kHeader + 2] = kMessageLayout;
  block = out;
  return true;
}

}  // namespace

std::vector<std::uint8_t> IdentityOf(const FrameContent& content) {
  std::vector<std::uint8_t> out;
  if (content.Decoded) {
    const DecodedFrame& decoded = *content.Decoded;
    out.push_back(static_cast<std::uint8_t>(decoded.Protocol));
    out.push_back(FlagsOf(decoded));
    PutWord(out, decoded.Separators.size());
    for (std::uint16_t s : decoded.Separators)
      PutWord(out, s);
    PutWord(out, decoded.Bits.size());
    const std::vector<std::uint8_t> bits = ClearedBits(decoded);
    out.insert(out.end(), bits.begin(), bits.end());
    // Levels of a frame of three pulses or fewer are shared by many remotes (a pulse, a space,
    // a pulse alike long): such a frame is told apart by its unit too, to an octave.
    if (decoded.Protocol == IrProtocol::kUnitGrid && decoded.Unit > 0 &&
        std::count(bits.begin(), bits.end(), std::uint8_t{1}) > 0 && PulsesIn(bits) <= 3) {
      std::uint8_t octave = 0;
      for (std::uint32_t unit = decoded.Unit; unit >= 500 && octave < 15; unit /= 2)
        ++octave;
      out.push_back(static_cast<std::uint8_t>(0xF0 | octave));
    }
  } else {
    out.push_back(static_cast<std::uint8_t>(IrProtocol::kUnknown));
    out.push_back(static_cast<std::uint8_t>(content.PulseLengths.size()));
    out.push_back(static_cast<std::uint8_t>(content.SpaceLengths.size()));
    PutWord(out, content.Indices.size());
    out.insert(out.end(), content.Indices.begin(), content.Indices.end());
  }
  for (const std::vector<std::uint8_t>& later : content.LaterFrames) {
    out.push_back(0xFF);
    PutWord(out, later.size());
    out.insert(out.end(), later.begin(), later.end());
  }
  return out;
}

RemoteDataBlock MakeConvertedBlock(const FrameContent& content) {
  RemoteDataBlock block{};
  // The fingerprint: MD5 in counter mode over a named identity, so that a later layout of the
  // identity can never give an earlier one's bits.
  const std::vector<std::uint8_t> identity = IdentityOf(content);
  for (std::uint8_t counter = 0; counter * 16U < kFingerprintBytes; ++counter) {
    Md5 md5;
    md5.Update("velmora infrared 2");
    md5.Update(identity.data(), identity.size());
    md5.Update(&counter, 1);
    const Md5::Digest digest = md5.Final();
    const std::size_t at = counter * 16U;
    std::copy_n(digest.begin(), std::min<std::size_t>(16, kFingerprintBytes - at),
                block.begin() + static_cast<std::ptrdiff_t>(at));
  }
  block[0] = static_cast<std::uint8_t>((block[0] | 0x80U) & ~0x40U);

  const IrProtocol protocol = content.Decoded ? content.Decoded->Protocol : IrProtocol::kUnknown;
  // The timing: the unit, then (pulse distance and width codes, unknown formats) each length in
  // whole quarter units of it.
  std::vector<std::uint8_t> timing;
  std::uint32_t unit = 0;
  std::vector<std::uint32_t> lengths;
  if (content.Decoded) {
    unit = content.Decoded->Unit;
    if (protocol == IrProtocol::kPulseDistance || protocol == IrProtocol::kPulseWidth)
      lengths = content.Decoded->Timing;
  } else {
    unit = content.Unit;
    lengths = content.PulseLengths;
    lengths.insert(lengths.end(), content.SpaceLengths.begin(), content.SpaceLengths.end());
  }
  if (unit != 0) {
    timing.push_back(LengthCode(unit));
    for (std::uint32_t length : lengths)
      timing.push_back(QuarterUnitsCode(length, unit));
  }
  timing.resize(std::min(timing.size(), kMaxLengths));

  block[kHeader] = 'I';
  block[kHeader + 1] = 'R';
  block[kHeader + 2] = kLayout;
  block[kCarrier] =
      CarrierCode(IsNamedProtocol(protocol) ? NominalCarrier(protocol) : content.MeasuredCarrier);
  block[kLengthCount] = static_cast<std::uint8_t>(timing.size());
  std::copy(timing.begin(), timing.end(), block.begin() + kLengths);

  bool cut = false;
  std::size_t used = 0;
  int indexWidth = 1;
  if (content.Decoded) {
    const DecodedFrame& decoded = *content.Decoded;
    block[kFlags] = FlagsOf(decoded);
    const std::size_t separators = std::min(decoded.Separators.size(), kMaxSeparators);
    cut = separators < decoded.Separators.size();
    block[kSeparatorCount] = static_cast<std::uint8_t>(separators);
    for (std::size_t i = 0; i < separators; ++i)
      PutWord(block, kSeparators + 2 * i, decoded.Separators[i]);
    const std::vector<std::uint8_t> bits = ClearedBits(decoded);
    const std::size_t count = std::min(bits.size(), kPayloadBits);
    cut = cut || count < bits.size();
    PutWord(block, kCount, count);
    for (std::size_t i = 0; i < count; ++i)
      PutBits(block, kPayload * 8 + i, bits[i], 1);
    used = count;
  } else {
    block[kPulseLengthCount] = static_cast<std::uint8_t>(content.PulseLengths.size());
    const int width = BitsFor(std::max(content.PulseLengths.size(), content.SpaceLengths.size()));
    std::size_t count = std::min(content.Indices.size(), kPayloadBits / width);
    if (count % 2 == 0 && count > 0)
      --count;
    cut = count < content.Indices.size();
    PutWord(block, kCount, count);
    for (std::size_t i = 0; i < count; ++i)
      PutBits(block, kPayload * 8 + i * static_cast<std::size_t>(width), content.Indices[i], width);
    used = count * static_cast<std::size_t>(width);
    indexWidth = width;
  }
  const bool held = !cut && content.WholeMessage && PutHeld(block, content, used, indexWidth);
  cut = cut || (!content.LaterFrames.empty() && !held);
  block[kHeader + 3] =
      static_cast<std::uint8_t>(static_cast<std::uint8_t>(protocol) | (cut ? 0x80U : 0U));
  const auto check = CheckOf(block);
  std::copy(check.begin(), check.end(), block.begin() + kCheck);
  return block;
}

bool IsConvertedBlock(const RemoteDataBlock& block) {
  return block[kHeader] == 'I' && block[kHeader + 1] == 'R' &&
         (block[kHeader + 2] == kLayout || block[kHeader + 2] == kMessageLayout) &&
         std::equal(block.begin() + kCheck, block.begin() + kCheck + 4, CheckOf(block).begin());
}

std::optional<SnappedFrame> ConvertedFrameOf(const RemoteDataBlock& block) {
  if (!IsConvertedBlock(block))
    return std::nullopt;
  SnappedFrame frame;
  frame.Protocol = static_cast<IrProtocol>(block[kHeader + 3] & 0x7F);
  frame.Cut = (block[kHeader + 3] & 0x80) != 0;
  const std::uint32_t carrier = CarrierOfCode(block[kCarrier]);
  frame.CarrierHz = carrier != 0 ? carrier : 38000;
  const std::size_t timingCount = std::min<std::size_t>(block[kLengthCount], kMaxLengths);
  const std::uint32_t unit = timingCount > 0 ? LengthOfCode(block[kLengths]) : 0;
  std::vector<std::uint32_t> lengths;
  for (std::size_t i = 1; i < timingCount; ++i)
    lengths.push_back(LengthOfQuarterUnits(block[kLengths + i], unit));
  const std::size_t lengthCount = lengths.size();
  const std::size_t count = GetWord(block, kCount);
  const bool message = block[kHeader + 2] == kMessageLayout;
  // The later frames' values, read after the first frame's `used` bits of `width` each.
  const auto appendLater = [&](std::size_t used, int width, bool flagged,
                               const auto& render) -> std::optional<SnappedFrame> {
    if (!message)
      return frame;
    std::size_t at = used;
    for (std::size_t f = 0; f < kMaxHeld && block[kGaps + f] != 0; ++f) {
      if (at + (flagged ? 24 : 16) > kPayloadBits)
        return std::nullopt;
      const std::uint8_t flags =
          flagged ? static_cast<std::uint8_t>(GetBits(block, kPayload * 8 + at, 8)) : 0;
      at += flagged ? 8 : 0;
      const std::size_t values = GetBits(block, kPayload * 8 + at, 16);
      at += 16;
      if (at + values * static_cast<std::size_t>(width) > kPayloadBits)
        return std::nullopt;
      std::vector<std::uint8_t> read;
      for (std::size_t i = 0; i < values; ++i, at += static_cast<std::size_t>(width))
        read.push_back(static_cast<std::uint8_t>(GetBits(block, kPayload * 8 + at, width)));
      const std::optional<std::vector<std::uint32_t>> durations = render(read, flags);
      if (!durations || durations->empty() || durations->size() % 2 == 0)
        return std::nullopt;
      frame.Durations.push_back(LengthOfCode(block[kGaps + f]));
      frame.FrameStarts.push_back(frame.Durations.size());
      frame.Durations.insert(frame.Durations.end(), durations->begin(), durations->end());
    }
    if (frame.FrameStarts.size() < 2)
      return std::nullopt;
    return frame;
  };

  if (frame.Protocol == IrProtocol::kUnknown) {
    const std::size_t pulses = block[kPulseLengthCount];
    if (pulses == 0 || pulses > lengthCount || count % 2 == 0)
      return std::nullopt;
    const int width = BitsFor(std::max(pulses, lengthCount - pulses));
    if (count * static_cast<std::size_t>(width) > kPayloadBits)
      return std::nullopt;
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint32_t index =
          GetBits(block, kPayload * 8 + i * static_cast<std::size_t>(width), width);
      const bool pulse = i % 2 == 0;
      if (index >= (pulse ? pulses : lengthCount - pulses))
        return std::nullopt;
      frame.Durations.push_back(lengths[pulse ? index : pulses + index]);
    }
    return appendLater(count * static_cast<std::size_t>(width), width, false,
                       [&](const std::vector<std::uint8_t>& indices,
                           std::uint8_t) -> std::optional<std::vector<std::uint32_t>> {
                         std::vector<std::uint32_t> durations;
                         for (std::size_t i = 0; i < indices.size(); ++i) {
                           const bool pulse = i % 2 == 0;
                           if (indices[i] >= (pulse ? pulses : lengthCount - pulses))
                             return std::nullopt;
                           durations.push_back(lengths[pulse ? indices[i] : pulses + indices[i]]);
                         }
                         return durations;
                       });
  }
  if (HandlerOf(frame.Protocol) == nullptr || count > kPayloadBits ||
      block[kSeparatorCount] > kMaxSeparators)
    return std::nullopt;
  DecodedFrame decoded;
  decoded.Protocol = frame.Protocol;
  SetFlags(decoded, block[kFlags]);
  decoded.Unit = unit;
  decoded.Timing = lengths.empty() && unit != 0 ? std::vector<std::uint32_t>{unit} : lengths;
  for (std::size_t i = 0; i < block[kSeparatorCount]; ++i)
    decoded.Separators.push_back(static_cast<std::uint16_t>(GetWord(block, kSeparators + 2 * i)));
  for (std::size_t i = 0; i < count; ++i)
    decoded.Bits.push_back(static_cast<std::uint8_t>(GetBits(block, kPayload * 8 + i, 1)));
  frame.Durations = RenderDecoded(decoded);
  if (frame.Durations.empty() || frame.Durations.size() % 2 == 0)
    return std::nullopt;
  return appendLater(count, 1, true,
                     [&](const std::vector<std::uint8_t>& bits, std::uint8_t flags) {
                       DecodedFrame later = decoded;
                       later.Bits = bits;
                       SetFlags(later, flags);
                       return std::optional<std::vector<std::uint32_t>>(RenderDecoded(later));
                     });
}

std::optional<TransmitSignal> SignalForSending(const RemoteDataBlock& block) {
  std::optional<SnappedFrame> frame = ConvertedFrameOf(block);
  if (!frame)
    return std::nullopt;
  TransmitSignal signal;
  signal.CarrierHz = frame->CarrierHz;
  const int copies = frame->Protocol == IrProtocol::kSony && frame->FrameStarts.size() == 1 ? 3 : 1;
  const std::uint32_t length =
      std::accumulate(frame->Durations.begin(), frame->Durations.end(), std::uint32_t{0});
  for (int copy = 0; copy < copies; ++copy) {
    if (copy > 0)
      signal.Durations.push_back(kSonyPeriod > length + 6000 ? kSonyPeriod - length : 6000);
    signal.Durations.insert(signal.Durations.end(), frame->Durations.begin(),
                            frame->Durations.end());
  }
  return signal;
}

}  // namespace velmora
