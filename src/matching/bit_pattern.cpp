/*
 * Writes integers and bytes as binary text, highest bit first, and reduces text to a 16-bit hash.
 */
#include "matching/bit_pattern.h"

#include "common/core_texts.h"

namespace velmora {

std::string IntToBin(std::int32_t value, int digits) {
  if (digits < 2 || digits > 32)
    throw EConvertError(std::string(kTextSecondParameterOutOfRange));
  // Higher bits are dropped without an error: 5 in two digits gives "01".
  const auto bits = static_cast<std::uint32_t>(value);
  std::string text(static_cast<std::size_t>(digits), '0');
  for (int i = 0; i < digits; ++i) {
    if ((bits >> (digits - 1 - i)) & 1U)
      text[static_cast<std::size_t>(i)] = '1';
  }
  return text;
}

std::string Bitpattern(const std::uint8_t* data, std::size_t size) {
  // Branch-free: a received signal's bits are close to random, so a branch per bit mispredicts.
  std::string text(size * 8, '0');
  for (std::size_t n = 0; n < size; ++n) {
    for (int bit = 0; bit < 8; ++bit) {
      text[n * 8 + static_cast<std::size_t>(bit)] =
          static_cast<char>('0' + ((data[n] >> (7 - bit)) & 1U));
    }
  }
  return text;
}

int TextHash(std::string_view text) {
  std::uint32_t h = 0;
  for (const char c : text) {
    // The signed char cast gives bytes from 0x80 up the same negative value whether plain char is
    // signed or not; unsigned arithmetic lets the sum wrap without undefined behaviour.
    h = h * 37U +
        static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
  }
  return static_cast<int>(h & 0xFFFFU);
}

}  // namespace velmora
