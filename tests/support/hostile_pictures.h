#pragma once

#include <string_view>

namespace velmora::testing {

// A whole, valid PNG file whose header announces 60000 x 60000 pixels of 32 bits (14 GB once
// decoded), with a first scrap of image data: the reader learns its size before decoding.
inline constexpr std::string_view kHugePng(
    "\x89PNG\r\n\x1A\n"
    "\x00\x00\x00\x0D"
    "IHDR\x00\x00\xEA\x60\x00\x00\xEA\x60\x08\x06\x00\x00\x00\x80\xD2\x75\x42"
    "\x00\x00\x00\x0B"
    "IDAT\x78\x9C\x63\x60\x40\x05\x00\x00\x10\x00\x01\x39\xBD\x8F\x65"
    "\x00\x00\x00\x00"
    "IEND\xAE\x42\x60\x82",
    68);

// The first bytes of a PNG file and nothing after them: a picture cut off.
inline constexpr std::string_view kCutOffPng("\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDR", 16);

}  // namespace velmora::testing
