/*
 * Builds the remote-control signals that the simulator can play and offers small tools for blocks
 * of samples. NecSignal turns an address and a command into a series of marks and spaces, which
 * SampleWriter lays down as bits; MakeSignals does this for each entry of a fixed button table,
 * and NamedSignals keeps the result for FindNamedSignal to search. The other functions damage a
 * block at random, read one from hexadecimal text and print bytes as such text.
 */
#include "named_signals.h"

#include <algorithm>
#include <cctype>
#include <numeric>

namespace velmora::irsim {
namespace {

// The device samples the receiver's output every 100 us, one bit per sample, most significant
// bit first, a 1 while the carrier is present. The buttons below use the common NEC format:
// a 9 ms mark and a 4.5 ms space, then 32 bits (address, its inverse, command, its
// inverse; least significant bit first) of a 560 us mark and a 560 us (0) or 1690 us (1)
// space, and a closing mark.
constexpr int kSampleMicroseconds = 100;

class SampleWriter {
 public:
  explicit SampleWriter(RemoteDataBlock& data) : data_(data) {}
  void Level(bool on, int microseconds) {
    // Rounds to the nearest sample: 560 us gives 6 and 1690 us gives 17. Samples past the end of
    // the block are dropped.
    const int samples = (microseconds + kSampleMicroseconds / 2) / kSampleMicroseconds;
    for (int i = 0; i < samples && position_ < static_cast<int>(kBitpatternLength);
         ++i, ++position_) {
      // Spaces write nothing, so the block has to start out zeroed. Position 2 is bit 0x20 of byte
      // 0.
      if (on)
        data_[static_cast<std::size_t>(position_ / 8)] |=
            static_cast<std::uint8_t>(0x80U >> (position_ % 8));
    }
  }

 private:
  RemoteDataBlock& data_;
  int position_ = 0;
};

// Each byte travels with its inverse, so the 32 bits hold 16 ones and 16 zeros and each signal
// takes 703 samples: 2 + 90 + 45 + 16 * 23 + 16 * 12 + 6.
RemoteDataBlock NecSignal(std::uint8_t address, std::uint8_t command) {
  RemoteDataBlock data{};
  SampleWriter writer(data);
  writer.Level(false, 200);  // the sampling starts a little before the first edge
  writer.Level(true, 9000);
  writer.Level(false, 4500);
  // The operator ~ works on int, so the result is cut back to a byte: 0x7A gives 0x85.
  const std::uint8_t bytes[] = {address, static_cast<std::uint8_t>(~address), command,
                                static_cast<std::uint8_t>(~command)};
  for (std::uint8_t byte : bytes) {
    for (int bit = 0; bit < 8; ++bit) {
      writer.Level(true, 560);
      writer.Level(false, ((byte >> bit) & 1) != 0 ? 1690 : 560);
    }
  }
  writer.Level(true, 560);
  return data;
}

std::vector<NamedSignal> MakeSignals() {
  constexpr std::uint8_t kAddress = 0x7A;
  struct Button {
    const char* name;
    const char* description;
    std::uint8_t command;
  };
  const Button buttons[] = {
      {"power", "power on/off", 0x02}, {"ch1", "channel 1", 0x11},
      {"ch2", "channel 2", 0x12},      {"ch3", "channel 3", 0x13},
      {"ch+", "next channel", 0x1B},   {"ch-", "previous channel", 0x1F},
      {"vol+", "volume up", 0x1A},     {"vol-", "volume down", 0x1E},
      {"mute", "mute", 0x0B},          {"ch4", "channel 4", 0x14},
      {"ch5", "channel 5", 0x15},      {"ch6", "channel 6", 0x16},
      {"ch7", "channel 7", 0x17},      {"ch8", "channel 8", 0x18},
      {"ch9", "channel 9", 0x19},      {"ch0", "channel 10", 0x10},
      {"rec", "record", 0x05},         {"stop", "stop", 0x06},
      {"audio", "audio mode", 0x0C},   {"screen", "screen mode", 0x0D},
      {"full", "full screen", 0x0E},   {"input", "tuner", 0x0F},
  };
  std::vector<NamedSignal> signals;
  for (const Button& button : buttons) {
    signals.push_back({button.name, button.description, NecSignal(kAddress, button.command)});
  }
  return signals;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

}  // namespace

const std::vector<NamedSignal>& NamedSignals() {
  // Built on the first call and kept until the program ends, so pointers from FindNamedSignal stay
  // valid.
  static const std::vector<NamedSignal> signals = MakeSignals();
  return signals;
}

const NamedSignal* FindNamedSignal(std::string_view name) {
  for (const NamedSignal& signal : NamedSignals()) {
    if (signal.name == name)
      return &signal;
  }
  return nullptr;
}

void FlipRandomBits(RemoteDataBlock& data, int flips, std::mt19937& random) {
  std::vector<int> positions(kBitpatternLength);
  std::iota(positions.begin(), positions.end(), 0);
  // Taking the front of a shuffled list keeps the positions distinct; a repeated one would flip
  // its bit back.
  std::shuffle(positions.begin(), positions.end(), random);
  const int count = std::clamp(flips, 0, static_cast<int>(kBitpatternLength));
  for (int i = 0; i < count; ++i) {
    const int position = positions[static_cast<std::size_t>(i)];
    data[static_cast<std::size_t>(position / 8)] ^=
        static_cast<std::uint8_t>(0x80U >> (position % 8));
  }
}

std::optional<RemoteDataBlock> ParseHexBlock(std::string_view text) {
  std::string digits;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c)))
      continue;
    if (HexDigit(c) < 0)
      return std::nullopt;
    digits.push_back(c);
  }
  // "7a 85" sets the first two bytes, while "7a8" is refused for its odd count and an empty text
  // for having no digits.
  if (digits.empty() || digits.size() % 2 != 0 || digits.size() > kRemoteDataSize * 2) {
    return std::nullopt;
  }
  RemoteDataBlock data{};
  for (std::size_t i = 0; i < digits.size() / 2; ++i) {
    // The digits were checked above, so HexDigit cannot give -1 here.
    data[i] = static_cast<std::uint8_t>(HexDigit(digits[2 * i]) * 16 + HexDigit(digits[2 * i + 1]));
  }
  return data;
}

std::string HexText(const std::uint8_t* data, std::size_t count) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    text.push_back(kDigits[data[i] >> 4]);
    text.push_back(kDigits[data[i] & 0x0F]);
  }
  return text;
}

}  // namespace velmora::irsim
