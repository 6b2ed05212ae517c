// The IR signals file: a parsed entry (protocol, address, command) for the frames its protocols
// name, a raw entry of the durations for any other.
#include <cstdio>

#include "infrared/timing_grid.h"
#include "remote_files/export_signal.h"

namespace velmora {
namespace {

// Panasonic's remotes (Kaseikyo) keep a unit of 432 µs.
constexpr std::uint32_t kKaseikyoUnit = 432;

struct ParsedEntry {
  std::string Protocol;
  std::uint32_t Address = 0;
  std::uint32_t Command = 0;
};

// Kaseikyo's 48 bits: a 16-bit vendor, its parity nibble, genre 1 and 2, 10 bits of data and a
// 2-bit id, then the exclusive or of the three bytes before. The entry's address holds genre 2,
// genre 1, the vendor and the id from the lowest nibble up; its command the data.
std::optional<ParsedEntry> Kaseikyo(const DecodedFrame& frame) {
  if (frame.Bits.size() != 48 || frame.Timing.empty() ||
      LengthCode(frame.Timing[0]) != LengthCode(kKaseikyoUnit))
    return std::nullopt;
  std::uint32_t bytes[6];
  for (std::size_t i = 0; i < 6; ++i)
    bytes[i] = LsbFirst(frame.Bits, 8 * i, 8);
  const std::uint32_t vendor = bytes[0] | bytes[1] << 8;
  std::uint32_t parity = (vendor ^ (vendor >> 8)) & 0xFF;
  parity = (parity ^ (parity >> 4)) & 0xF;
  if ((bytes[2] & 0xF) != parity || bytes[5] != (bytes[2] ^ bytes[3] ^ bytes[4]))
    return std::nullopt;
  const std::uint32_t genre1 = bytes[2] >> 4;
  const std::uint32_t genre2 = bytes[3] & 0xF;
  const std::uint32_t data = (bytes[3] >> 4) | (bytes[4] & 0x3F) << 4;
  const std::uint32_t id = bytes[4] >> 6;
  return ParsedEntry{"Kaseikyo", genre2 | genre1 << 4 | vendor << 8 | id << 24, data};
}

// The entry the format's own decoders would write for the frame, or none.
std::optional<ParsedEntry> ParsedOf(const DecodedFrame& frame) {
  const std::vector<std::uint8_t>& bits = frame.Bits;
  switch (frame.Protocol) {
    case IrProtocol::kNec: {
      const std::uint32_t address = LsbFirst(bits, 0, 8);
      const std::uint32_t command = LsbFirst(bits, 16, 8);
      if (LsbFirst(bits, 8, 8) == (~address & 0xFF) && LsbFirst(bits, 24, 8) == (~command & 0xFF))
        return ParsedEntry{"NEC", address, command};
      return ParsedEntry{"NECext", LsbFirst(bits, 0, 16), LsbFirst(bits, 16, 16)};
    }
    case IrProtocol::kSony: {
      const std::uint32_t command = LsbFirst(bits, 0, 7);
      if (bits.size() == 12)
        return ParsedEntry{"SIRC", LsbFirst(bits, 7, 5), command};
      if (bits.size() == 15)
        return ParsedEntry{"SIRC15", LsbFirst(bits, 7, 8), command};
      return ParsedEntry{"SIRC20", LsbFirst(bits, 7, 5) | LsbFirst(bits, 12, 8) << 5, command};
    }
    case IrProtocol::kRc5: {
      // 14 bits; RC5X is RC-5 whose second start bit, inverted, is the command's seventh bit.
      if (bits.size() != 14)
        return std::nullopt;
      const std::uint32_t command = MsbFirst(bits, 8, 6) | (bits[1] != 0 ? 0 : 0x40);
      return ParsedEntry{command >= 0x40 ? "RC5X" : "RC5", MsbFirst(bits, 3, 5), command};
    }
    case IrProtocol::kRc6:
      // Mode 0 alone: 8 address and 8 command bits.
      if (bits.size() != 21 || MsbFirst(bits, 1, 3) != 0)
        return std::nullopt;
      return ParsedEntry{"RC6", MsbFirst(bits, 5, 8), MsbFirst(bits, 13, 8)};
    case IrProtocol::kAeha:
      return Kaseikyo(frame);
    default:
      return std::nullopt;
  }
}

// Four bytes, least significant first: "04 00 00 00".
std::string Bytes(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02X %02X %02X %02X", value & 0xFF, (value >> 8) & 0xFF,
                (value >> 16) & 0xFF, value >> 24);
  return text;
}

}  // namespace

std::string WriteIrSignalsText(std::string_view remoteName,
                               const std::vector<ExportSignal>& signals) {
  std::string out = "Filetype: IR signals file\nVersion: 1\n#\n# " + std::string(remoteName) +
                    ": buttons learned by Velmora Remote\n";
  for (const ExportSignal& signal : signals) {
    out += "#\nname: " + signal.Name + "\n";
    const std::optional<ParsedEntry> parsed =
        signal.Decoded ? ParsedOf(*signal.Decoded) : std::nullopt;
    if (parsed) {
      out += "type: parsed\nprotocol: " + parsed->Protocol +
             "\naddress: " + Bytes(parsed->Address) + "\ncommand: " + Bytes(parsed->Command) + "\n";
      continue;
    }
    out += "type: raw\nfrequency: " + std::to_string(signal.CarrierHz) +
           "\nduty_cycle: 0.330000\ndata:";
    for (std::uint32_t d : signal.Durations)
      out += " " + std::to_string(d);
    out += "\n";
  }
  return out;
}

}  // namespace velmora
