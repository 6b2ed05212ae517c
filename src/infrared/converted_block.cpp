#include "infrared/converted_block.h"

#include <algorithm>
#include <numeric>

#include "matching/md5.h"

namespace velmora {
namespace {

constexpr std::size_t kHeader = kFingerprintBytes;   // "IR"
constexpr std::size_t kTables = kHeader + 10;        // after the fixed fields
constexpr std::size_t kCheck = kRemoteDataSize - 4;  // the check bytes
constexpr std::uint8_t kLayout = 1;
constexpr std::size_t kMaxLengths = 16;
constexpr std::uint32_t kSonyPeriod = 45'000;

std::array<std::uint8_t, 4> CheckOf(const RemoteDataBlock& block) {
  const Md5::Digest digest = Md5::Of(block.data() + kHeader, kCheck - kHeader);
  return {digest[0], digest[1], digest[2], digest[3]};
}

// The distinct lengths of `values`, at most kMaxLengths: beyond that the closest two are
// joined at their mean (a frame of noise; a remote's frame has a few lengths).
std::vector<std::uint32_t> LengthTable(std::vector<std::uint32_t> values) {
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  while (values.size() > kMaxLengths) {
    std::size_t closest = 1;
    for (std::size_t i = 2; i < values.size(); ++i) {
      if (values[i] - values[i - 1] < values[closest] - values[closest - 1])
        closest = i;
    }
    values[closest - 1] = (values[closest - 1] + values[closest]) / 2;
    values.erase(values.begin() + static_cast<std::ptrdiff_t>(closest));
  }
  return values;
}

std::uint8_t IndexIn(const std::vector<std::uint32_t>& table, std::uint32_t value) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < table.size(); ++i) {
    const auto d = [&](std::size_t k) {
      return table[k] > value ? table[k] - value : value - table[k];
    };
    if (d(i) < d(best))
      best = i;
  }
  return static_cast<std::uint8_t>(best);
}

int BitsFor(std::size_t count) {
  int bits = 1;
  while ((std::size_t{1} << bits) < count)
    ++bits;
  return bits;
}

class BitWriter {
 public:
  BitWriter(RemoteDataBlock& block, std::size_t from) : block_(block), bit_(from * 8) {}
  void Put(std::uint32_t value, int width) {
    for (int i = width - 1; i >= 0; --i, ++bit_) {
      if ((value >> i) & 1U)
        block_[bit_ / 8] = static_cast<std::uint8_t>(block_[bit_ / 8] | (0x80U >> (bit_ % 8)));
    }
  }

 private:
  RemoteDataBlock& block_;
  std::size_t bit_;
};

std::uint32_t ReadBits(const RemoteDataBlock& block, std::size_t bit, int width) {
  std::uint32_t value = 0;
  for (int i = 0; i < width; ++i, ++bit)
    value = (value << 1) | ((block[bit / 8] >> (7 - bit % 8)) & 1U);
  return value;
}

}  // namespace

