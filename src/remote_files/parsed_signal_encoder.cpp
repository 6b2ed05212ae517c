#include "remote_files/parsed_signal_encoder.h"

#include "remote_files/bit_sequence.h"

namespace velmora {
namespace {

// Pulse distance codes: a mark of one length, the bit in the space after it; a leader, the
// bits, a closing mark; lircd's CONST_LENGTH keeps the frame period.
LircRemote PulseDistance(LircPair header, std::uint32_t mark, std::uint32_t zeroSpace,
                         std::uint32_t oneSpace, int bits, std::uint32_t period,
                         std::uint32_t carrier) {
  LircRemote remote;
  remote.Flags = kSpaceEnc | kConstLength;
  remote.Header = header;
  remote.One = {mark, oneSpace};
  remote.Zero = {mark, zeroSpace};
  remote.PTrail = mark;
  remote.Bits = bits;
  remote.Gap = period;
  remote.Frequency = carrier;
  return remote;
}

// NEC's timing: 9 ms leader, 4.5 ms space, 560 µs marks, 560 or 1690 µs spaces, a frame every
// 108 ms, the repeat code (9 ms, 2.25 ms, a mark) while held.
LircRemote NecTiming(int bits) {
  LircRemote remote = PulseDistance({9000, 4500}, 560, 560, 1690, bits, 108000, 38000);
  remote.Repeat = {9000, 2250};
  return remote;
}

std::uint32_t Inverted(std::uint32_t value, int bits) {
  return ~value & ((1U << bits) - 1);
}

// The address and its inverse, the command and its inverse, least significant first.
std::uint64_t NecCode(std::uint32_t address, int addressBits, std::uint32_t command) {
  BitSequence code;
  code.LsbFirst(address, addressBits);
  code.LsbFirst(Inverted(address, addressBits), addressBits);
  code.LsbFirst(command, 8);
  code.LsbFirst(Inverted(command, 8), 8);
  return code.Value();
}

// A 16-bit address and a 16-bit command, as they are: the command's second byte is most often
// its inverse, but not always.
ProtocolCode NecExtended(std::uint32_t address, std::uint32_t command) {
  BitSequence code;
  code.LsbFirst(address, 16);
  code.LsbFirst(command, 16);
  return {NecTiming(32), code.Value()};
}

// NEC's bits behind a 4.5 ms leader, the address twice; a held button repeats the whole frame.
ProtocolCode Samsung32(std::uint32_t address, std::uint32_t command) {
  BitSequence code;
  code.LsbFirst(address, 8);
  code.LsbFirst(address, 8);
  code.LsbFirst(command, 8);
  code.LsbFirst(Inverted(command, 8), 8);
  return {PulseDistance({4500, 4500}, 560, 560, 1690, 32, 108000, 38000), code.Value()};
}

// Biphase at 889 µs a half bit, a 1 rising in its middle, most significant first: the start
// bit (lircd's lead), the field bit (the inverse of the command's seventh bit: RC-5X), the
// toggle, 5 address bits, 6 command bits; a frame every 113.8 ms.
ProtocolCode Rc5(std::uint32_t address, std::uint32_t command) {
  LircRemote remote;
  remote.Flags = kRc5 | kConstLength;
  remote.One = {889, 889};
  remote.Zero = {889, 889};
  remote.PLead = 889;
  remote.Bits = 13;
  remote.ToggleBitMask = 1U << 11;
  remote.Gap = 113778;
  remote.Frequency = 36000;
  BitSequence code;
  code.MsbFirst((command & 0x40) != 0 ? 0 : 1, 1);
  code.MsbFirst(0, 1);
  code.MsbFirst(address, 5);
  code.MsbFirst(command, 6);
  return {remote, code.Value()};
}

// Mode 0: a 2666 µs leader and 889 µs space, then biphase at 444 µs a half bit, a 1 falling in
// its middle, most significant first: the start bit, three mode bits, the toggle at twice the
// length, 8 address bits, 8 command bits; a frame every 106.7 ms. lircd's biphase 1 rises, so
// the code holds every bit inverted.
ProtocolCode Rc6(std::uint32_t address, std::uint32_t command) {
  LircRemote remote;
  remote.Flags = kRc6 | kConstLength;
  remote.Header = {2666, 889};
  remote.One = {444, 444};
  remote.Zero = {444, 444};
  remote.Bits = 21;
  remote.Rc6Mask = 1U << 16;
  remote.ToggleBitMask = 1U << 16;
  remote.Gap = 106667;
  remote.Frequency = 36000;
  BitSequence code;
  code.MsbFirst(1, 1);
  code.MsbFirst(0, 3);
  code.MsbFirst(0, 1);
  code.MsbFirst(address, 8);
  code.MsbFirst(command, 8);
  return {remote, ~code.Value() & ((1U << 21) - 1)};
}

// 2.4 ms leader, 600 µs spaces, a 1 as a 1200 µs mark and a 0 as 600, least significant first:
// 7 command bits, the device (5 or 8 bits), at 20 bits 8 extended bits; every press three
// frames 45 ms from start to start.
ProtocolCode Sirc(int bits, std::uint32_t address, std::uint32_t command) {
  LircRemote remote;
  remote.Flags = kSpaceEnc | kConstLength;
  remote.Header = {2400, 600};
  remote.One = {1200, 600};
  remote.Zero = {600, 600};
  remote.Bits = bits;
  remote.Gap = 45000;
  remote.MinRepeat = 2;
  remote.Frequency = 40000;
  BitSequence code;
  code.LsbFirst(command, 7);
  if (bits == 15) {
    code.LsbFirst(address, 8);
  } else {
    code.LsbFirst(address, 5);
    if (bits == 20)
      code.LsbFirst(address >> 5, 8);
  }
  return {remote, code.Value()};
}

// Panasonic's 48-bit format at a 432 µs unit: leader 8 and 4 units, a unit mark, 1 or 3 units
// of space, bytes least significant first: the vendor (16 bits), its parity nibble and genre 1,
// genre 2 and the low nibble of the 10-bit data, the rest of the data and a 2-bit id, the
// exclusive or of the three bytes before. The entries' address holds genre 2, genre 1, the
// vendor and the id from the lowest nibble up; their command the data.
ProtocolCode Kaseikyo(std::uint32_t address, std::uint32_t command) {
  const std::uint32_t vendor = (address >> 8) & 0xFFFF;
  const std::uint32_t genre1 = (address >> 4) & 0xF;
  const std::uint32_t genre2 = address & 0xF;
  const std::uint32_t id = (address >> 24) & 0x3;
  const std::uint32_t data = command & 0x3FF;
  std::uint32_t vendorParity = (vendor ^ (vendor >> 8)) & 0xFF;
  vendorParity = (vendorParity ^ (vendorParity >> 4)) & 0xF;
  const std::uint32_t bytes[5] = {vendor & 0xFF, vendor >> 8, vendorParity | genre1 << 4,
                                  genre2 | (data & 0xF) << 4, (data >> 4) | id << 6};
  BitSequence code;
  for (const std::uint32_t byte : bytes)
    code.LsbFirst(byte, 8);
  code.LsbFirst(bytes[2] ^ bytes[3] ^ bytes[4], 8);
  return {PulseDistance({3456, 1728}, 432, 432, 1296, 48, 130000, 37000), code.Value()};
}

// 4 ms leader and space, 500 µs marks, 1 or 2 ms spaces, most significant first: 4 address
// bits, 8 command bits, then both inverted; 56 kHz.
ProtocolCode Rca(std::uint32_t address, std::uint32_t command) {
  BitSequence code;
  code.MsbFirst(address, 4);
  code.MsbFirst(command, 8);
  code.MsbFirst(Inverted(address, 4), 4);
  code.MsbFirst(Inverted(command, 8), 8);
  LircRemote remote = PulseDistance({4000, 4000}, 500, 1000, 2000, 24, 0, 56000);
  remote.Flags = kSpaceEnc;
  remote.Gap = 8000;
  return {remote, code.Value()};
}

// NEC's make-up at Pioneer's timing (8.5 ms leader, 500 µs marks, 500 or 1500 µs spaces, 40
// kHz), every frame sent twice.
ProtocolCode Pioneer(std::uint32_t address, std::uint32_t command) {
  LircRemote remote = PulseDistance({8500, 4250}, 500, 500, 1500, 32, 106000, 40000);
  remote.MinRepeat = 1;
  return {remote, NecCode(address, 8, command)};
}

}  // namespace

std::optional<ProtocolCode> EncodeProtocolCode(std::string_view protocol, std::uint32_t address,
                                               std::uint32_t command) {
  if (protocol == "NEC")
    return ProtocolCode{NecTiming(32), NecCode(address, 8, command)};
  if (protocol == "NECext")
    return NecExtended(address, command);
  if (protocol == "NEC42")
    return ProtocolCode{NecTiming(42), NecCode(address, 13, command)};
  if (protocol == "Samsung32")
    return Samsung32(address, command);
  if (protocol == "RC5" || protocol == "RC5X")
    return Rc5(address, command);
  if (protocol == "RC6")
    return Rc6(address, command);
  if (protocol == "SIRC")
    return Sirc(12, address, command);
  if (protocol == "SIRC15")
    return Sirc(15, address, command);
  if (protocol == "SIRC20")
    return Sirc(20, address, command);
  if (protocol == "Kaseikyo")
    return Kaseikyo(address, command);
  if (protocol == "RCA")
    return Rca(address, command);
  if (protocol == "Pioneer")
    return Pioneer(address, command);
  return std::nullopt;
}

}  // namespace velmora
