/*
 * Converts bytes to Base64 text and back by way of 24-bit groups, each holding three bytes or four
 * digits of six bits. The decoding table is computed at compile time from the encoder's alphabet,
 * so the two directions cannot drift apart. Decoding gives up at the first flaw and returns
 * nothing, never a partial result.
 */
#include "command_table/base64.h"

#include <array>
#include <cstdint>

namespace velmora {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> MakeDecodeTable() {
  std::array<std::int8_t, 256> table{};
  // -1 marks every byte that is no digit. "=" stays among them, so padding anywhere but at the end
  // is refused as a bad character.
  table.fill(-1);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  }
  return table;
}

constexpr std::array<std::int8_t, 256> kDecodeTable = MakeDecodeTable();

int SextetOf(char c) {
  // The cast keeps bytes from 0x80 up from becoming negative indexes.
  return kDecodeTable[static_cast<unsigned char>(c)];
}

}  // namespace

std::string Base64Encode(std::string_view bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Going through unsigned char prevents sign extension from setting bits above the byte's own.
    // "Man" gives 0x4D616E, whose digits 19, 22, 5 and 46 spell "TWFu".
    const std::uint32_t group =
        static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
        static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
        static_cast<unsigned char>(bytes[i + 2]);
    text += kAlphabet[group >> 18];
    text += kAlphabet[(group >> 12) & 63];
    text += kAlphabet[(group >> 6) & 63];
    text += kAlphabet[group & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    // One or two bytes are left, and the unused low bits stay zero: "M" gives 0x4D0000, digits 19
    // and 16, hence "TQ==".
    std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
    if (rest == 2)
      group |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    text += kAlphabet[group >> 18];
    text += kAlphabet[(group >> 12) & 63];
    text += rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
    text += '=';
  }
  return text;
}

std::optional<std::string> Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0)
    return std::nullopt;
  std::size_t padding = 0;
  // A text that is not empty has at least four characters here, so looking at the second last is
  // within bounds.
  if (!text.empty() && text.back() == '=')
    padding = text[text.size() - 2] == '=' ? 2 : 1;
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    const std::size_t digits = last ? 4 - padding : 4;
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      // A padding place counts as zero, so the group is always shifted to its full 24 bits and the
      // byte positions below hold.
      int sextet = 0;
      if (k < digits) {
        sextet = SextetOf(text[i + k]);
        if (sextet < 0)
          return std::nullopt;
      }
      group = group << 6 | static_cast<std::uint32_t>(sextet);
    }
    bytes += static_cast<char>(group >> 16);
    if (digits >= 3)
      bytes += static_cast<char>((group >> 8) & 0xFF);
    if (digits == 4)
      bytes += static_cast<char>(group & 0xFF);
    // The bits under the padding must be zero, or two texts would give the same bytes.
    if ((digits == 2 && (group & 0xFFFF) != 0) || (digits == 3 && (group & 0xFF) != 0)) {
      // "TQ==" gives 0x4D0000 and passes, while "TR==" gives 0x4D1000, the same first byte with a
      // bit left over, and ends here.
      return std::nullopt;
    }
  }
  return bytes;
}

}  // namespace velmora
