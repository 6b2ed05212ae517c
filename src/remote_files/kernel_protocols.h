#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The protocols of the kernel's IR decoders, by the variant names its keymaps and ir-ctl use.
enum class KernelProtocol {
  kNec,
  kNecX,
  kNec32,
  kRc5,
  kRc5x20,
  kRc5Sz,
  kRc6Mode0,
  kRc6Mode6a20,
  kRc6Mode6a24,
  kRc6Mode6a32,
  kRc6Mce,
  kSony12,
  kSony15,
  kSony20,
  kJvc,
  kSanyo,
  kSharp,
};

// The variant a keymap means by its protocol and variant fields: the variant when it names
// one, else what the scancode's size tells (nec: 16, 24 or 32 bits; sony: 12, 15 or 20).
// Spellings with and without "-" and "_" ("rc-5-sz", "rc5_sz") are one. Empty for any other
// protocol (and for a variant that is not of the protocol).
std::optional<KernelProtocol> KernelProtocolOf(std::string_view protocol, std::string_view variant,
                                               std::uint64_t scancode);

// "nec", "necx", "rc5x_20", ... as the kernel names the variant.
const char* KernelProtocolName(KernelProtocol protocol);

// The scancode's part the variant sends: scancodes wider than it are not of it.
std::uint64_t KernelScancodeMask(KernelProtocol protocol);

struct KernelPress {
  // One short press as a remote of the protocol sends it, pulse first and last (µs): NEC's
  // frame and repeat code, Sony's three frames, Sharp's frame and its echo, JVC's frame and one
  // repeat without its leader, one frame of Sanyo, RC-5 and RC-6.
  std::vector<std::uint32_t> Durations;
  std::uint32_t CarrierHz = 38000;
};

// The press of `scancode` in the kernel's conventions of the variant (nec: address << 8 |
// command; necx: the address's two bytes then the command; nec32: a 16-bit address << 16 | a
// 16-bit command, each sent low byte first; rc5: system << 8 | command, the
// command's seventh bit in the field bit; rc6: the data bits; sony: device << 16 | subdevice
// << 8 | function; jvc, sanyo, sharp: address << 8 | command), at the timing its decoder reads.
KernelPress EncodeKernelScancode(KernelProtocol protocol, std::uint64_t scancode);

}  // namespace velmora
