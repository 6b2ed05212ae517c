#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "web/www_authenticate.h"

namespace velmora {

// The credentials values of an "Authorization" header line after RFC 2617. User names and
// passwords are taken as bytes (code page 932) and never leave these values in any other form.

// "Basic " followed by the Base64 text of user name, ":" and password.
std::string BasicAuthorization(std::string_view userName, std::string_view password);

// What a Digest answer is computed from besides the challenge.
struct DigestInput {
  std::string_view Method;  // "GET"
  std::string_view Uri;     // the request URI, UrlPath of the URL
  std::string_view UserName;
  std::string_view Password;
  std::string_view Cnonce;  // fresh for every answer
};

// The Digest credentials value for `challenge`, with MD5 and nonce count 00000001:
// Digest username, realm, nonce, algorithm, uri, then qop, nc and cnonce when the challenge
// offers qop "auth" or "auth-int", then response, then opaque when the challenge had one;
// written name="value" (nc bare), separated by ", ". Of the qop values "auth" is preferred;
// "auth-int" hashes the empty body of a GET. Without qop the RFC 2069 response is given.
// Nothing (the challenge is refused) when the challenge has no nonce, names an algorithm
// other than MD5, or offers only qop values other than these two.
std::optional<std::string> DigestAuthorization(const AuthChallenge& challenge,
                                               const DigestInput& input);

// A client nonce: 16 random bytes as 32 lower-case hexadecimal digits.
std::string RandomCnonce();

}  // namespace velmora
