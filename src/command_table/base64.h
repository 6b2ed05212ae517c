#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// MIME Base64 (RFC 2045 alphabet) with "=" padding and no line breaks: n bytes become
// 4 * ceil(n / 3) characters.
std::string Base64Encode(std::string_view bytes);

// The bytes of a Base64 text as Base64Encode writes it, or nothing when the text is not
// such a text: a length that is not a multiple of 4, a character outside the alphabet
// (blanks and line breaks included), padding other than one or two "=" at the end, or
// padding that hides set bits. Only canonical texts decode, so every decoded text is
// exactly Base64Encode of its bytes. The empty text is the empty byte string.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace velmora
