/*
 * Packs a press's frame content into a fixed-size block and unpacks such a block into durations to
 * draw or send. MakeConvertedBlock hashes the bytes of IdentityOf into the fingerprint, writes
 * timing, make-up and bits behind it, lets PutHeld append later frames, and computes the check
 * last because it covers what was written before. ConvertedFrameOf runs the other way: it verifies
 * the check, rebuilds the first frame, then has AppendHeld read the later ones from where the
 * first one's payload ended. Writer and reader share the offsets below and must agree on field
 * order and bit widths, so a change to one side needs the same change to the other.
 */
#include "infrared/converted_block.h"

#include <algorithm>
#include <numeric>

#include "infrared/protocol_table.h"
#include "infrared/timing_grid.h"
#include "matching/md5.h"

namespace velmora {
namespace {

constexpr std::uint8_t kLayout = 2;
// PutHeld puts this in place of kLayout once every later frame has fitted, and the reader looks
// for later frames under this value alone.
constexpr std::uint8_t kMessageLayout = 3;
constexpr std::size_t kHeader = kFingerprintBytes;  // "IR", layout, format
// The offsets build on each other: carrier 92, timing count 93, timing codes 94 to 107. CheckOf
// blanks exactly the range from here up to kFlags, so a field moved into or out of it changes what
// the check covers.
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
// (232 - 129) * 8 = 824 bits, shared by the first frame and the later ones.
constexpr std::size_t kPayloadBits = (kCheck - kPayload) * 8;
// One byte per later frame, directly after the four check bytes and outside the hashed range.
constexpr std::size_t kGaps = kCheck + 4;
// With kGaps at 236, three later frames use bytes 236 to 238.
constexpr std::size_t kMaxHeld = 3;
constexpr std::uint32_t kSonyPeriod = 45'000;

// Hashes bytes 0 to 231 of a copy in which the carrier and timing bytes are zero, so measured
// values that land on another code leave the check unchanged. The check bytes themselves lie past
// the hashed range, which lets IsConvertedBlock run the same function on a finished block.
std::array<std::uint8_t, 4> CheckOf(const RemoteDataBlock& block) {
  RemoteDataBlock masked = block;
  std::fill(masked.begin() + kCarrier, masked.begin() + kFlags, 0);
  const Md5::Digest digest = Md5::Of(masked.data(), kCheck);
  return {digest[0], digest[1], digest[2], digest[3]};
}

// The smallest width, at least 1, that can hold the indices 0 to count - 1: 1 and 2 give 1 bit, 3
// and 4 give 2, 5 gives 3. Even a table of one length costs a bit per duration, so widths are
// never zero where they are used as divisors.
int BitsFor(std::size_t count) {
  int bits = 1;
  while ((std::size_t{1} << bits) < count)
    ++bits;
  return bits;
}

// Writes the highest bit first and only sets bits, never clears them, so the target range must
// still be zero. Value 5 in 3 bits at bit 6 sets 0x02 in byte 0, leaves bit 7 alone and sets 0x80
// in byte 1.
void PutBits(RemoteDataBlock& block, std::size_t bit, std::uint32_t value, int width) {
  for (int i = width - 1; i >= 0; --i, ++bit) {
    if ((value >> i) & 1U)
      block[bit / 8] = static_cast<std::uint8_t>(block[bit / 8] | (0x80U >> (bit % 8)));
  }
}

// The inverse of PutBits. It does no bounds check; callers keep the position inside the block.
std::uint32_t GetBits(const RemoteDataBlock& block, std::size_t bit, int width) {
  std::uint32_t value = 0;
  for (int i = 0; i < width; ++i, ++bit)
    value = (value << 1) | ((block[bit / 8] >> (7 - bit % 8)) & 1U);
  return value;
}

// High byte first; anything above 16 bits is dropped. GetWord reads the same order.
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
  // A pulse is counted where a 1 follows a 0 or opens the list: 1 1 0 1 gives 2.
  std::size_t pulses = 0;
  for (std::size_t i = 0; i < levels.size(); ++i)
    pulses += levels[i] != 0 && (i == 0 || levels[i - 1] == 0) ? 1 : 0;
  return pulses;
}

// A toggle bit changes between presses of one button, so it is zeroed both for the identity and
// for the stored payload. Toggle positions past the end of the bits are ignored.
std::vector<std::uint8_t> ClearedBits(const DecodedFrame& decoded) {
  std::vector<std::uint8_t> bits = decoded.Bits;
  for (std::size_t toggle : decoded.Toggles) {
    if (toggle < bits.size())
      bits[toggle] = 0;
  }
  return bits;
}

// The bit values are part of the stored layout and of the fingerprint's input, and SetFlags must
// mirror them. They stay within the low four bits, which leaves 0x80 free for PutHeld's own-format
// mark.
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

// The timing: the unit, then (pulse distance and width codes, unknown formats) each length in
// whole quarter units of it.
std::vector<std::uint8_t> TimingCodes(const DecodedFrame* decoded, std::uint32_t unit,
                                      const std::vector<std::uint32_t>& pulses,
                                      const std::vector<std::uint32_t>& spaces) {
  std::vector<std::uint8_t> timing;
  std::vector<std::uint32_t> lengths;
  // A decoded frame brings its own unit and the other arguments are ignored. Other than for pulse
  // distance and width codes just the unit is kept; the readers then take the unit as the whole
  // timing.
  if (decoded != nullptr) {
    unit = decoded->Unit;
    if (decoded->Protocol == IrProtocol::kPulseDistance ||
        decoded->Protocol == IrProtocol::kPulseWidth)
      lengths = decoded->Timing;
  } else {
    // Pulses go before spaces because RenderIndices finds the spaces by skipping the number of
    // pulse lengths.
    lengths = pulses;
    lengths.insert(lengths.end(), spaces.begin(), spaces.end());
  }
  // Without a unit the lengths cannot be expressed, so the result is empty rather than a list with
  // a meaningless first code.
  if (unit != 0) {
    timing.push_back(LengthCode(unit));
    for (std::uint32_t length : lengths)
      timing.push_back(QuarterUnitsCode(length, unit));
  }
  // The unit counts towards the 14, so at most 13 lengths are kept.
  timing.resize(std::min(timing.size(), kMaxLengths));
  return timing;
}

// The unit and the lengths that timing codes stand for.
std::vector<std::uint32_t> LengthsOf(std::span<const std::uint8_t> codes, std::uint32_t& unit) {
  // The unit has to be decoded first, since every other code is a multiple of it. With no codes
  // the unit is 0 and the list is empty.
  unit = codes.empty() ? 0 : LengthOfCode(codes[0]);
  std::vector<std::uint32_t> lengths;
  for (std::size_t i = 1; i < codes.size(); ++i)
    lengths.push_back(LengthOfQuarterUnits(codes[i], unit));
  return lengths;
}

// Writes bits at a bit position that moves on, as far as the payload reaches.
class PayloadWriter {
 public:
  // `at` counts bits from the start of the payload, not of the block.
  PayloadWriter(RemoteDataBlock& block, std::size_t at) : block_(block), at_(at) {}
  bool Put(std::uint32_t value, int width) {
    // Refuses a value that would run past bit 824 or that needs more than `width` bits, such as
    // 256 in 8. The width test comes first because shifting a 32-bit value by 32 is undefined.
    if (at_ + static_cast<std::size_t>(width) > kPayloadBits ||
        (width < 32 && value >= (1U << width)))
      return fits_ = false;
    PutBits(block_, kPayload * 8 + at_, value, width);
    at_ += static_cast<std::size_t>(width);
    return true;
  }
  // Stays false after one refused Put, so a caller may write a whole frame and ask once at the
  // end.
  bool Fits() const { return fits_; }

