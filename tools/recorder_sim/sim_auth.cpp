/*
 * Decides whether a request's Authorization header lets it in and produces the challenges for a
 * 401. The two halves meet in the nonce queue: each Digest challenge stores a fresh nonce under
 * the mutex, and a Digest answer passes only if its nonce is still there, so a client needs a
 * challenge before it can succeed. The other settings are fixed at construction and read without
 * the lock.
 */
#include "sim_auth.h"

#include <algorithm>
#include <random>

#include "command_table/base64.h"
#include "matching/md5.h"
#include "web/ascii_text.h"
#include "web/www_authenticate.h"

namespace velmora::sim {
namespace {

// Issuing one more than this drops the oldest nonce; answers still using it are then refused and
// have to start from a new challenge.
constexpr std::size_t kNoncesKept = 4096;

std::string H(std::string_view text) {
  return Md5Hex(Md5::Of(text));
}

std::string SchemeWord(std::string_view authorization) {
  const std::size_t end = authorization.find_first_of(" \t");
  return std::string(authorization.substr(0, end));
}

bool IEquals(std::string_view a, std::string_view b) {
  return EqualsIgnoreAsciiCase(a, b);
}

}  // namespace

// One engine per thread, so callers need no lock. Each byte takes the low 8 bits of one draw, high
// digit first: 0xA7 gives "a7".
std::string RandomHex(std::size_t bytes) {
  static thread_local std::mt19937_64 engine{std::random_device{}()};
  constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < bytes; ++i) {
    const auto byte = static_cast<unsigned>(engine() & 0xFFU);
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xFU];
  }
  return text;
}

SimAuthenticator::SimAuthenticator(AuthMode mode, std::string user, std::string password,
                                   std::string realm, std::string qop)
    : mode_(mode),
      user_(std::move(user)),
      password_(std::move(password)),
      realm_(std::move(realm)),
      qop_(std::move(qop)),
      opaque_(RandomHex(16)) {}

AuthOutcome SimAuthenticator::Check(std::string_view authorization, std::string_view target) {
  AuthOutcome outcome;
  if (!authorization.empty())
    outcome.Scheme = SchemeWord(authorization);
  switch (mode_) {
    case AuthMode::kNone:
      outcome.Accepted = true;
      break;
    case AuthMode::kBasic:
      // The scheme test must come first: with an empty header Scheme is "-", and substr(1) on the
      // empty header would throw.
      outcome.Accepted = IEquals(outcome.Scheme, "Basic") &&
                         CheckBasic(authorization.substr(outcome.Scheme.size()));
      break;
    case AuthMode::kDigest:
    case AuthMode::kNtlmDigest:
      outcome.Accepted = IEquals(outcome.Scheme, "Digest") && CheckDigest(authorization, target);
      break;
  }
  return outcome;
}

bool SimAuthenticator::CheckBasic(std::string_view credentials) const {
  while (!credentials.empty() && credentials.front() == ' ')
    credentials.remove_prefix(1);
  const auto decoded = Base64Decode(credentials);
  return decoded && *decoded == user_ + ":" + password_;
}

bool SimAuthenticator::CheckDigest(std::string_view authorization, std::string_view target) {
  const std::vector<AuthChallenge> parsed = ParseWwwAuthenticate(authorization);
  if (parsed.size() != 1)
    return false;
  const AuthChallenge& answer = parsed.front();
  // A missing parameter reads as empty, so the optional ones are tested with Param before their
  // value is compared.
  const auto field = [&](std::string_view name) { return answer.Param(name).value_or(""); };
  const std::string nonce = field("nonce");
  // The uri must equal the target exactly, query included, because the hash below is computed over
  // the target.
  if (field("username") != user_ || field("realm") != realm_ || field("uri") != target ||
      !KnownNonce(nonce)) {
    return false;
  }
  if (answer.Param("algorithm") && !IEquals(field("algorithm"), "MD5"))
    return false;
  if (answer.Param("opaque") && field("opaque") != opaque_)
    return false;
  const std::string qop = field("qop");
  std::string a2 = "GET:" + std::string(target);
  std::string expected;
  const std::string ha1 = H(user_ + ":" + realm_ + ":" + password_);
  if (qop_.empty()) {
    if (!qop.empty())
      return false;
    expected = H(ha1 + ":" + nonce + ":" + H(a2));
  } else {
    // With "auth" configured, an answer using "auth-int" fails; with "auth,auth-int" either
    // passes.
    const bool offered =
        (qop == "auth" || qop == "auth-int") && (qop_ == qop || qop_ == "auth,auth-int");
    if (!offered || field("nc").empty() || field("cnonce").empty())
      return false;
    // auth-int also covers the hash of the body, which is taken as empty for a GET.
    if (qop == "auth-int")
      a2 += ":" + H("");
    expected =
        H(ha1 + ":" + nonce + ":" + field("nc") + ":" + field("cnonce") + ":" + qop + ":" + H(a2));
  }
  return field("response") == expected;
}

// A match leaves the nonce in the queue, so one challenge can serve many requests.
bool SimAuthenticator::KnownNonce(const std::string& nonce) {
  const std::lock_guard lock(mutex_);
  return std::find(nonces_.begin(), nonces_.end(), nonce) != nonces_.end();
}

// Every call in a Digest mode issues and stores a nonce, which can push out an older one.
std::vector<std::string> SimAuthenticator::Challenges() {
  std::vector<std::string> values;
  if (mode_ == AuthMode::kBasic) {
    values.push_back("Basic realm=\"" + realm_ + "\"");
    return values;
  }
  if (mode_ == AuthMode::kNone)
    return values;
  const std::string nonce = RandomHex(16);
  {
    const std::lock_guard lock(mutex_);
    nonces_.push_back(nonce);
    if (nonces_.size() > kNoncesKept)
      nonces_.pop_front();
  }
  if (mode_ == AuthMode::kNtlmDigest)
    values.push_back("NTLM");
  std::string digest = "Digest realm=\"" + realm_ + "\", nonce=\"" + nonce + "\", opaque=\"" +
                       opaque_ + "\", algorithm=MD5";
  if (!qop_.empty())
    digest += ", qop=\"" + qop_ + "\"";
  values.push_back(std::move(digest));
  return values;
}

}  // namespace velmora::sim
