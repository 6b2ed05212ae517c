/*
 * Translates finished messages by running their templates backwards. Split cuts a template at its
 * placeholders, Match uses the pieces to recover the values from the message, and Filled puts
 * those values into the English template. The values are views into the caller's text, which must
 * live until Filled has copied them.
 */
#include "common/core_messages.h"

#include <cctype>
#include <optional>
#include <vector>

#include "common/core_texts.h"

namespace velmora {

namespace {

struct Piece {
  std::string_view Literal;  // the text before the placeholder (or the template's end)
  char Placeholder = 0;      // 's', 'd' or 0 after the last literal
};

// Gives one piece per placeholder plus a closing one, so the result is never empty: "Port %d busy"
// becomes {"Port ", 'd'} and {" busy", 0}. A "%" before any other character stays in the literal.
std::vector<Piece> Split(std::string_view pattern) {
  std::vector<Piece> pieces;
  std::size_t start = 0;
  for (std::size_t at = pattern.find('%'); at != std::string_view::npos && at + 1 < pattern.size();
       at = pattern.find('%', at + 1)) {
    const char kind = pattern[at + 1];
    if (kind != 's' && kind != 'd')
      continue;
    pieces.push_back({pattern.substr(start, at - start), kind});
    start = at + 2;
    // The loop's search resumes at `at + 1`, which is the first character after the placeholder.
    at = start - 1;
  }
  pieces.push_back({pattern.substr(start), 0});
  return pieces;
}

// The values that fill the template's placeholders to give `text`, or nothing when the text
// is not this template's. A "%s" takes the shortest run that lets the rest follow.
std::optional<std::vector<std::string_view>> Match(std::string_view pattern,
                                                   std::string_view text) {
  const std::vector<Piece> pieces = Split(pattern);
  std::vector<std::string_view> values;
  if (text.substr(0, pieces[0].Literal.size()) != pieces[0].Literal)
    return std::nullopt;
  std::size_t at = pieces[0].Literal.size();
  for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
    const std::string_view next = pieces[i + 1].Literal;
    const bool last = i + 2 == pieces.size();
    std::size_t end;
    if (pieces[i].Placeholder == 'd') {
      end = at;
      if (end < text.size() && text[end] == '-')
        ++end;
      while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
        ++end;
      if (end == at)
        return std::nullopt;
    } else if (last) {
      // Keeps the subtraction below from wrapping and `end` from falling before `at`.
      if (text.size() < at + next.size())
        return std::nullopt;
      // The last "%s" is measured from the end of the text, so its value may contain the closing
      // literal: "%s." on "a.b." gives "a.b".
      end = text.size() - next.size();
    } else {
      end = text.find(next, at);
      if (end == std::string_view::npos)
        return std::nullopt;
    }
    if (text.substr(end, next.size()) != next)
      return std::nullopt;
    values.push_back(text.substr(at, end - at));
    at = end + next.size();
  }
  if (at != text.size())
    return std::nullopt;
  return values;
}

// Values go in by position, so both languages need their placeholders in the same order.
std::string Filled(std::string_view english, const std::vector<std::string_view>& values) {
  const std::vector<Piece> pieces = Split(english);
  std::string text;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    text += pieces[i].Literal;
    if (pieces[i].Placeholder != 0 && i < values.size())
      text += values[i];
  }
  return text;
}

}  // namespace

std::string EnglishCoreMessage(std::string_view cp932) {
  for (const CoreText& message : kCoreTexts) {
    if (message.english.empty())
      continue;
    // The first template in table order that fits the whole message wins.
    if (const auto values = Match(message.cp932, cp932))
      return Filled(message.english, *values);
  }
  return std::string(cp932);
}

}  // namespace velmora