 private:
  RemoteDataBlock& block_;
  std::size_t at_;
  bool fits_ = true;
};

class PayloadReader {
 public:
  PayloadReader(const RemoteDataBlock& block, std::size_t at) : block_(block), at_(at) {}
  // Past the end of the payload this gives 0 and clears Ok for good. A 0 is also a valid value, so
  // callers must ask Ok before they use what they read.
  std::uint32_t Get(int width) {
    if (at_ + static_cast<std::size_t>(width) > kPayloadBits) {
      ok_ = false;
      return 0;
    }
    const std::uint32_t value = GetBits(block_, kPayload * 8 + at_, width);
    at_ += static_cast<std::size_t>(width);
    return value;
  }
  bool Ok() const { return ok_; }

 private:
  const RemoteDataBlock& block_;
  std::size_t at_;
  bool ok_ = true;
};

// The later frames after the first frame's `used` payload bits, when they all fit: a message of
// one frame with Sharp's echo needs none.
bool PutHeld(RemoteDataBlock& block, const FrameContent& content, std::size_t used, int width) {
  if (content.Held.empty())
    return true;
  if (content.Held.size() > kMaxHeld)
    return false;
  // Works on a copy and assigns it back at the very end, so a message that does not fit leaves the
  // caller's block as it was, still in layout 2.
  RemoteDataBlock out = block;
  PayloadWriter writer(out, used);
  for (std::size_t f = 0; f < content.Held.size(); ++f) {
    const HeldFrame& frame = content.Held[f];
    // A gap of 0 is refused because AppendHeld takes a zero gap byte as the end of the list. A
    // frame without its own format is read by the first frame's rules, so both must be decoded or
    // both be of unknown format.
    if (frame.GapBefore == 0 ||
        (!frame.OwnFormat && frame.Decoded.has_value() != content.Decoded.has_value()))
      return false;
    // Decoded bits take one bit each; indices into the first frame's lengths take the first
    // frame's width, until a format of its own sets another.
    int each = frame.Decoded ? 1 : width;
    writer.Put((frame.Decoded ? FlagsOf(*frame.Decoded) : 0U) | (frame.OwnFormat ? 0x80U : 0U), 8);
    if (frame.OwnFormat) {
      const IrProtocol protocol = frame.Decoded ? frame.Decoded->Protocol : IrProtocol::kUnknown;
      writer.Put(static_cast<std::uint32_t>(protocol), 8);
      const std::vector<std::uint16_t> separators =
          frame.Decoded ? frame.Decoded->Separators : std::vector<std::uint16_t>{};
      writer.Put(static_cast<std::uint32_t>(separators.size()), 8);
      for (std::uint16_t separator : separators)
        writer.Put(separator, 16);
      const std::vector<std::uint8_t> timing =
          frame.Decoded ? TimingCodes(&*frame.Decoded, 0, {}, {})
                        : TimingCodes(nullptr, frame.Unit, frame.PulseLengths, frame.SpaceLengths);
      writer.Put(static_cast<std::uint32_t>(timing.size()), 8);
      for (std::uint8_t code : timing)
        writer.Put(code, 8);
      if (!frame.Decoded) {
        writer.Put(static_cast<std::uint32_t>(frame.PulseLengths.size()), 8);
        // This frame has its own length tables, so the width is worked out anew; ReadHeld derives
        // the same width from the pulse count and the number of lengths.
        each = BitsFor(std::max(frame.PulseLengths.size(), frame.SpaceLengths.size()));
      }
    }
    const std::vector<std::uint8_t> values =
        frame.Decoded ? ClearedBits(*frame.Decoded) : frame.Indices;
    writer.Put(static_cast<std::uint32_t>(values.size()), 16);
    for (std::uint8_t value : values)
      writer.Put(value, each);
    if (!writer.Fits())
      return false;
    out[kGaps + f] = LengthCode(frame.GapBefore);
  }
  // Bytes 0 to 231 include the layout, so this must happen before the check is computed.
  out[kHeader + 2] = kMessageLayout;
  block = out;
  return true;
}

}  // namespace

