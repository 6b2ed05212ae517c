// Pages may be anything: the tokenizer must end every page with tokens or its one error, in
// time linear in the page, and its tokens must keep the shape its callers rely on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/core_texts.h"
#include "web/vivu_html_parser.h"

namespace {

void Check(bool condition) {
  if (!condition)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velmora;
  const std::string source(reinterpret_cast<const char*>(data), size);
  const std::string_view input = std::string_view(source).substr(0, source.find('\0'));
  const std::string_view pattern = kTextHtmlParseFailed;
  const std::string_view prefix = pattern.substr(0, pattern.find("%s"));

  TVivuHtmlParser parser(source);
  std::size_t tokens = 0;
  std::size_t tokenBytes = 0;
  try {
    while (parser.Next() != tkEnd) {
      const std::string& text = parser.TokenText();
      Check(text.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
      if (parser.TokenKind() == tkText) {
        Check(!text.empty());
        Check(text.find_first_of("<>") == std::string::npos);
      } else {
        Check(parser.TokenKind() == tkTag);
        Check(text.find('<') == std::string::npos);
      }
      tokenBytes += text.size();
      // Every token takes at least one byte of the input, and no byte twice.
      Check(++tokens <= input.size());
      Check(tokenBytes <= input.size());
    }
    Check(parser.TokenText().empty());
    Check(parser.Next() == tkEnd && parser.TokenText().empty());
  } catch (const EVivuError& error) {
    // The message is the prefix and the rest of the page from a ">", or the bare prefix.
    const std::string_view message = error.what();
    Check(message.substr(0, prefix.size()) == prefix);
    const std::string_view rest = message.substr(prefix.size());
    Check(rest.empty() || (rest.front() == '>' && input.ends_with(rest)));
  }
  return 0;
}
