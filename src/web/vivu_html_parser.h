#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velmora {

// The only error of the tokenizer: a ">" inside text, or a page that ends inside a tag. Its
// message is code page 932 text, "HTMLの解析に失敗しました:" followed by the rest of the page from
// the offending ">" (nothing when the page ended inside a tag).
class EVivuError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum TTokenKind : std::uint8_t {
  tkEnd = 0,   // no more input
  tkTag = 1,   // a tag: the text between "<" and its ">"
  tkText = 2,  // the text between two tags
};

// A forward-only tokenizer of the recorder's pages. It cuts a page into tags and text runs
// and nothing more: no tree, no attributes, no entities, no character sets. Bytes are handled
// one by one, so the two bytes of a Shift-JIS character pass unchanged. A NUL byte ends the
// input like the end of the text does.
//
// Each byte of the source is looked at a bounded number of times, so a page of n bytes is
// tokenized in O(n) time whatever its shape.
class TVivuHtmlParser {
 public:
  TVivuHtmlParser() = default;
  explicit TVivuHtmlParser(std::string source) { SetSource(std::move(source)); }

  // Keeps the text and starts reading at its first byte. TokenText and TokenKind keep their
  // values until the next call of Next.
  void SetSource(std::string source);

  // Reads the next token and returns its kind; raises EVivuError on a malformed page. Once
  // the end is reached, every further call returns tkEnd with an empty TokenText.
  TTokenKind Next();

  const std::string& TokenText() const { return tokenText_; }
  TTokenKind TokenKind() const { return tokenKind_; }

  // The test with which callers pick the digits out of a tag text, one character at a time.
  static bool IsNumber(char c) { return c >= '0' && c <= '9'; }

 private:
  void ReadText();
  void ReadTag();
  [[noreturn]] void Fail(std::size_t restFrom) const;
  bool SourceHas(std::size_t at, std::string_view bytes) const;

  std::string source_;
  std::size_t end_ = 0;  // the first NUL byte, or the size of the source
  std::size_t position_ = 0;
  std::string tokenText_;
  TTokenKind tokenKind_ = tkEnd;
};

}  // namespace velmora
