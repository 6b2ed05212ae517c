/*
 * Builds descriptions of remotes in the form lircd uses, from two tables of button names and
 * command numbers. Sony and Aeha each set the timings of their format, then pack a code for every
 * button of a table through BitSequence. Sony picks its table by `recorder`, while Aeha uses the
 * recorder table for each remote, the TV included. JapaneseRemotes fixes the devices, customer
 * codes and lengths.
 */
#include "ir_corpus/japanese_remotes.h"

#include <cstdio>
#include <utility>

#include "remote_files/bit_sequence.h"

namespace velmora::corpus {
namespace {

// Sony packs a command into 7 bits, so values in either table must stay below 0x80.
const std::pair<const char*, int> kTvCommands[] = {
    {"KEY_1", 0x00},        {"KEY_2", 0x01},          {"KEY_3", 0x02},
    {"KEY_4", 0x03},        {"KEY_5", 0x04},          {"KEY_6", 0x05},
    {"KEY_7", 0x06},        {"KEY_8", 0x07},          {"KEY_9", 0x08},
    {"KEY_0", 0x09},        {"KEY_11", 0x0A},         {"KEY_12", 0x0B},
    {"KEY_ENTER", 0x0C},    {"KEY_CHANNELUP", 0x10},  {"KEY_CHANNELDOWN", 0x11},
    {"KEY_VOLUMEUP", 0x12}, {"KEY_VOLUMEDOWN", 0x13}, {"KEY_MUTE", 0x14},
    {"KEY_POWER", 0x15},    {"KEY_DISPLAY", 0x3A},    {"KEY_INPUT", 0x25},
    {"KEY_UP", 0x74},       {"KEY_DOWN", 0x75},       {"KEY_LEFT", 0x34},
    {"KEY_RIGHT", 0x33},    {"KEY_OK", 0x65},         {"KEY_MENU", 0x60},
    {"KEY_BACK", 0x63},     {"KEY_RED", 0x4B},        {"KEY_GREEN", 0x4C},
    {"KEY_YELLOW", 0x4D},   {"KEY_BLUE", 0x4E},       {"KEY_EPG", 0x5B},
    {"KEY_SUBTITLE", 0x17},
};

const std::pair<const char*, int> kRecorderCommands[] = {
    {"KEY_PLAY", 0x1A},   {"KEY_STOP", 0x18},    {"KEY_PAUSE", 0x19},    {"KEY_RECORD", 0x1D},
    {"KEY_REWIND", 0x1B}, {"KEY_FORWARD", 0x1C}, {"KEY_PREVIOUS", 0x57}, {"KEY_NEXT", 0x56},
    {"KEY_POWER", 0x15},  {"KEY_EJECT", 0x16},   {"KEY_MENU", 0x29},     {"KEY_UP", 0x39},
    {"KEY_DOWN", 0x3A},   {"KEY_LEFT", 0x3B},    {"KEY_RIGHT", 0x3C},    {"KEY_OK", 0x3D},
    {"KEY_BACK", 0x43},   {"KEY_EPG", 0x55},     {"KEY_1", 0x00},        {"KEY_2", 0x01},
    {"KEY_3", 0x02},      {"KEY_4", 0x03},       {"KEY_5", 0x04},        {"KEY_6", 0x05},
    {"KEY_7", 0x06},      {"KEY_8", 0x07},       {"KEY_9", 0x08},        {"KEY_0", 0x09},
};

// `bits` must be 12, 15 or 20 to agree with the code built below: 7 + 5, 7 + 8 or 7 + 5 + 8 bits.
// `extended` counts only at 20, and the device must fit 5 bits except at 15, where 0x97 needs all
// 8.
LircRemote Sony(const char* name, int bits, int device, int extended, bool recorder) {
  LircRemote remote;
  remote.File = kSonyFile;
  remote.Name = name;
  remote.Flags = kSpaceEnc | kConstLength;
  remote.Bits = bits;
  remote.Header = {2400, 600};
  remote.One = {1200, 600};
  remote.Zero = {600, 600};
  // With kConstLength the gap runs from frame start to frame start. KEY_1 of the 12-bit TV has a
  // single 1 and takes 3000 + 1800 + 11 * 1200 = 18000 µs, which leaves 27000 µs of quiet.
  remote.Gap = 45000;
  // Two repeats after the first frame make the three frames of a press.
  remote.MinRepeat = 2;
  remote.Frequency = 40000;
  const auto add = [&](const char* button, int command) {
    BitSequence code;
    code.LsbFirst(static_cast<std::uint64_t>(command), 7);
    code.LsbFirst(static_cast<std::uint64_t>(device), bits == 15 ? 8 : 5);
    if (bits == 20)
      code.LsbFirst(static_cast<std::uint64_t>(extended), 8);
    remote.Codes.push_back(LircCode{button, code.Value(), {}, 0});
  };
  if (recorder) {
    for (const auto& [button, command] : kRecorderCommands)
      add(button, command);
  } else {
    for (const auto& [button, command] : kTvCommands)
      add(button, command);
  }
  return remote;
}

// `dataBytes` data bytes after the customer, parity and system codes, the last of them the
// check byte: the exclusive or of the system byte and the data before it.
LircRemote Aeha(const char* name, std::uint32_t unit, std::uint16_t customer, int system,
                int dataBytes, std::uint8_t device) {
  LircRemote remote;
  remote.File = kAehaFile;
  remote.Name = name;
  remote.Flags = kSpaceEnc | kConstLength;
  remote.Header = {8 * unit, 4 * unit};
  remote.One = {unit, 3 * unit};
  remote.Zero = {unit, unit};
  remote.PTrail = unit;
  remote.Repeat = {8 * unit, 8 * unit};
  remote.Gap = 130000;
  remote.Frequency = 38000;
  // The parity is the exclusive or of the customer code's four hex digits; the mask drops what the
  // shifts leave above the lowest. For 0x5AAA it is 0xF, and system 1 makes the system byte 0x1F.
  const int parity = (customer ^ (customer >> 4) ^ (customer >> 8) ^ (customer >> 12)) & 0xF;
  const int systemByte = parity | (system << 4);
  // These 24 bits are the same for every button, so they go into PreData once. With 3 data bytes a
  // frame has 24 + 24 = 48 bits, with 6 it has 72.
  BitSequence pre;
  pre.LsbFirst(customer & 0xFF, 8);
  pre.LsbFirst(customer >> 8, 8);
  pre.LsbFirst(static_cast<std::uint64_t>(systemByte), 8);
  remote.PreDataBits = pre.Count();
  remote.PreData = pre.Value();
  remote.Bits = dataBytes * 8;
  int index = 0;
  for (const auto& [button, command] : kRecorderCommands) {
    BitSequence code;
    int check = systemByte;
    std::vector<int> data = {device, command};
    // Fills the bytes between the command and the check byte: none for 3 data bytes, three for 6.
    // `dataBytes` must be at least 3, or the code would outgrow Bits. KEY_PLAY (0x1A, index 0)
    // gets 182 + 66 = 0xF8 as its first filler.
    for (int extra = 2; extra < dataBytes - 1; ++extra)
      data.push_back((command * 7 + extra * 0x21 + index) & 0xFF);
    for (int byte : data) {
      code.LsbFirst(static_cast<std::uint64_t>(byte), 8);
      // The check starts from the system byte, so for AEHA_Recorder_48bit KEY_PLAY gives 0x00 ^
      // 0x90 ^ 0x1A = 0x8A.
      check ^= byte;
    }
    code.LsbFirst(static_cast<std::uint64_t>(check), 8);
    remote.Codes.push_back(LircCode{button, code.Value(), {}, 0});
    ++index;
  }
  return remote;
}

}  // namespace

std::vector<LircRemote> JapaneseRemotes() {
  return {
      Sony("Sony_TV_12bit", 12, 0x01, 0, false),
      Sony("Sony_Recorder_15bit", 15, 0x97, 0, true),
      Sony("Sony_BD_20bit", 20, 0x1A, 0xE2, true),
      Aeha("AEHA_Recorder_48bit", 425, 0x2002, 0x0, 3, 0x90),
      Aeha("AEHA_TV_48bit", 400, 0x5AAA, 0x1, 3, 0x01),
      Aeha("AEHA_Player_72bit", 450, 0x4C25, 0x3, 6, 0x28),
  };
}

}  // namespace velmora::corpus
