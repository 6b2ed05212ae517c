#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Bytes as hexadecimal pairs: upper case, high digit first, no separators.
std::string HexEncode(std::span<const std::uint8_t> bytes);

// Decodes pairs of hexadecimal digits of either case into `out` and returns how many bytes it
// wrote. Decoding stops at the first pair that is not two hexadecimal digits (a lone last
// digit included) or when `out` is full; the bytes after it stay as they were.
std::size_t HexDecodeInto(std::string_view text, std::span<std::uint8_t> out);

// Every byte that HexDecodeInto would decode from `text`.
std::vector<std::uint8_t> HexDecode(std::string_view text);

}  // namespace velmora