// The bytes returned are hashed into the fingerprint, so any change in their order, width or
// content gives every affected button a new fingerprint. Counts stand before the variable parts so
// that different contents do not run together into the same bytes.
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
      // Halves the unit until it drops below 500: 450 gives 0, 889 gives 1, 1000 gives 2. The cap
      // of 15 keeps the result in the low four bits beside 0xF0.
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
  // Each later identity is set off by a marker and its length, so moving bytes from one frame to
  // the next changes the result.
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
  // One digest gives 16 bytes, so 88 bytes take six rounds, counters 0 to 5, and the last round
  // contributes just 8 bytes. The counter is hashed after the identity to make the rounds differ.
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
  // Forces the first two bits to 1 and 0 whatever the digest gave: 0xFF becomes 0xBF and 0x00
  // becomes 0x80.
  block[0] = static_cast<std::uint8_t>((block[0] | 0x80U) & ~0x40U);

  const IrProtocol protocol = content.Decoded ? content.Decoded->Protocol : IrProtocol::kUnknown;
  const std::vector<std::uint8_t> timing =
      content.Decoded
          ? TimingCodes(&*content.Decoded, 0, {}, {})
          : TimingCodes(nullptr, content.Unit, content.PulseLengths, content.SpaceLengths);

  block[kHeader] = 'I';
  block[kHeader + 1] = 'R';
  block[kHeader + 2] = kLayout;
  // A named protocol gets its nominal carrier, so what the receiver measured matters just for the
  // others.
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
    // Dropping separators or bits marks the block as cut, and a cut first frame also rules out
    // storing later frames.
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
    // A frame must end on a pulse, hence an odd count. At width 2 the payload holds 824 / 2 = 412
    // indices, which is lowered to 411; RenderIndices would reject an even count.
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
  // `used` tells PutHeld where the free payload begins, and the reader recomputes it from the
  // stored count and width. PutHeld is not called for a cut frame or a message that is not whole.
  const bool held = !cut && content.WholeMessage && PutHeld(block, content, used, indexWidth);
  // Later frames that entered the fingerprint but are not held make the block incomplete, so it is
  // marked cut even if the first frame fitted.
  cut = cut || (!content.LaterFrames.empty() && !held);
  block[kHeader + 3] =
      static_cast<std::uint8_t>(static_cast<std::uint8_t>(protocol) | (cut ? 0x80U : 0U));
  // Must stay after the layout, format and payload writes, since a later change to any of them
  // would make IsConvertedBlock reject the block.
  const auto check = CheckOf(block);
  std::copy(check.begin(), check.end(), block.begin() + kCheck);
  return block;
}

