#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// One name=value parameter of a challenge; a quoted value is stored unquoted and unescaped.
struct AuthParam {
  std::string Name;
  std::string Value;
};

// One challenge of a "WWW-Authenticate" header: a scheme word followed by either a token68
// or a list of parameters.
struct AuthChallenge {
  std::string Scheme;  // as sent
  std::string Token68;
  std::vector<AuthParam> Params;

  bool SchemeIs(std::string_view scheme) const;
  // The value of the first parameter called `name` (ASCII case-insensitive), if any.
  std::optional<std::string> Param(std::string_view name) const;
};

// The challenges of one header value, in order. One value may hold several challenges
// separated by commas ("NTLM, Digest realm=\"x\", nonce=\"y\""); commas inside quoted
// strings belong to the value. The reader takes whatever a server sends: an element it
// cannot read is skipped up to the next comma outside quotes, an unterminated quoted
// string runs to the end.
std::vector<AuthChallenge> ParseWwwAuthenticate(std::string_view headerValue);

// The challenges of several header lines, line after line.
std::vector<AuthChallenge> ParseWwwAuthenticate(const std::vector<std::string>& headerValues);

// The schemes the HTTP access knows. NTLM is known (it is chosen when it comes first) but
// never answered.
enum class AuthScheme { kNone, kBasic, kDigest, kNtlm };

AuthScheme SchemeOf(const AuthChallenge& challenge);

// The scheme of the first challenge whose scheme is Basic, Digest or NTLM; kNone when none is.
AuthScheme ChooseAuthScheme(const std::vector<AuthChallenge>& challenges);

}  // namespace velmora
