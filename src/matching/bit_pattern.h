#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velmora {

// A conversion error; its message is code page 932 text.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The lowest `digits` bits of `value`'s two's-complement form, most significant first.
// `digits` must lie in 2..32; otherwise EConvertError is raised.
std::string IntToBin(std::int32_t value, int digits);

// The bits of `size` bytes as "0"/"1" characters, each byte most significant bit first.
std::string Bitpattern(const std::uint8_t* data, std::size_t size);

// A 16-bit number made from a text's bytes (taken as signed 8-bit values), h = h * 37 + b.
int TextHash(std::string_view text);

}  // namespace velmora
