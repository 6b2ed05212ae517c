#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora::testing {

// Names of the cases of parameterised tests, for the name generator of
// INSTANTIATE_TEST_SUITE_P. GoogleTest accepts only letters, digits and '_' there, and ctest
// shows the names on every line of a run; without a generator a case is only its index, and the
// test list carries a byte dump of its parameter.

// The words of `text` (its runs of letters and digits) joined by '_', cut after `maxLength`
// characters; "Empty" when it has none. For prose-like inputs: headers, addresses, captions.
std::string Words(std::string_view text, std::size_t maxLength = 48);

// `text` with its letters and digits as they are and the characters of numbers spelled out
// ("-1.5" is "Minus1Point5", "$1F" "Dollar1F", a blank "Blank"); any other byte is '_' and its
// two hexadecimal digits; "Empty" when it is empty. For numbers and short values, where a sign
// or a point is what tells two cases apart.
std::string Spelled(std::string_view text);

// A number spelled as above: -5 is "Minus5".
std::string Spelled(std::int64_t number);

}  // namespace velmora::testing
