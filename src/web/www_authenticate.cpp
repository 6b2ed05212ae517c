#include "web/www_authenticate.h"

#include <cstddef>

#include "web/ascii_text.h"

namespace velmora {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// tchar of RFC 7230.
bool IsTokenChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
    return true;
  switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '*':
    case '+':
    case '-':
    case '.':
    case '^':
    case '_':
    case '`':
    case '|':
    case '~':
      return true;
    default:
      return false;
  }
}

bool IsToken68Char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~' || c == '+' || c == '/';
}

// A forward-only reader over one header value. Every step moves forward or stops, so
// whatever the input, reading ends after at most a few passes over it.
class ChallengeReader {
 public:
  explicit ChallengeReader(std::string_view text) : text_(text) {}

  void ReadAll(std::vector<AuthChallenge>& out) {
    while (true) {
      SkipBlanksAndCommas();
      if (AtEnd())
        return;
      const std::string_view scheme = ReadToken();
      if (scheme.empty() || !(AtEnd() || IsBlank(Peek()) || Peek() == ',') || StartsParam()) {
        // Not a scheme word (a stray parameter, a quote, any other byte): drop the element.
        SkipElement();
        continue;
      }
      AuthChallenge challenge;
      challenge.Scheme = std::string(scheme);
      ReadChallengeBody(challenge);
      out.push_back(std::move(challenge));
    }
  }

 private:
  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return text_[pos_]; }

  void SkipBlanks() {
    while (!AtEnd() && IsBlank(Peek()))
      ++pos_;
  }
  void SkipBlanksAndCommas() {
    while (!AtEnd() && (IsBlank(Peek()) || Peek() == ','))
      ++pos_;
  }

  std::string_view ReadToken() {
    const std::size_t start = pos_;
    while (!AtEnd() && IsTokenChar(Peek()))
      ++pos_;
    return text_.substr(start, pos_ - start);
  }

  // True when blanks, then "=" follow at the position (after a token just read): the token
  // named a parameter.
  bool StartsParam() const {
    std::size_t p = pos_;
    while (p < text_.size() && IsBlank(text_[p]))
      ++p;
    return p < text_.size() && text_[p] == '=';
  }

  // Moves past the next comma that stands outside a quoted string, or to the end.
  void SkipElement() {
    bool quoted = false;
    while (!AtEnd()) {
      const char c = Peek();
      ++pos_;
      if (quoted) {
        if (c == '\\' && !AtEnd()) {
          ++pos_;
        } else if (c == '"') {
          quoted = false;
        }
      } else if (c == '"') {
        quoted = true;
      } else if (c == ',') {
        return;
      }
    }
  }

  // After a quoted value: moves past the comma that ends the element; anything else up to
  // that comma is dropped.
  void FinishElement() {
    SkipBlanks();
    if (AtEnd())
      return;
    if (Peek() == ',') {
      ++pos_;
      return;
    }
    SkipElement();
  }

  std::string ReadQuoted() {
    ++pos_;  // the opening quote
    std::string value;
    while (!AtEnd()) {
      const char c = Peek();
      ++pos_;
      if (c == '"')
        return value;
      if (c == '\\' && !AtEnd()) {
        value += Peek();
        ++pos_;
      } else {
        value += c;
      }
    }
    return value;
  }

  // An unquoted value: everything up to the next comma, without trailing blanks. Servers
  // write bare tokens, base64 with "/" and "=", even blanks; taking the run keeps them whole.
  std::string ReadBare() {
    const std::size_t start = pos_;
    while (!AtEnd() && Peek() != ',')
      ++pos_;
    std::size_t end = pos_;
    while (end > start && IsBlank(text_[end - 1]))
      --end;
    return std::string(text_.substr(start, end - start));
  }

  // Tries a token68 at the position: token68 characters, then "=" padding, then a comma or
  // the end. Restores the position when there is none.
  bool ReadToken68(AuthChallenge& challenge) {
    const std::size_t start = pos_;
    while (!AtEnd() && IsToken68Char(Peek()))
      ++pos_;
    if (pos_ == start)
      return false;
    while (!AtEnd() && Peek() == '=')
      ++pos_;
    const std::size_t end = pos_;
    SkipBlanks();
    if (!AtEnd() && Peek() != ',') {
      pos_ = start;
      return false;
    }
    challenge.Token68 = std::string(text_.substr(start, end - start));
    if (!AtEnd())
      ++pos_;
    return true;
  }

  // True when the element at the position is a parameter (a token, blanks, "="), so that it
  // belongs to the challenge being read rather than starting the next one.
  bool NextIsParam() const {
    std::size_t p = pos_;
    while (p < text_.size() && IsTokenChar(text_[p]))
      ++p;
    if (p == pos_)
      return false;
    while (p < text_.size() && IsBlank(text_[p]))
      ++p;
    return p < text_.size() && text_[p] == '=';
  }

  void ReadChallengeBody(AuthChallenge& challenge) {
    SkipBlanks();
    if (AtEnd())
      return;
    if (Peek() == ',') {
      ++pos_;
    } else if (ReadToken68(challenge)) {
      // Taken first, as RFC 7235 reads it: "abc==" is a token68, not a parameter "abc".
      return;
    }
    while (true) {
      SkipBlanksAndCommas();
      if (AtEnd())
        return;
      if (!NextIsParam()) {
        // A token not followed by "=" is the scheme of the next challenge; anything else
        // that is not a parameter is dropped.
        if (IsTokenChar(Peek()))
          return;
        SkipElement();
        continue;
      }
      AuthParam param;
      param.Name = std::string(ReadToken());
      SkipBlanks();
      ++pos_;  // "="
      SkipBlanks();
      if (!AtEnd() && Peek() == '"') {
        param.Value = ReadQuoted();
        challenge.Params.push_back(std::move(param));
        FinishElement();
      } else {
        param.Value = ReadBare();
        challenge.Params.push_back(std::move(param));
        if (!AtEnd())
          ++pos_;  // the comma
      }
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

bool AuthChallenge::SchemeIs(std::string_view scheme) const {
  return EqualsIgnoreAsciiCase(Scheme, scheme);
}

std::optional<std::string> AuthChallenge::Param(std::string_view name) const {
  for (const AuthParam& param : Params) {
    if (EqualsIgnoreAsciiCase(param.Name, name))
      return param.Value;
  }
  return std::nullopt;
}

std::vector<AuthChallenge> ParseWwwAuthenticate(std::string_view headerValue) {
  std::vector<AuthChallenge> challenges;
  ChallengeReader(headerValue).ReadAll(challenges);
  return challenges;
}

std::vector<AuthChallenge> ParseWwwAuthenticate(const std::vector<std::string>& headerValues) {
  std::vector<AuthChallenge> challenges;
  for (const std::string& value : headerValues)
    ChallengeReader(value).ReadAll(challenges);
  return challenges;
}

AuthScheme SchemeOf(const AuthChallenge& challenge) {
  if (challenge.SchemeIs("Basic"))
    return AuthScheme::kBasic;
  if (challenge.SchemeIs("Digest"))
    return AuthScheme::kDigest;
  if (challenge.SchemeIs("NTLM"))
    return AuthScheme::kNtlm;
  return AuthScheme::kNone;
}

AuthScheme ChooseAuthScheme(const std::vector<AuthChallenge>& challenges) {
  for (const AuthChallenge& challenge : challenges) {
    const AuthScheme scheme = SchemeOf(challenge);
    if (scheme != AuthScheme::kNone)
      return scheme;
  }
  return AuthScheme::kNone;
}

}  // namespace velmora
