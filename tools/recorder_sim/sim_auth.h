#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::sim {

enum class AuthMode { kNone, kBasic, kDigest, kNtlmDigest };

// How a request's credentials fared: the scheme word of its Authorization header ("-" when
// it had none) and whether they let it in.
struct AuthOutcome {
  std::string Scheme = "-";
  bool Accepted = false;
};

// The recorder's side of Basic and Digest (RFC 2617), written independently of the
// program's client code except for reading the header's name=value syntax. ntlm-digest offers
// NTLM first and Digest second, and accepts Digest answers. Thread-safe.
class SimAuthenticator {
 public:
  // `qop` is "auth", "auth-int", "auth,auth-int" or "" (an RFC 2069 challenge without qop).
  SimAuthenticator(AuthMode mode, std::string user, std::string password, std::string realm,
                   std::string qop);

  AuthMode Mode() const { return mode_; }

  // Checks the Authorization header value (empty when the request had none) of a GET of
  // `target`, the request target as sent.
  AuthOutcome Check(std::string_view authorization, std::string_view target);

  // The WWW-Authenticate header values of a 401, one per header line, in order.
  std::vector<std::string> Challenges();

 private:
  bool CheckBasic(std::string_view credentials) const;
  bool CheckDigest(std::string_view authorization, std::string_view target);
  bool KnownNonce(const std::string& nonce);

  AuthMode mode_;
  std::string user_;
  std::string password_;
  std::string realm_;
  std::string qop_;
  std::string opaque_;
  std::mutex mutex_;
  std::deque<std::string> nonces_;  // the latest ones issued
};

// 2 * `bytes` random lower-case hexadecimal digits.
std::string RandomHex(std::size_t bytes);

}  // namespace velmora::sim