// The cheap marker and layout tests come first, so most other blocks are turned away before a
// digest is computed.
bool IsConvertedBlock(const RemoteDataBlock& block) {
  return block[kHeader] == 'I' && block[kHeader + 1] == 'R' &&
         (block[kHeader + 2] == kLayout || block[kHeader + 2] == kMessageLayout) &&
         std::equal(block.begin() + kCheck, block.begin() + kCheck + 4, CheckOf(block).begin());
}

namespace {

// A frame of an unknown format from the index of each duration's length (pulse lengths first in
// `lengths`); empty when an index lies outside its table.
std::optional<std::vector<std::uint32_t>> RenderIndices(const std::vector<std::uint8_t>& indices,
                                                        const std::vector<std::uint32_t>& lengths,
                                                        std::size_t pulses) {
  // Even positions are pulses and odd ones spaces, so an odd count means the frame starts and ends
  // with a pulse.
  if (indices.empty() || indices.size() % 2 == 0 || pulses == 0 || pulses > lengths.size())
    return std::nullopt;
  std::vector<std::uint32_t> durations;
  for (std::size_t i = 0; i < indices.size(); ++i) {
    const bool pulse = i % 2 == 0;
    if (indices[i] >= (pulse ? pulses : lengths.size() - pulses))
      return std::nullopt;
    // With lengths 560, 560, 1690 and one pulse length, index 1 at an odd position picks lengths[1
    // + 1], a space of 1690.
    durations.push_back(lengths[pulse ? indices[i] : pulses + indices[i]]);
  }
  return durations;
}

// The protocol comes from a stored byte cast to the enum and may match no known format, so the
// handler is looked up before rendering. An even or empty result is refused, because callers join
// frames with a space and rely on a pulse at both ends.
std::optional<std::vector<std::uint32_t>> RenderBits(const DecodedFrame& decoded) {
  if (HandlerOf(decoded.Protocol) == nullptr)
    return std::nullopt;
  std::vector<std::uint32_t> durations = RenderDecoded(decoded);
  if (durations.empty() || durations.size() % 2 == 0)
    return std::nullopt;
  return durations;
}

// Reads the 16-bit count PutHeld wrote, then that many values. A count that could not fit even an
// empty payload gives an empty list before the loop starts.
std::vector<std::uint8_t> ReadValues(PayloadReader& reader, int width) {
  const std::size_t count = reader.Get(16);
  std::vector<std::uint8_t> values;
  if (count * static_cast<std::size_t>(width) > kPayloadBits)
    return values;
  for (std::size_t i = 0; i < count; ++i)
    values.push_back(static_cast<std::uint8_t>(reader.Get(width)));
  return values;
}

// The first frame as the later frames of its format are sent: its make-up and timing (a named or
// generic format's), or its lengths (an unknown format's).
struct FirstFrame {
  // Borrowed, not owned: the decoded frame must outlive this struct. Null means an unknown format,
  // and then the three fields below apply.
  const DecodedFrame* Decoded = nullptr;
  std::vector<std::uint32_t> Lengths;
  std::size_t Pulses = 0;
  int Width = 1;
};

// One later frame as PutHeld wrote it.
std::optional<std::vector<std::uint32_t>> ReadHeld(PayloadReader& reader, const FirstFrame& first) {
  const std::uint32_t tag = reader.Get(8);
  if ((tag & 0x80U) == 0) {
    const std::vector<std::uint8_t> values = ReadValues(reader, first.Decoded ? 1 : first.Width);
    if (!reader.Ok())
      return std::nullopt;
    if (first.Decoded == nullptr)
      return RenderIndices(values, first.Lengths, first.Pulses);
    // Starts from the first frame's format, timing and separators; just the bits and flags differ
    // for a later frame of the same format.
    DecodedFrame later = *first.Decoded;
    later.Bits = values;
    SetFlags(later, static_cast<std::uint8_t>(tag & 0x0FU));
    return RenderBits(later);
  }
  // From here the fields must be read in the order PutHeld writes them: format, separators,
  // timing, pulse count for an unknown format, then the values.
  const auto protocol = static_cast<IrProtocol>(reader.Get(8));
  std::vector<std::uint16_t> separators(reader.Get(8));
  if (separators.size() > kMaxSeparators)
    return std::nullopt;
  for (std::uint16_t& separator : separators)
    separator = static_cast<std::uint16_t>(reader.Get(16));
  std::vector<std::uint8_t> codes(reader.Get(8));
  // TimingCodes gives at most 14 codes, so a larger count cannot come from it.
  if (codes.size() > kMaxLengths)
    return std::nullopt;
  for (std::uint8_t& code : codes)
    code = static_cast<std::uint8_t>(reader.Get(8));
  std::uint32_t unit = 0;
  const std::vector<std::uint32_t> lengths = LengthsOf(codes, unit);
  if (protocol == IrProtocol::kUnknown) {
    const std::size_t pulses = reader.Get(8);
    if (pulses == 0 || pulses > lengths.size())
      return std::nullopt;
    const std::vector<std::uint8_t> values =
        ReadValues(reader, BitsFor(std::max(pulses, lengths.size() - pulses)));
    if (!reader.Ok())
      return std::nullopt;
    return RenderIndices(values, lengths, pulses);
  }
  DecodedFrame later;
  later.Protocol = protocol;
  SetFlags(later, static_cast<std::uint8_t>(tag & 0x0FU));
  later.Unit = unit;
  later.Timing = lengths.empty() && unit != 0 ? std::vector<std::uint32_t>{unit} : lengths;
  later.Separators = separators;
  later.Bits = ReadValues(reader, 1);
  // Checked before rendering, since zeros read past the payload's end would otherwise pass for
  // bits.
  if (!reader.Ok())
    return std::nullopt;
  return RenderBits(later);
}

// The message's later frames after the first frame's `used` payload bits, each behind its quiet.
bool AppendHeld(const RemoteDataBlock& block, std::size_t used, const FirstFrame& first,
                SnappedFrame& frame) {
  PayloadReader reader(block, used);
  // The list ends at the first zero gap byte or after three frames. One reader serves all frames,
  // because each begins at the bit where the one before it ended.
  for (std::size_t f = 0; f < kMaxHeld && block[kGaps + f] != 0; ++f) {
    const std::optional<std::vector<std::uint32_t>> durations = ReadHeld(reader, first);
    if (!durations)
      return false;
    // The gap is a space between two pulses, so the total stays odd. If 67 durations are there,
    // the gap becomes number 67 counted from 0 and the new frame starts at 68.
    frame.Durations.push_back(LengthOfCode(block[kGaps + f]));
    frame.FrameStarts.push_back(frame.Durations.size());
    frame.Durations.insert(frame.Durations.end(), durations->begin(), durations->end());
  }
  // Layout 3 promises at least one later frame, so a block without any is refused.
  return frame.FrameStarts.size() > 1;
}

}  // namespace