RemoteDataBlock MakeConvertedBlock(std::span<const std::uint8_t> identity,
                                   const SnappedFrame& frame) {
  RemoteDataBlock block{};
  // The fingerprint: MD5 in counter mode over a named identity, so that a later layout of the
  // identity can never give an earlier one's bits.
  for (std::uint8_t counter = 0; counter * 16 < kFingerprintBytes; ++counter) {
    Md5 md5;
    md5.Update("velmora infrared 1");
    md5.Update(identity.data(), identity.size());
    md5.Update(&counter, 1);
    const Md5::Digest digest = md5.Final();
    const std::size_t at = counter * 16U;
    std::copy_n(digest.begin(), std::min<std::size_t>(16, kFingerprintBytes - at),
                block.begin() + static_cast<std::ptrdiff_t>(at));
  }
  block[0] = static_cast<std::uint8_t>((block[0] | 0x80U) & ~0x40U);

  std::vector<std::uint32_t> pulses;
  std::vector<std::uint32_t> spaces;
  for (std::size_t i = 0; i < frame.Durations.size(); ++i)
    (i % 2 == 0 ? pulses : spaces).push_back(std::min<std::uint32_t>(frame.Durations[i], 0xFFFF));
  const std::vector<std::uint32_t> pulseTable = LengthTable(pulses);
  const std::vector<std::uint32_t> spaceTable = LengthTable(spaces);
  const int width = BitsFor(std::max(pulseTable.size(), spaceTable.size()));
  const std::size_t symbolsAt = kTables + 2 * (pulseTable.size() + spaceTable.size());
  const std::size_t room = (kCheck - symbolsAt) * 8 / static_cast<std::size_t>(width);
  std::size_t count = frame.Durations.size();
  bool cut = frame.Cut;
  if (count > room) {
    count = room % 2 == 1 ? room : room - 1;
    cut = true;
  }

  block[kHeader] = 'I';
  block[kHeader + 1] = 'R';
  block[kHeader + 2] = kLayout;
  block[kHeader + 3] =
      static_cast<std::uint8_t>(static_cast<std::uint8_t>(frame.Protocol) | (cut ? 0x80U : 0U));
  block[kHeader + 4] =
      static_cast<std::uint8_t>(std::min<std::uint32_t>((frame.CarrierHz + 500) / 1000, 255));
  block[kHeader + 5] = static_cast<std::uint8_t>(pulseTable.size());
  block[kHeader + 6] = static_cast<std::uint8_t>(spaceTable.size());
  block[kHeader + 7] = static_cast<std::uint8_t>(width);
  block[kHeader + 8] = static_cast<std::uint8_t>(count >> 8);
  block[kHeader + 9] = static_cast<std::uint8_t>(count & 0xFF);
  std::size_t at = kTables;
  for (const auto* table : {&pulseTable, &spaceTable}) {
    for (std::uint32_t value : *table) {
      block[at++] = static_cast<std::uint8_t>(value >> 8);
      block[at++] = static_cast<std::uint8_t>(value & 0xFF);
    }
  }
  BitWriter writer(block, symbolsAt);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t value = std::min<std::uint32_t>(frame.Durations[i], 0xFFFF);
    writer.Put(IndexIn(i % 2 == 0 ? pulseTable : spaceTable, value), width);
  }
  const auto check = CheckOf(block);
  std::copy(check.begin(), check.end(), block.begin() + kCheck);
  return block;
}

bool IsConvertedBlock(const RemoteDataBlock& block) {
  return block[kHeader] == 'I' && block[kHeader + 1] == 'R' && block[kHeader + 2] == kLayout &&
         std::equal(block.begin() + kCheck, block.end(), CheckOf(block).begin());
}

std::optional<SnappedFrame> ConvertedFrameOf(const RemoteDataBlock& block) {
  if (!IsConvertedBlock(block))
    return std::nullopt;
  SnappedFrame frame;
  frame.Protocol = static_cast<IrProtocol>(block[kHeader + 3] & 0x7F);
  frame.Cut = (block[kHeader + 3] & 0x80) != 0;
  frame.CarrierHz = block[kHeader + 4] == 0 ? 38000 : block[kHeader + 4] * 1000U;
  const std::size_t pulseCount = block[kHeader + 5];
  const std::size_t spaceCount = block[kHeader + 6];
  const int width = block[kHeader + 7];
  const std::size_t count =
      (static_cast<std::size_t>(block[kHeader + 8]) << 8) | block[kHeader + 9];
  const std::size_t symbolsAt = kTables + 2 * (pulseCount + spaceCount);
  if (pulseCount == 0 || pulseCount > kMaxLengths || spaceCount > kMaxLengths || width < 1 ||
      width > 4 || count % 2 == 0 ||
      symbolsAt + (count * static_cast<std::size_t>(width) + 7) / 8 > kCheck)
    return std::nullopt;
  std::vector<std::uint32_t> lengths;
  for (std::size_t i = 0; i < pulseCount + spaceCount; ++i)
    lengths.push_back((static_cast<std::uint32_t>(block[kTables + 2 * i]) << 8) |
                      block[kTables + 2 * i + 1]);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t index =
        ReadBits(block, symbolsAt * 8 + i * static_cast<std::size_t>(width), width);
    const bool pulse = i % 2 == 0;
    if (index >= (pulse ? pulseCount : spaceCount))
      return std::nullopt;
    frame.Durations.push_back(lengths[pulse ? index : pulseCount + index]);
  }
  return frame;
}

std::optional<TransmitSignal> SignalForSending(const RemoteDataBlock& block) {
  std::optional<SnappedFrame> frame = ConvertedFrameOf(block);
  if (!frame)
    return std::nullopt;
  TransmitSignal signal;
  signal.CarrierHz = frame->CarrierHz;
  const int copies = frame->Protocol == IrProtocol::kSony ? 3 : 1;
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
