/*
 * Turns a keymap's protocol, variant and scancode into the pulses and spaces of one button press.
 * KernelProtocolOf picks the variant from the names given or from the scancode's size.
 * EncodeKernelScancode cuts the scancode into that variant's fields and hands them to the sender
 * of its family. The senders write into a Train one frame at a time: levels first, then EndFrame
 * to close the frame with its gap; Press joins the closed frames at the end. The kRows table
 * supplies name, mask and carrier to both the lookups and the encoder.
 */
#include "remote_files/kernel_protocols.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <numeric>

#include "infrared/ir_protocol.h"

namespace velmora {
namespace {

// The timings of the kernel's decoders, µs.
constexpr std::uint32_t kNecUnit = 563;
// Counted from the start of one frame to the start of the next, so a longer frame leaves a shorter
// gap.
constexpr std::uint32_t kNecPeriod = 108'000;
constexpr std::uint32_t kRc5Unit = 889;
constexpr std::uint32_t kRc6Unit = 444;
constexpr std::uint32_t kSonyUnit = 600;
constexpr std::uint32_t kSonyPeriod = 45'000;
constexpr std::uint32_t kJvcUnit = 525;
// A JVC remote repeats its frame without the leader, at least this long after the last pulse.
constexpr std::uint32_t kJvcRepeatSpace = 35 * kJvcUnit;
constexpr std::uint32_t kSharpPulse = 320;
constexpr std::uint32_t kSharpZeroSpace = 680;
constexpr std::uint32_t kSharpOneSpace = 1680;
constexpr std::uint32_t kSharpEchoSpace = 40'000;

// Each KernelProtocol value needs one row, because RowOf dereferences its search result without
// testing for the end of the table. A new value also needs a case in EncodeKernelScancode, or its
// press comes out empty.
struct Row {
  KernelProtocol Protocol;
  const char* Name;
  // The scancode bits the encoder reads. A hole is a position it ignores: rc5's 0x1F7F is five
  // system bits above seven command bits, with bit 7 unused.
  std::uint64_t Mask;
  std::uint32_t CarrierHz;
};

constexpr Row kRows[] = {
    {KernelProtocol::kNec, "nec", 0xFFFF, 38000},
    {KernelProtocol::kNecX, "necx", 0xFFFFFF, 38000},
    {KernelProtocol::kNec32, "nec32", 0xFFFFFFFF, 38000},
    {KernelProtocol::kRc5, "rc5", 0x1F7F, 36000},
    {KernelProtocol::kRc5x20, "rc5x_20", 0x1F7F3F, 36000},
    {KernelProtocol::kRc5Sz, "rc5_sz", 0x2FFF, 36000},
    {KernelProtocol::kRc6Mode0, "rc6_0", 0xFFFF, 36000},
    {KernelProtocol::kRc6Mode6a20, "rc6_6a_20", 0xFFFFF, 36000},
    {KernelProtocol::kRc6Mode6a24, "rc6_6a_24", 0xFFFFFF, 36000},
    {KernelProtocol::kRc6Mode6a32, "rc6_6a_32", 0xFFFFFFFF, 36000},
    {KernelProtocol::kRc6Mce, "rc6_mce", 0xFFFF7FFF, 36000},
    {KernelProtocol::kSony12, "sony12", 0x1F007F, 40000},
    {KernelProtocol::kSony15, "sony15", 0xFF007F, 40000},
    {KernelProtocol::kSony20, "sony20", 0x1FFF7F, 40000},
    {KernelProtocol::kJvc, "jvc", 0xFFFF, 38000},
    {KernelProtocol::kSanyo, "sanyo", 0x1FFFFF, 38000},
    {KernelProtocol::kSharp, "sharp", 0x1FFF, 38000},
};

const Row& RowOf(KernelProtocol protocol) {
  return *std::find_if(std::begin(kRows), std::end(kRows),
                       [&](const Row& row) { return row.Protocol == protocol; });
}

// "rc-5-sz", "RC5_SZ" and "rc5sz" alike.
std::string Folded(std::string_view text) {
  std::string out;
  for (const char c : text) {
    // The cast keeps bytes above 0x7F from reaching tolower as negative values, which is undefined
    // behaviour.
    if (c != '-' && c != '_')
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

// Expects text that has been through Folded. The table's names are folded too, since they keep
// their underscores ("rc6_6a_20" is compared as "rc66a20").
std::optional<KernelProtocol> ByName(const std::string& folded) {
  for (const Row& row : kRows) {
    if (Folded(row.Name) == folded)
      return row.Protocol;
  }
  return std::nullopt;
}

// Collects a press as alternating durations, pulse first. durations_ is the frame being written;
// frames_ and gaps_ grow together, one entry each per EndFrame.
class Train {
 public:
  void Pulse(std::uint32_t micros) { AppendLevel(durations_, 1, micros); }
  void Space(std::uint32_t micros) { AppendLevel(durations_, 0, micros); }
  // Pulse distance bits: a pulse, then a short or a long space.
  void Distance(std::uint64_t value, int bits, bool lsbFirst, std::uint32_t pulse,
                std::uint32_t zero, std::uint32_t one) {
    // The last bit ends in a space, so the caller has to add a closing pulse, or EndFrame would
    // drop that space and the bit's value with it.
    for (int i = 0; i < bits; ++i) {
      const int bit = lsbFirst ? i : bits - 1 - i;
      Pulse(pulse);
      Space(((value >> bit) & 1U) != 0 ? one : zero);
    }
  }
  // Biphase bits, most significant first, each two halves of `unit` (`factor` times as long).
  // `oneRises`: a 1 is a space then a pulse (RC-5), else a pulse then a space (RC-6).
  void Biphase(std::uint64_t value, int bits, std::uint32_t unit, bool oneRises,
               std::uint32_t factor = 1) {
    for (int i = bits - 1; i >= 0; --i) {
      const bool one = ((value >> i) & 1U) != 0;
      // Level 1 is a pulse, 0 a space. For a 1 bit, RC-5 (oneRises true) gets first = 0, space
      // then pulse; RC-6 (false) gets first = 1, pulse then space.
      const int first = one == oneRises ? 0 : 1;
      AppendLevel(durations_, first, unit * factor);
      AppendLevel(durations_, 1 - first, unit * factor);
    }
  }
  // The frame so far ends with its last pulse; the quiet after it is `gap`.
  void EndFrame(std::uint32_t gap) {
    // Even positions hold pulses, so an even count means that the frame ends in a space. It is
    // dropped because the gap takes its place.
    if (durations_.size() % 2 == 0)
      durations_.pop_back();
    frames_.push_back(durations_);
    gaps_.push_back(gap);
    durations_.clear();
  }
  // The quiet so that the next frame begins `period` after the last one began.
  std::uint32_t GapForPeriod(std::uint32_t period) const {
    // Reads the unfinished frame, so it has to be called before EndFrame clears durations_.
    const std::uint32_t length =
        std::accumulate(durations_.begin(), durations_.end(), std::uint32_t{0});
    // Adding to length instead of subtracting from period keeps the unsigned arithmetic from
    // wrapping when a frame is longer than its period. The gap is never below 5 ms.
    return period > length + 5'000 ? period - length : 5'000;
  }
  std::vector<std::uint32_t> Press() const {
    std::vector<std::uint32_t> out;
    // Frames have an odd number of entries, pulse at both ends, so putting one gap between them
    // keeps pulses and spaces alternating. The last frame's gap is left out, which is why senders
    // may pass 0 for it.
    for (std::size_t i = 0; i < frames_.size(); ++i) {
      if (i > 0)
        out.push_back(gaps_[i - 1]);
      out.insert(out.end(), frames_[i].begin(), frames_[i].end());
    }
    return out;
  }

 private:
  std::vector<std::uint32_t> durations_;
  std::vector<std::vector<std::uint32_t>> frames_;
  std::vector<std::uint32_t> gaps_;
};

// NEC and its extensions: address, its inverse (or the address's second byte), command and
// its inverse (or the command's second byte), each least significant first; the repeat code.
void Nec(Train& train, std::uint32_t address, std::uint32_t addressLow, std::uint32_t command,
         std::uint32_t commandLow) {
  train.Pulse(16 * kNecUnit);
  train.Space(8 * kNecUnit);
  const std::uint32_t bytes[] = {address, addressLow, command, commandLow};
  for (const std::uint32_t byte : bytes)
    train.Distance(byte & 0xFF, 8, true, kNecUnit, kNecUnit, 3 * kNecUnit);
  train.Pulse(kNecUnit);
  // With both bytes followed by their inverses, 16 of the 32 bits are ones: 24 leader units, 16 ×
  // 2, 16 × 4 and the closing pulse make 121 units or 68,123 µs, leaving a gap of 39,877 µs.
  const std::uint32_t gap = train.GapForPeriod(kNecPeriod);
  train.EndFrame(gap);
  train.Pulse(16 * kNecUnit);
  train.Space(4 * kNecUnit);
  train.Pulse(kNecUnit);
  train.EndFrame(0);
}

// Sends the low `count` bits of `bits`, the first `headBits` of them before the RC-5X pause. Plain
// RC-5 passes the same number for both and gets no pause.
void Rc5(Train& train, std::uint64_t bits, int count, int headBits) {
  // The start bit's first half is the quiet before the frame.
  train.Biphase(bits >> (count - headBits), headBits, kRc5Unit, true);
  if (headBits < count) {
    // RC-5X: four units of quiet after the eighth bit.
    train.Space(4 * kRc5Unit);
    // The head bits are still set in `bits`, but Biphase reads just the low count - headBits of
    // them, so no mask is needed.
    train.Biphase(bits, count - headBits, kRc5Unit, true);
  }
  train.EndFrame(0);
}

void Rc6(Train& train, std::uint32_t mode, std::uint64_t data, int dataBits) {
  train.Pulse(6 * kRc6Unit);
  train.Space(2 * kRc6Unit);
  // The start bit, a 1, comes before the three mode bits; mode 6 goes out as 1, 1, 0.
  train.Biphase(1, 1, kRc6Unit, false);
  train.Biphase(mode, 3, kRc6Unit, false);
  // The trailer bit (mode 0's toggle), twice as long.
  train.Biphase(0, 1, kRc6Unit, false, 2);
  train.Biphase(data, dataBits, kRc6Unit, false);
  train.EndFrame(0);
}

void Sony(Train& train, std::uint32_t function, std::uint32_t device, int deviceBits,
          std::uint32_t subdevice, int subdeviceBits) {
  for (int frame = 0; frame < 3; ++frame) {
    train.Pulse(4 * kSonyUnit);
    train.Space(kSonyUnit);
    // Here the pulse's width carries the bit, 1200 µs for a 1 and 600 µs for a 0, least
    // significant bit first. A count of 0 sends nothing, which is how the 12 and 15 bit forms
    // leave out the subdevice.
    const auto bits = [&](std::uint32_t value, int count) {
      for (int i = 0; i < count; ++i) {
        train.Pulse(((value >> i) & 1U) != 0 ? 2 * kSonyUnit : kSonyUnit);
        train.Space(kSonyUnit);
      }
    };
    bits(function, 7);
    bits(device, deviceBits);
    bits(subdevice, subdeviceBits);
    const std::uint32_t gap = train.GapForPeriod(kSonyPeriod);
    train.EndFrame(gap);
  }
}

void Jvc(Train& train, std::uint32_t address, std::uint32_t command) {
  train.Pulse(16 * kJvcUnit);
  train.Space(8 * kJvcUnit);
  // The leader was written before the loop, so it belongs to the first frame alone; EndFrame
  // empties the train and the second pass starts directly with the address.
  for (int repeat = 0; repeat < 2; ++repeat) {
    train.Distance(address, 8, true, kJvcUnit, kJvcUnit, 3 * kJvcUnit);
    train.Distance(command, 8, true, kJvcUnit, kJvcUnit, 3 * kJvcUnit);
    train.Pulse(kJvcUnit);
    train.EndFrame(kJvcRepeatSpace);
  }
}

// 13 address bits, their inverse, 8 command bits, their inverse, at NEC's timing.
void Sanyo(Train& train, std::uint32_t address, std::uint32_t command) {
  train.Pulse(16 * kNecUnit);
  train.Space(8 * kNecUnit);
  train.Distance(address, 13, true, kNecUnit, kNecUnit, 3 * kNecUnit);
  train.Distance(~address & 0x1FFF, 13, true, kNecUnit, kNecUnit, 3 * kNecUnit);
  train.Distance(command, 8, true, kNecUnit, kNecUnit, 3 * kNecUnit);
  train.Distance(~command & 0xFF, 8, true, kNecUnit, kNecUnit, 3 * kNecUnit);
  train.Pulse(kNecUnit);
  train.EndFrame(0);
}

// 5 address bits, 8 command bits, the expansion and check bits; then the echo, its command,
// expansion and check bits inverted.
void Sharp(Train& train, std::uint32_t address, std::uint32_t command) {
  for (int echo = 0; echo < 2; ++echo) {
    // The address is the same in both frames. A command of 0x12 goes out as 0x12 and then as 0xED,
    // and the two bits after it change from 1, 0 to 0, 1 in sending order.
    const std::uint32_t sent = echo == 0 ? command : ~command & 0xFF;
    train.Distance(address, 5, true, kSharpPulse, kSharpZeroSpace, kSharpOneSpace);
    train.Distance(sent, 8, true, kSharpPulse, kSharpZeroSpace, kSharpOneSpace);
    train.Distance(echo == 0 ? 0b01 : 0b10, 2, true, kSharpPulse, kSharpZeroSpace, kSharpOneSpace);
    train.Pulse(kSharpPulse);
    train.EndFrame(kSharpEchoSpace);
  }
}

}  // namespace

std::optional<KernelProtocol> KernelProtocolOf(std::string_view protocol, std::string_view variant,
                                               std::uint64_t scancode) {
  const std::string family = Folded(protocol);
  const std::string named = Folded(variant);
  if (family == "rc5sz")
    return KernelProtocol::kRc5Sz;
  // These families have a single form, so the variant field is ignored, as it is for rc5sz above.
  if (family == "jvc" || family == "sanyo" || family == "sharp")
    return ByName(family);
  // The guess goes by magnitude: nec 0x1234 is nec and 0x866B12 is necx. For sony, a value in bits
  // 8 to 15 means sony20, otherwise a device above 0x1F means sony15, so 0x970026 is sony15 and
  // 0x10015 is sony12. A protocol field that itself names a variant, such as "rc-6-mce", falls to
  // the last branch.
  std::optional<KernelProtocol> guess;
  if (family == "nec")
    guess = scancode > 0xFFFFFF ? KernelProtocol::kNec32
            : scancode > 0xFFFF ? KernelProtocol::kNecX
                                : KernelProtocol::kNec;
  else if (family == "rc5")
    guess = scancode > 0xFFFF ? KernelProtocol::kRc5x20 : KernelProtocol::kRc5;
  else if (family == "rc6")
    guess = scancode > 0xFFFFFF
                ? ((scancode & 0xFFFF0000) == 0x800F0000 ? KernelProtocol::kRc6Mce
                                                         : KernelProtocol::kRc6Mode6a32)
            : scancode > 0xFFFFF ? KernelProtocol::kRc6Mode6a24
            : scancode > 0xFFFF  ? KernelProtocol::kRc6Mode6a20
                                 : KernelProtocol::kRc6Mode0;
  else if (family == "sony")
    guess = (scancode & 0xFF00) != 0  ? KernelProtocol::kSony20
            : (scancode >> 16) > 0x1F ? KernelProtocol::kSony15
                                      : KernelProtocol::kSony12;
  else
    return ByName(family);
  if (named.empty())
    return guess;
  // A named variant overrides the guess whatever the scancode's size. An unknown one gives nothing
  // rather than falling back to the guess.
  const std::optional<KernelProtocol> chosen = ByName(named);
  // A variant of another family is no variant of this one.
  if (!chosen || Folded(KernelProtocolName(*chosen)).substr(0, family.size()) != family)
    return std::nullopt;
  return chosen;
}

const char* KernelProtocolName(KernelProtocol protocol) {
  return RowOf(protocol).Name;
}

std::uint64_t KernelScancodeMask(KernelProtocol protocol) {
  return RowOf(protocol).Mask;
}

// Bits outside the variant's mask are dropped without any error, so a caller that wants to refuse
// them has to compare with KernelScancodeMask first.
KernelPress EncodeKernelScancode(KernelProtocol protocol, std::uint64_t scancode) {
  Train train;
  KernelPress out;
  out.CarrierHz = RowOf(protocol).CarrierHz;
  const auto byte = [&](int shift) { return static_cast<std::uint32_t>(scancode >> shift) & 0xFF; };
  switch (protocol) {
    case KernelProtocol::kNec:
      // The inverses carry set bits above the low byte, which Nec masks off. Scancode 0x1234 goes
      // out as 0x12, 0xED, 0x34, 0xCB.
      Nec(train, byte(8), ~byte(8), byte(0), ~byte(0));
      break;
    case KernelProtocol::kNecX:
      Nec(train, byte(16), byte(8), byte(0), ~byte(0));
      break;
    case KernelProtocol::kNec32:
      Nec(train, byte(24), byte(16), byte(8), byte(0));
      break;
    case KernelProtocol::kRc5: {
      const std::uint64_t command = scancode & 0x7F;
      // The field bit is the command's seventh bit inverted. For 0x1E3B that bit is clear, so
      // field is 1 and the word is 0x2000 | 0x1000 | 0x780 | 0x3B = 0x37BB. Bit 11, the toggle,
      // stays 0.
      const std::uint64_t field = (command & 0x40) != 0 ? 0 : 1;
      Rc5(train, 1U << 13 | field << 12 | ((scancode >> 8) & 0x1F) << 6 | (command & 0x3F), 14, 14);
      break;
    }
    case KernelProtocol::kRc5x20: {
      // Here the command sits in bits 8 to 14 and six data bits lie below it. Start, field, toggle
      // and five system bits make the eight head bits sent before the pause.
      const std::uint64_t command = (scancode >> 8) & 0x7F;
      const std::uint64_t field = (command & 0x40) != 0 ? 0 : 1;
      Rc5(train,
          1U << 19 | field << 18 | ((scancode >> 16) & 0x1F) << 12 | (command & 0x3F) << 6 |
              (scancode & 0x3F),
          20, 8);
      break;
    }
    case KernelProtocol::kRc5Sz:
      // Bit 14 is the start bit. The mask leaves bit 12 clear, so it goes out as 0.
      Rc5(train, 1U << 14 | (scancode & 0x2FFF), 15, 15);
      break;
    case KernelProtocol::kRc6Mode0:
    case KernelProtocol::kRc6Mode6a20:
    case KernelProtocol::kRc6Mode6a24:
    case KernelProtocol::kRc6Mode6a32:
    case KernelProtocol::kRc6Mce: {
      // The mask's highest bit gives the number of data bits: 0xFFFFF gives 20. The mask of
      // rc6_mce has a hole at bit 15 but is still 32 wide, so that bit is sent as 0 and the ones
      // below keep their places.
      const int bits = std::bit_width(KernelScancodeMask(protocol));
      Rc6(train, protocol == KernelProtocol::kRc6Mode0 ? 0 : 6,
          scancode & KernelScancodeMask(protocol), bits);
      break;
    }
    case KernelProtocol::kSony12:
      Sony(train, scancode & 0x7F, (scancode >> 16) & 0x1F, 5, 0, 0);
      break;
    case KernelProtocol::kSony15:
      Sony(train, scancode & 0x7F, (scancode >> 16) & 0xFF, 8, 0, 0);
      break;
    case KernelProtocol::kSony20:
      Sony(train, scancode & 0x7F, (scancode >> 16) & 0x1F, 5, byte(8), 8);
      break;
    case KernelProtocol::kJvc:
      Jvc(train, byte(8), byte(0));
      break;
    case KernelProtocol::kSanyo:
      Sanyo(train, (scancode >> 8) & 0x1FFF, byte(0));
      break;
    case KernelProtocol::kSharp:
      Sharp(train, (scancode >> 8) & 0x1F, byte(0));
      break;
  }
  out.Durations = train.Press();
  return out;
}

}  // namespace velmora
