/*
 * Checks how WWW-Authenticate text is split into challenges, how a parameter is looked up in one,
 * and which scheme is chosen from the result. The parse tests flatten the challenges into one
 * string with Describe, so a mismatch shows the whole parse at once. The scheme tests pass the
 * parser's output straight to the chooser and so depend on both. Both case tables also supply a
 * function that builds the test names.
 */
#include "web/www_authenticate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_name.h"

namespace velmora {
namespace {

// A challenge written compactly: "Scheme" then "|token68" or "|name=value" per parameter.
std::string Describe(const std::vector<AuthChallenge>& challenges) {
  std::string out;
  for (const AuthChallenge& challenge : challenges) {
    // The separator depends on text already written, so it stands between challenges and an empty
    // list gives an empty string.
    if (!out.empty())
      out += " ; ";
    out += challenge.Scheme;
    // Without a token nothing is added, so a bare scheme prints as its name alone, as in NTLM.
    if (!challenge.Token68.empty())
      out += "|" + challenge.Token68;
    // Parameters keep the order of the list, and values are printed without quotes, so a quoted
    // and a bare value look alike in the expected strings.
    for (const AuthParam& param : challenge.Params)
      out += "|" + param.Name + "=" + param.Value;
  }
  return out;
}

struct ParseCase {
  const char* header;
  const char* expected;
};

class ParseWwwAuthenticateTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseWwwAuthenticateTest, ReadsChallenges) {
  // The explicit std::string selects the single-header form of the parser, which also takes a
  // vector of lines.
  EXPECT_EQ(Describe(ParseWwwAuthenticate(std::string(GetParam().header))), GetParam().expected);
}

// Escapes pass through two layers: four backslashes in the last literal are two in the header and
// one in the parsed value.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseWwwAuthenticateTest,
    ::testing::Values(
        ParseCase{"Basic realm=\"Velmora\"", "Basic|realm=Velmora"}, ParseCase{"NTLM", "NTLM"},
        ParseCase{"", ""}, ParseCase{"   ", ""},
        ParseCase{"Digest realm=\"testrealm@host.com\", qop=\"auth,auth-int\", "
                  "nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", "
                  "opaque=\"5ccc069c403ebaf9f0171e9517f40e41\"",
                  "Digest|realm=testrealm@host.com|qop=auth,auth-int|"
                  "nonce=dcd98b7102dd2f0e8b11d0f600bfb0c093|"
                  "opaque=5ccc069c403ebaf9f0171e9517f40e41"},
        // Several challenges in one line; a comma inside quotes belongs to the value.
        ParseCase{"NTLM, Digest realm=\"a, b\", nonce=\"n\"", "NTLM ; Digest|realm=a, b|nonce=n"},
        ParseCase{"Newauth realm=\"apps\", type=1, title=\"Login to \\\"apps\\\"\", Basic "
                  "realm=\"simple\"",
                  "Newauth|realm=apps|type=1|title=Login to \"apps\" ; Basic|realm=simple"},
        // Bare values, blanks around "=", an upper-case scheme, empty list elements.
        ParseCase{"DIGEST  realm = Velmora ,, algorithm=MD5, nonce=ab/c+d==",
                  "DIGEST|realm=Velmora|algorithm=MD5|nonce=ab/c+d=="},
        ParseCase{"Negotiate abc==, Basic realm=\"x\"", "Negotiate|abc== ; Basic|realm=x"},
        ParseCase{"Bearer", "Bearer"},
        // An unterminated quoted string runs to the end.
        ParseCase{"Basic realm=\"open, still", "Basic|realm=open, still"},
        // Elements that are no challenge are skipped up to the next comma outside quotes.
        ParseCase{"=x, \"q,r\", Basic realm=y", "Basic|realm=y"},
        ParseCase{"realm=\"lost\", Digest nonce=\"n\"", "Digest|nonce=n"},
        ParseCase{"Basic realm=\"a\" junk, charset=\"UTF-8\"", "Basic|realm=a|charset=UTF-8"},
        ParseCase{"Basic realm=\"a\\\\b\"", "Basic|realm=a\\b"}),
    // Two headers may share their words: the index tells them apart.
    [](const auto& testInfo) {
      // GoogleTest needs names that are unique within the suite, hence the index in front of the
      // words.
      return std::to_string(testInfo.index) + "_" + testing::Words(testInfo.param.header);
    });

TEST(ParseWwwAuthenticateLines, ReadsEveryLineInOrder) {
  // Challenges from separate lines form one flat list, in line order and then in order within the
  // line.
  const std::vector<std::string> lines{"NTLM", "Digest realm=\"r\", nonce=\"n\"",
                                       "Basic realm=\"r\""};
  EXPECT_EQ(Describe(ParseWwwAuthenticate(lines)), "NTLM ; Digest|realm=r|nonce=n ; Basic|realm=r");
}

TEST(AuthChallengeParam, FindsTheFirstOfANameInAnyCase) {
  const auto challenges = ParseWwwAuthenticate(std::string("Digest NONCE=\"a\", nonce=\"b\""));
  // An assertion that ends the test here keeps the indexing below from reading an empty list.
  ASSERT_EQ(challenges.size(), 1U);
  EXPECT_EQ(challenges[0].Param("nonce"), "a");
  // A missing parameter gives no value, which differs from a parameter with an empty value.
  EXPECT_FALSE(challenges[0].Param("realm").has_value());
}

struct SchemeCase {
  std::vector<std::string> lines;
  AuthScheme expected;
};

class ChooseAuthSchemeTest : public ::testing::TestWithParam<SchemeCase> {};

TEST_P(ChooseAuthSchemeTest, TakesTheFirstKnownScheme) {
  EXPECT_EQ(ChooseAuthScheme(ParseWwwAuthenticate(GetParam().lines)), GetParam().expected);
}

// Order decides, not strength: NTLM ahead of Digest gives kNtlm. Negotiate and Bearer are passed
// over, so Negotiate then Basic gives kBasic, and a list with nothing else gives kNone.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChooseAuthSchemeTest,
    ::testing::Values(SchemeCase{{"Basic realm=\"r\""}, AuthScheme::kBasic},
                      SchemeCase{{"digest realm=\"r\", nonce=\"n\""}, AuthScheme::kDigest},
                      SchemeCase{{"NTLM", "Digest realm=\"r\""}, AuthScheme::kNtlm},
                      SchemeCase{{"Negotiate", "Basic realm=\"r\""}, AuthScheme::kBasic},
                      SchemeCase{{"Bearer realm=\"r\", Digest nonce=\"n\", Basic realm=\"r\""},
                                 AuthScheme::kDigest},
                      SchemeCase{{"Bearer", "Negotiate"}, AuthScheme::kNone},
                      SchemeCase{{}, AuthScheme::kNone}),
    [](const auto& testInfo) {
      std::string lines;
      // The name comes from the lines alone, without an index, so two cases with the same lines
      // would clash.
      for (const std::string& line : testInfo.param.lines)
        lines += line + " ";
      return testing::Words(lines);
    });

}  // namespace
}  // namespace velmora
