#include "command_table/hex_codec.h"

namespace velmora {
namespace {

// The value of a hexadecimal digit, or -1.
int DigitValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string HexEncode(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text(bytes.size() * 2, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    text[2 * i] = kDigits[bytes[i] >> 4];
    text[2 * i + 1] = kDigits[bytes[i] & 0x0F];
  }
  return text;
}

std::size_t HexDecodeInto(std::string_view text, std::span<std::uint8_t> out) {
  std::size_t count = 0;
  while (count < out.size() && 2 * count + 1 < text.size()) {
    const int high = DigitValue(text[2 * count]);
    const int low = DigitValue(text[2 * count + 1]);
    if (high < 0 || low < 0)
      break;
    out[count++] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return count;
}

std::vector<std::uint8_t> HexDecode(std::string_view text) {
  std::vector<std::uint8_t> bytes(text.size() / 2);
  bytes.resize(HexDecodeInto(text, bytes));
  return bytes;
}

}  // namespace velmora
