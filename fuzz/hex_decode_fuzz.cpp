// The hexadecimal decoder: it decodes exactly the leading run of hexadecimal pairs, and the
// encoder's text decodes back to its bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "command_table/hex_codec.h"

namespace {

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "hex fuzz: %s\n", what);
    std::abort();
  }
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

char Upper(char c) {
  return c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto bytes = velmora::HexDecode(text);

  const std::size_t used = bytes.size() * 2;
  Require(used <= text.size(), "decoded more than the text holds");
  const std::string encoded = velmora::HexEncode(bytes);
  for (std::size_t i = 0; i < used; ++i) {
    Require(Upper(text[i]) == encoded[i], "decoded bytes differ from the digits");
  }
  // Decoding stopped at the end or at a pair that is not two hexadecimal digits.
  if (used + 1 < text.size()) {
    Require(!IsHexDigit(text[used]) || !IsHexDigit(text[used + 1]), "stopped at a valid pair");
  }

  // A short buffer takes the first bytes only and leaves the rest untouched.
  std::uint8_t buffer[8];
  for (auto& b : buffer)
    b = 0xA5;
  const std::size_t count = velmora::HexDecodeInto(text, std::span<std::uint8_t>(buffer, 5));
  Require(count == std::min<std::size_t>(5, bytes.size()), "wrong count into a short buffer");
  for (std::size_t i = 0; i < count; ++i)
    Require(buffer[i] == bytes[i], "wrong short bytes");
  for (std::size_t i = count; i < 8; ++i)
    Require(buffer[i] == 0xA5, "wrote past the count");

  const std::span<const std::uint8_t> raw(data, size);
  Require(velmora::HexDecode(velmora::HexEncode(raw)) ==
              std::vector<std::uint8_t>(raw.begin(), raw.end()),
          "encoded bytes do not decode back");
  return 0;
}
