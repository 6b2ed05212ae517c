/*
 * Checks the values built for the Authorization header: Digest from a parsed challenge, Basic from
 * user and password, and the random client nonce. A challenge runs as header text through the
 * parser and then into DigestAuthorization, with the request, the user and the nonce held fixed,
 * so that the table cases vary nothing but the challenge. The expected values are written out in
 * full, which pins the order, the quoting and the spacing of the fields as well as the hash.
 */
#include "web/http_auth.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace velmora {
namespace {

// The response hashes below were computed with this nonce and must be computed again if it
// changes; the opaque value is merely sent back.
constexpr const char* kNonce = "dcd98b7102dd2f0e8b11d0f600bfb0c093";
constexpr const char* kOpaque = "5ccc069c403ebaf9f0171e9517f40e41";

// Parses a header that must hold exactly one challenge. If the parser finds none, the test fails
// and goes on with an empty challenge, because front() on an empty vector is undefined.
AuthChallenge Challenge(const std::string& header) {
  const auto challenges = ParseWwwAuthenticate(header);
  EXPECT_EQ(challenges.size(), 1U) << header;
  return challenges.empty() ? AuthChallenge{} : challenges.front();
}

std::optional<std::string> MufasaAnswer(const std::string& challenge) {
  // The example of RFC 2617, section 3.5.
  return DigestAuthorization(Challenge(challenge),
                             {"GET", "/dir/index.html", "Mufasa", "Circle Of Life", "0a4f113b"});
}

// The server offers auth and auth-int and gets auth; the answer names MD5 although the challenge
// gives no algorithm; nc is the one field without quotes.
TEST(DigestAuthorization, AnswersTheRfc2617ExampleFieldByField) {
  const auto value =
      MufasaAnswer(std::string("Digest realm=\"testrealm@host.com\", ") +
                   "qop=\"auth,auth-int\", nonce=\"" + kNonce + "\", opaque=\"" + kOpaque + "\"");
  EXPECT_EQ(value, std::string("Digest username=\"Mufasa\", realm=\"testrealm@host.com\", ") +
                       "nonce=\"" + kNonce + "\", algorithm=\"MD5\", uri=\"/dir/index.html\", " +
                       "qop=\"auth\", nc=00000001, cnonce=\"0a4f113b\", " +
                       "response=\"6629fae49393a05397450978507c4ef1\", opaque=\"" + kOpaque + "\"");
}

struct DigestCase {
  const char* name;
  std::string challenge;
  std::optional<std::string> expected;  // nothing: the challenge is refused
};

class DigestAuthorizationCases : public ::testing::TestWithParam<DigestCase> {};

TEST_P(DigestAuthorizationCases, AnswersOrRefuses) {
  EXPECT_EQ(MufasaAnswer(GetParam().challenge), GetParam().expected);
}

// The part that the accepted answers share. It stops before qop, because an answer to a challenge
// without qop goes straight on to the response.
const std::string kHead =
    std::string("Digest username=\"Mufasa\", realm=\"testrealm@host.com\", ") + "nonce=\"" +
    kNonce + "\", algorithm=\"MD5\", uri=\"/dir/index.html\", ";
const std::string kRealmNonce =
    std::string("realm=\"testrealm@host.com\", nonce=\"") + kNonce + "\"";

// Auth is preferred even when it is listed second, as in " auth-int , auth ", which gives the same
// response as auth alone. An empty opaque is sent back as opaque="", while a missing one leaves
// the field out. An algorithm other than MD5, or a qop list with no known entry, gives no value
// rather than a wrong answer.
INSTANTIATE_TEST_SUITE_P(
    Cases, DigestAuthorizationCases,
    ::testing::Values(
        // Responses computed independently (Python hashlib) from RFC 2617's formulas.
        DigestCase{"WithoutQopTheRfc2069Response", "Digest " + kRealmNonce,
                   kHead + "response=\"670fd8c2df070c60b045671b8b24ff02\""},
        DigestCase{"AuthIntHashesTheEmptyBody", "Digest " + kRealmNonce + ", qop=\"auth-int\"",
                   kHead + "qop=\"auth-int\", nc=00000001, cnonce=\"0a4f113b\", "
                           "response=\"5e6610ecf9ba3017a4870ad48e3ad30b\""},
        DigestCase{"AlgorithmInAnyCaseAndAnEmptyOpaque",
                   "Digest " + kRealmNonce + ", algorithm=md5, qop=auth, opaque=\"\"",
                   kHead + "qop=\"auth\", nc=00000001, cnonce=\"0a4f113b\", "
                           "response=\"6629fae49393a05397450978507c4ef1\", opaque=\"\""},
        DigestCase{"QopListWithBlanks", "Digest " + kRealmNonce + ", qop=\" auth-int , auth \"",
                   kHead + "qop=\"auth\", nc=00000001, cnonce=\"0a4f113b\", "
                           "response=\"6629fae49393a05397450978507c4ef1\""},
        DigestCase{"NoNonce", "Digest realm=\"testrealm@host.com\", qop=\"auth\"", std::nullopt},
        DigestCase{"Sha256", "Digest " + kRealmNonce + ", algorithm=SHA-256", std::nullopt},
        DigestCase{"Md5Sess", "Digest " + kRealmNonce + ", algorithm=MD5-sess", std::nullopt},
        DigestCase{"UnknownQopOnly", "Digest " + kRealmNonce + ", qop=\"auth-conf\"",
                   std::nullopt}),
    [](const auto& param) { return std::string(param.param.name); });

// The user a"b\c is sent as a\"b\\c. The realm arrives as r\"1, is parsed to r"1 and has to be
// escaped again on the way out.
TEST(DigestAuthorization, EscapesQuotesAndBackslashesInValues) {
  const auto value = DigestAuthorization(Challenge("Digest realm=\"r\\\"1\", nonce=\"n\""),
                                         {"GET", "/p", "a\"b\\c", "pw", "c"});
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->rfind("Digest username=\"a\\\"b\\\\c\", realm=\"r\\\"1\", ", 0), 0U) << *value;
}

TEST(BasicAuthorization, EncodesUserColonPassword) {
  // RFC 2617, section 2.
  EXPECT_EQ(BasicAuthorization("Aladdin", "open sesame"), "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
  // The colon stays even when both parts are empty, and that single byte encodes to "Og==".
  EXPECT_EQ(BasicAuthorization("", ""), "Basic Og==");
  // Code page 932 bytes are sent as they are.
  EXPECT_EQ(BasicAuthorization("\x83\x65", "x"), "Basic g2U6eA==");
}

// 32 hexadecimal digits have room for 128 bits, so two equal values by mere chance are practically
// ruled out.
TEST(RandomCnonce, IsFreshHexadecimal) {
  const std::string a = RandomCnonce();
  const std::string b = RandomCnonce();
  EXPECT_EQ(a.size(), 32U);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace velmora
