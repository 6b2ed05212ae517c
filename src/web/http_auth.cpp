/*
 * Builds the values of Basic and Digest Authorization lines from a user name, a password and, for
 * Digest, the parsed challenge. DigestAuthorization first refuses what it cannot answer, then
 * hashes the credentials and the request separately, joins both hashes with the nonce into the
 * response, and finally writes out the fields. The values sent must be the ones hashed, or the
 * recorder's own calculation will not match.
 */
#include "web/http_auth.h"

#include <random>

#include "command_table/base64.h"
#include "matching/md5.h"
#include "web/ascii_text.h"

namespace velmora {
namespace {

std::string Md5OfText(std::string_view text) {
  return Md5Hex(Md5::Of(text));
}

// A value inside a quoted string: quotes and backslashes are escaped (RFC 7230 quoted-pair).
std::string Quoted(std::string_view value) {
  std::string out = "\"";
  for (const char c : value) {
    if (c == '"' || c == '\\')
      out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  return text;
}

// The qop to answer with: "auth" when offered, else "auth-int"; empty when the challenge
// offers no qop at all; nothing when it offers only values this client does not know.
std::optional<std::string> ChooseQop(const AuthChallenge& challenge) {
  const std::optional<std::string> offered = challenge.Param("qop");
  if (!offered)
    return std::string();
  bool auth = false;
  bool authInt = false;
  std::string_view rest = *offered;
  while (true) {
    const std::size_t comma = rest.find(',');
    // Without a comma the length is npos, so the last item takes the rest of the text. The offer
    // "auth-int, auth" gives the items "auth-int" and "auth"; both flags are set and "auth" wins
    // whatever the order.
    const std::string_view item = Trim(rest.substr(0, comma));
    auth = auth || EqualsIgnoreAsciiCase(item, "auth");
    authInt = authInt || EqualsIgnoreAsciiCase(item, "auth-int");
    if (comma == std::string_view::npos)
      break;
    rest.remove_prefix(comma + 1);
  }
  if (auth)
    return std::string("auth");
  if (authInt)
    return std::string("auth-int");
  return std::nullopt;
}

}  // namespace

std::string BasicAuthorization(std::string_view userName, std::string_view password) {
  std::string pair;
  pair.reserve(userName.size() + 1 + password.size());
  pair.append(userName).append(":").append(password);
  return "Basic " + Base64Encode(pair);
}

std::optional<std::string> DigestAuthorization(const AuthChallenge& challenge,
                                               const DigestInput& input) {
  const std::optional<std::string> nonce = challenge.Param("nonce");
  if (!nonce)
    return std::nullopt;
  const std::optional<std::string> algorithm = challenge.Param("algorithm");
  // A challenge that names no algorithm is treated as MD5.
  if (algorithm && !EqualsIgnoreAsciiCase(*algorithm, "MD5"))
    return std::nullopt;
  const std::optional<std::string> qop = ChooseQop(challenge);
  if (!qop)
    return std::nullopt;
  const std::string realm = challenge.Param("realm").value_or(std::string());
  const std::optional<std::string> opaque = challenge.Param("opaque");
  constexpr std::string_view kNonceCount = "00000001";

  std::string a1;
  // The raw values are hashed here; the escaping by Quoted applies only to the header text.
  a1.append(input.UserName).append(":").append(realm).append(":").append(input.Password);
  const std::string ha1 = Md5OfText(a1);
  std::string a2;
  a2.append(input.Method).append(":").append(input.Uri);
  // The extra part is the hash of the request body, which is empty for a GET.
  if (*qop == "auth-int")
    a2.append(":").append(Md5OfText(""));
  const std::string ha2 = Md5OfText(a2);
  // With qop the hashed text is ha1:nonce:00000001:cnonce:qop:ha2, without it ha1:nonce:ha2. Count
  // and client nonce must therefore appear in the header exactly when they were hashed, which is
  // why the same test on `qop` guards both places.
  std::string digestOf = ha1 + ":" + *nonce + ":";
  if (!qop->empty()) {
    digestOf.append(kNonceCount).append(":").append(input.Cnonce).append(":").append(*qop);
    digestOf += ":";
  }
  digestOf += ha2;
  const std::string response = Md5OfText(digestOf);

  std::string value = "Digest username=" + Quoted(input.UserName);
  value += ", realm=" + Quoted(realm);
  value += ", nonce=" + Quoted(*nonce);
  value += ", algorithm=" + Quoted("MD5");
  value += ", uri=" + Quoted(input.Uri);
  if (!qop->empty()) {
    value += ", qop=" + Quoted(*qop);
    value += ", nc=" + std::string(kNonceCount);
    value += ", cnonce=" + Quoted(input.Cnonce);
  }
  value += ", response=" + Quoted(response);
  // The opaque text goes back unchanged in meaning and takes no part in the hash.
  if (opaque)
    value += ", opaque=" + Quoted(*opaque);
  return value;
}

std::string RandomCnonce() {
  std::random_device device;
  std::string text;
  constexpr char kDigits[] = "0123456789abcdef";
  // Four words of eight hexadecimal digits each make the 32 digits. The shift runs from 28 down to
  // 0, highest digit first, so 0x1234abcd is written as "1234abcd".
  for (int i = 0; i < 4; ++i) {
    const unsigned int word = device();
    for (int shift = 28; shift >= 0; shift -= 4)
      text += kDigits[(word >> shift) & 0xFU];
  }
  return text;
}

}  // namespace velmora