// Gives a whole frame or nothing: any count, index or format that does not add up ends in an empty
// result, even when the check bytes agree. Toggles are not stored, so the frame carries its toggle
// bits as 0.
std::optional<SnappedFrame> ConvertedFrameOf(const RemoteDataBlock& block) {
  if (!IsConvertedBlock(block))
    return std::nullopt;
  SnappedFrame frame;
  frame.Protocol = static_cast<IrProtocol>(block[kHeader + 3] & 0x7F);
  frame.Cut = (block[kHeader + 3] & 0x80) != 0;
  const std::uint32_t carrier = CarrierOfCode(block[kCarrier]);
  // A carrier code that stands for no frequency falls back to 38 kHz, so a sender has a usable
  // value.
  frame.CarrierHz = carrier != 0 ? carrier : 38000;
  std::uint32_t unit = 0;
  // The count is clamped because it lies in the range CheckOf blanks, so a matching check says
  // nothing about it.
  const std::vector<std::uint32_t> lengths = LengthsOf(
      std::span(block).subspan(kLengths, std::min<std::size_t>(block[kLengthCount], kMaxLengths)),
      unit);
  const std::size_t count = GetWord(block, kCount);
  const bool message = block[kHeader + 2] == kMessageLayout;

  if (frame.Protocol == IrProtocol::kUnknown) {
    FirstFrame first;
    first.Lengths = lengths;
    first.Pulses = block[kPulseLengthCount];
    // What remains after the pulse lengths are the space lengths; this test keeps that subtraction
    // from wrapping below zero.
    if (first.Pulses == 0 || first.Pulses > lengths.size())
      return std::nullopt;
    first.Width = BitsFor(std::max(first.Pulses, lengths.size() - first.Pulses));
    PayloadReader reader(block, 0);
    std::vector<std::uint8_t> indices;
    if (count * static_cast<std::size_t>(first.Width) > kPayloadBits)
      return std::nullopt;
    for (std::size_t i = 0; i < count; ++i)
      indices.push_back(static_cast<std::uint8_t>(reader.Get(first.Width)));
    std::optional<std::vector<std::uint32_t>> durations =
        RenderIndices(indices, lengths, first.Pulses);
    if (!durations)
      return std::nullopt;
    frame.Durations = std::move(*durations);
    if (message && !AppendHeld(block, count * static_cast<std::size_t>(first.Width), first, frame))
      return std::nullopt;
    return frame;
  }
  if (count > kPayloadBits || block[kSeparatorCount] > kMaxSeparators)
    return std::nullopt;
  DecodedFrame decoded;
  decoded.Protocol = frame.Protocol;
  SetFlags(decoded, block[kFlags]);
  decoded.Unit = unit;
  // When just the unit was stored, it serves as the timing list too, as in ReadHeld.
  decoded.Timing = lengths.empty() && unit != 0 ? std::vector<std::uint32_t>{unit} : lengths;
  for (std::size_t i = 0; i < block[kSeparatorCount]; ++i)
    decoded.Separators.push_back(static_cast<std::uint16_t>(GetWord(block, kSeparators + 2 * i)));
  for (std::size_t i = 0; i < count; ++i)
    decoded.Bits.push_back(static_cast<std::uint8_t>(GetBits(block, kPayload * 8 + i, 1)));
  std::optional<std::vector<std::uint32_t>> durations = RenderBits(decoded);
  if (!durations)
    return std::nullopt;
  frame.Durations = std::move(*durations);
  FirstFrame first;
  first.Decoded = &decoded;
  // `first` points at the local `decoded`, which lives until the return. The later frames start at
  // bit `count`, as each bit of the first frame takes one payload bit.
  if (message && !AppendHeld(block, count, first, frame))
    return std::nullopt;
  return frame;
}

std::optional<TransmitSignal> SignalForSending(const RemoteDataBlock& block) {
  std::optional<SnappedFrame> frame = ConvertedFrameOf(block);
  if (!frame)
    return std::nullopt;
  TransmitSignal signal;
  signal.CarrierHz = frame->CarrierHz;
  // A Sony message that already holds several frames is not repeated.
  const int copies = frame->Protocol == IrProtocol::kSony && frame->FrameStarts.size() == 1 ? 3 : 1;
  const std::uint32_t length =
      std::accumulate(frame->Durations.begin(), frame->Durations.end(), std::uint32_t{0});
  for (int copy = 0; copy < copies; ++copy) {
    // The gap fills the period: a frame of 20000 µs is followed by 25000. From 39000 on it stays
    // at 6000, and adding 6000 in the comparison also keeps the unsigned subtraction from
    // wrapping. Three copies of 25 durations with two gaps make 77, still odd.
    if (copy > 0)
      signal.Durations.push_back(kSonyPeriod > length + 6000 ? kSonyPeriod - length : 6000);
    signal.Durations.insert(signal.Durations.end(), frame->Durations.begin(),
                            frame->Durations.end());
  }
  return signal;
}

}  // namespace velmora
