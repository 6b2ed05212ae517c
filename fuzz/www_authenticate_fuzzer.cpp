// Feeds arbitrary header lines ("\n" separates them) to the WWW-Authenticate reader and to
// GetHTML as the challenges of a 401. Checks that every challenge read is well formed, that
// writing the challenges out canonically and reading them again gives the same challenges,
// and that every Digest answer has its fixed shape.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "web/credentials_provider.h"
#include "web/http_access.h"
#include "web/http_auth.h"
#include "web/http_transport.h"
#include "web/www_authenticate.h"

namespace {

using velmora::AuthChallenge;

// Aborts instead of using assert, so a failed check still stops the run in a build with NDEBUG,
// and the fuzzing engine records the input as a crash.
void Require(bool condition) {
  if (!condition)
    std::abort();
}

// Joins the challenges into one header line. Scheme Digest with the realm a"b comes out as Digest
// realm="a\"b"; a scheme with neither token nor parameters is written as its bare name.
std::string Canonical(const std::vector<AuthChallenge>& challenges) {
  std::string out;
  for (const AuthChallenge& challenge : challenges) {
    if (!out.empty())
      out += ", ";
    out += challenge.Scheme;
    // The token form skips the parameters, so a challenge read with both would lose them here and
    // then fail the comparison in Same.
    if (!challenge.Token68.empty()) {
      out += " " + challenge.Token68;
      continue;
    }
    for (std::size_t i = 0; i < challenge.Params.size(); ++i) {
      out += i == 0 ? " " : ", ";
      out += challenge.Params[i].Name + "=\"";
      for (const char c : challenge.Params[i].Value) {
        // Unescaped, a quote would end the value early and a backslash would swallow the character
        // after it.
        if (c == '"' || c == '\\')
          out += '\\';
        out += c;
      }
      out += '"';
    }
  }
  return out;
}

bool Same(const std::vector<AuthChallenge>& a, const std::vector<AuthChallenge>& b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Comparing the parameter counts here keeps the index j inside b's list in the loop below.
    if (a[i].Scheme != b[i].Scheme || a[i].Token68 != b[i].Token68 ||
        a[i].Params.size() != b[i].Params.size()) {
      return false;
    }
    for (std::size_t j = 0; j < a[i].Params.size(); ++j) {
      if (a[i].Params[j].Name != b[i].Params[j].Name ||
          a[i].Params[j].Value != b[i].Params[j].Value) {
        return false;
      }
    }
  }
  return true;
}

class ScriptedTransport : public velmora::IHttpTransport {
 public:
  explicit ScriptedTransport(std::vector<std::string> challenges)
      : challenges_(std::move(challenges)) {}
  velmora::HttpResponse Get(const std::string&, const std::vector<std::string>& lines) override {
    velmora::HttpResponse response;
    response.Completed = true;
    // Only the first request is refused; the counter then moves on, so a retry takes the other
    // branch.
    if (calls_++ == 0) {
      response.Status = 401;
      for (const std::string& value : challenges_) {
        response.Headers.emplace_back("WWW-Authenticate", value);
      }
    } else {
      Require(lines.empty() || lines.size() == 4);
      response.Status = 200;
      response.Body = "ok";
    }
    return response;
  }

 private:
  std::vector<std::string> challenges_;
  int calls_ = 0;
};

class FixedCredentials : public velmora::ICredentialsProvider {
 public:
  velmora::AccessCredentials Credentials() const override { return {"user", "secret"}; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = input.find('\n', start);
    // Without a further newline, end is npos and substr clamps the count to what is left. Input
    // "a\nb" gives "a" and "b"; empty input gives one empty line, so the list always has an entry.
    lines.emplace_back(input.substr(start, end - start));
    if (end == std::string_view::npos)
      break;
    start = end + 1;
  }

  const std::vector<AuthChallenge> challenges = velmora::ParseWwwAuthenticate(lines);
  for (const AuthChallenge& challenge : challenges) {
    Require(!challenge.Scheme.empty());
    for (const auto& param : challenge.Params)
      Require(!param.Name.empty());
    if (velmora::SchemeOf(challenge) == velmora::AuthScheme::kDigest) {
      const velmora::DigestInput digestInput{"GET", "/nobody/cnt?d=0", "user", "secret",
                                             "0a4f113b"};
      if (const auto value = velmora::DigestAuthorization(challenge, digestInput)) {
        Require(value->rfind("Digest username=\"user\", realm=\"", 0) == 0);
        // The password may show up in the answer only if the input held the same text, since the
        // answer repeats the challenge's realm.
        Require(value->find("secret") == std::string::npos ||
                input.find("secret") != std::string_view::npos);
      }
    }
  }
  Require(Same(velmora::ParseWwwAuthenticate(Canonical(challenges)), challenges));

  ScriptedTransport transport(lines);
  FixedCredentials credentials;
  velmora::HttpAccess access(transport, credentials, [] { return std::string("0a4f113b"); });
  // Only answers after the first carry this body, so GetHTML must ask again after the 401 whatever
  // the challenges say, even when there are none.
  Require(access.GetHTML("http://127.0.0.1:8969/nobody/cnt?d=0") == "ok");
  return 0;
}
