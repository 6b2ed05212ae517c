// The stored form of "AccessPassword": not encryption, only enough to keep the password from
// being read at a glance in the file. The key is part of the file format, so it is a constant.
#include <array>
#include <cstdint>

#include "command_table/base64.h"
#include "command_table/settings_file.h"

namespace velmora {
namespace {

constexpr std::size_t kScrambleModulus = 13;
constexpr std::array<std::uint8_t, kScrambleModulus> kScrambleKey = {
    0x5A, 0xC3, 0x17, 0x8E, 0x3D, 0xF1, 0x62, 0xA9, 0x04, 0xB7, 0x2C, 0xE5, 0x90};

// Byte n (counted from 1) is combined with key byte n mod M; the same step undoes itself.
std::string Xor(std::string_view bytes) {
  std::string result(bytes);
  for (std::size_t i = 0; i < result.size(); ++i) {
    result[i] = static_cast<char>(static_cast<std::uint8_t>(result[i]) ^
                                  kScrambleKey[(i + 1) % kScrambleModulus]);
  }
  return result;
}

}  // namespace

std::string ScramblePassword(std::string_view password) {
  return Base64Encode(Xor(password));
}

std::string UnscramblePassword(std::string_view stored) {
  const auto bytes = Base64Decode(stored);
  return bytes ? Xor(*bytes) : std::string();
}

}  // namespace velmora
