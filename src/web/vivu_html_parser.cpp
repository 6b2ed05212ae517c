#include "web/vivu_html_parser.h"

#include <utility>

#include "common/core_texts.h"

namespace velmora {
namespace {

bool IsLineBreak(char c) {
  return c == '\r' || c == '\n';
}

// The fixed part of "HTMLの解析に失敗しました:%s", the text before its "%s".
std::string_view ErrorPrefix() {
  constexpr std::string_view pattern = kTextHtmlParseFailed;
  return pattern.substr(0, pattern.find("%s"));
}

}  // namespace

void TVivuHtmlParser::SetSource(std::string source) {
  source_ = std::move(source);
  end_ = source_.find('\0');
  if (end_ == std::string::npos)
    end_ = source_.size();
  position_ = 0;
}

TTokenKind TVivuHtmlParser::Next() {
  tokenText_.clear();
  while (position_ < end_ && IsLineBreak(source_[position_]))
    ++position_;
  if (position_ >= end_) {
    tokenKind_ = tkEnd;
  } else if (source_[position_] != '<') {
    tokenKind_ = tkText;
    ReadText();
  } else {
    tokenKind_ = tkTag;
    ReadTag();
  }
  return tokenKind_;
}

void TVivuHtmlParser::ReadText() {
  // Up to the next "<" (left for the next call) or the end of the input.
  while (position_ < end_) {
    const char c = source_[position_];
    if (c == '<')
      return;
    if (c == '>')
      Fail(position_);
    if (!IsLineBreak(c))
      tokenText_ += c;
    ++position_;
  }
}

void TVivuHtmlParser::ReadTag() {
  const std::size_t open = position_;
  // Inside a comment or a CDATA section a ">" only ends the tag after "--" or "]]"; with the
  // mode known up front every byte is looked at once.
  bool comment = SourceHas(open + 1, "!--");
  bool cdata = !comment && SourceHas(open + 1, "![CDATA");
  int depth = 0;
  for (std::size_t i = open + 1;; ++i) {
    if (i >= end_)
      Fail(end_);
    const char c = source_[i];
    if (IsLineBreak(c))
      continue;
    if (c == '<') {
      if (!comment && !cdata)
        ++depth;
      continue;
    }
    if (c != '>') {
      tokenText_ += c;
      continue;
    }
    if (depth > 0) {
      tokenText_ += c;
      --depth;
      continue;
    }
    if (comment && i >= 2 && source_[i - 2] == '-' && source_[i - 1] == '-')
      comment = false;
    if (cdata && i >= 2 && source_[i - 2] == ']' && source_[i - 1] == ']')
      cdata = false;
    if (!comment && !cdata) {
      position_ = i + 1;
      return;
    }
  }
}

void TVivuHtmlParser::Fail(std::size_t restFrom) const {
  std::string message(ErrorPrefix());
  message.append(source_, restFrom, end_ - restFrom);
  throw EVivuError(message);
}

bool TVivuHtmlParser::SourceHas(std::size_t at, std::string_view bytes) const {
  return at <= end_ && end_ - at >= bytes.size() &&
         std::string_view(source_).substr(at, bytes.size()) == bytes;
}

}  // namespace velmora
