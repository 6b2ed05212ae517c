/*
 * Turns a test parameter into a name in one of two ways. Words keeps the runs of letters and
 * digits and drops the rest, so different texts can share a name. Spelled translates character by
 * character, and its overload for numbers goes through the decimal text.
 */
#include "support/case_name.h"

#include <array>
#include <cctype>
#include <utility>

namespace velmora::testing {

namespace {

bool IsLetterOrDigit(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

constexpr std::array<std::pair<char, std::string_view>, 6> kSpelledCharacters{{
    {'-', "Minus"},
    {'+', "Plus"},
    {'.', "Point"},
    {',', "Comma"},
    {'$', "Dollar"},
    {' ', "Blank"},
}};

}  // namespace

std::string Words(std::string_view text, std::size_t maxLength) {
  std::string name;
  bool betweenWords = false;
  for (char c : text) {
    if (!IsLetterOrDigit(c)) {
      betweenWords = !name.empty();
      continue;
    }
    if (betweenWords)
      name += '_';
    betweenWords = false;
    name += c;
  }
  if (name.size() > maxLength)
    name.resize(maxLength);
  // The cut can fall just behind a joining '_': "ab cd" with a `maxLength` of 3 gives "ab_", then
  // "ab".
  while (!name.empty() && name.back() == '_')
    name.pop_back();
  return name.empty() ? "Empty" : name;
}

std::string Spelled(std::string_view text) {
  if (text.empty())
    return "Empty";
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string name;
  for (char c : text) {
    if (IsLetterOrDigit(c)) {
      name += c;
      continue;
    }
    std::string_view word;
    for (const auto& [character, spelling] : kSpelledCharacters) {
      if (character == c)
        word = spelling;
    }
    if (!word.empty()) {
      name += word;
      continue;
    }
    // Unsigned, so that a byte above 0x7F does not shift as a negative number; '/' is 0x2F and
    // becomes "_2F", '_' itself "_5F".
    const auto byte = static_cast<unsigned char>(c);
    name += '_';
    name += kDigits[byte >> 4];
    name += kDigits[byte & 0x0F];
  }
  return name;
}

std::string Spelled(std::int64_t number) {
  return Spelled(std::to_string(number));
}

}  // namespace velmora::testing
