/*
 * Converts bytes to hexadecimal text and back, two characters to a byte. Encoding fills a string
 * sized in advance; decoding looks each character up in a table and ends at the first pair that
 * does not fit.
 */
#include "command_table/hex_codec.h"

#include <array>

namespace velmora {
namespace {

// The value of each byte as a hexadecimal digit, or -1; a table keeps the decoding of long
// runs free of branches that depend on the data.
constexpr std::array<std::int8_t, 256> MakeDigitTable() {
  std::array<std::int8_t, 256> table{};
  table.fill(-1);
  for (int c = 0; c < 10; ++c)
    table['0' + c] = static_cast<std::int8_t>(c);
  for (int c = 0; c < 6; ++c) {
    table['A' + c] = static_cast<std::int8_t>(10 + c);
    table['a' + c] = static_cast<std::int8_t>(10 + c);
  }
  return table;
}

constexpr std::array<std::int8_t, 256> kDigitTable = MakeDigitTable();

int DigitValue(char c) {
  // Where char is signed, a byte above 0x7F would be a negative index without the cast.
  return kDigitTable[static_cast<unsigned char>(c)];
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
  // The second test asks for a whole pair: "ABC" gives the byte 0xAB and leaves the C unread.
  while (count < out.size() && 2 * count + 1 < text.size()) {
    const int high = DigitValue(text[2 * count]);
    const int low = DigitValue(text[2 * count + 1]);
    // -1 has all its bits set, so the OR is negative as soon as either digit is invalid.
    if ((high | low) < 0)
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
