/*
 * Checks how HttpAccess turns a URL into page text: one plain request, then after a 401 one repeat
 * that carries the answer to the server's challenge. A test queues the answers in a scripted
 * transport, calls GetHTML, and then reads back the recorded requests, the last status and the
 * last error. The fixture gives its HttpAccess a fixed client nonce, so a Digest answer can be
 * compared as a whole string. The tests outside the fixture build their own HttpAccess, either to
 * use the default nonce source or to replace the transport.
 */
#include "web/http_access.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "web/fakes/scripted_http_transport.h"
#include "web/http_auth.h"
#include "web/www_authenticate.h"

namespace velmora {
namespace {

using testing::ScriptedHttpTransport;

// The Digest test expects the part after host and port, "/nobody/cnt?d=0", as its uri, so a change
// here has to be made there too.
constexpr const char* kUrl = "http://127.0.0.1:8969/nobody/cnt?d=0";

// Counts how often it is asked, so that a test can tell a fetch that needed the credentials from
// one that did not.
class CountingCredentials : public ICredentialsProvider {
 public:
  AccessCredentials Credentials() const override {
    ++reads;
    return current;
  }
  // Public so that a test can swap the user and password between two fetches.
  AccessCredentials current{"velmora", "Circle Of Life"};
  // Mutable because Credentials() is const and still has to count.
  mutable std::atomic<int> reads{0};
};

class HttpAccessTest : public ::testing::Test {
 protected:
  // Gives the extra lines of a repeat in the order they must have: the tests compare whole
  // vectors, so a changed order fails as well. Authorization comes last, at index 3, where the
  // Digest tests look for it.
  std::vector<std::string> RepeatLines(const std::string& authorization) {
    return {"Accept-Language: ja", "Accept-Encoding: gzip, deflate", "Connection: Keep-Alive",
            "Authorization: " + authorization};
  }

  // The transport and the credentials stand before access_ because its initializer uses them and
  // members are built in the order of their declaration.
  ScriptedHttpTransport transport_;
  CountingCredentials credentials_;
  // The fixed client nonce goes into the Digest hash; with a random one the expected header could
  // not be computed beforehand.
  HttpAccess access_{transport_, credentials_, [] { return std::string("0a4f113b"); }};
};

TEST_F(HttpAccessTest, WithoutChallengeOneRequestWithoutExtraLines) {
  transport_.Push(ScriptedHttpTransport::Answer(200, "<html>page</html>"));
  EXPECT_EQ(access_.GetHTML(kUrl), "<html>page</html>");
  ASSERT_EQ(transport_.Requests().size(), 1U);
  EXPECT_EQ(transport_.Requests()[0].url, kUrl);
  EXPECT_TRUE(transport_.Requests()[0].lines.empty());
  EXPECT_EQ(access_.LastStatus(), 200);
  // No challenge came, so the user and password must not even have been asked for.
  EXPECT_EQ(credentials_.reads, 0);
}

struct FailureCase {
  const char* name;
  HttpResponse response;
  // 0 when no complete answer came, even if a status line had arrived before the break.
  int lastStatus;
  const char* lastError;  // the transport's reason, kept only when no answer came
};

class HttpAccessFailures : public HttpAccessTest,
                           public ::testing::WithParamInterface<FailureCase> {};

TEST_P(HttpAccessFailures, GiveAnEmptyPageAfterOneRequest) {
  transport_.Push(GetParam().response);
  EXPECT_EQ(access_.GetHTML(kUrl), "");
  // One request also for BrokenChallenge: a 401 that was cut off does not count as a challenge and
  // so brings no repeat.
  EXPECT_EQ(transport_.Requests().size(), 1U);
  EXPECT_EQ(access_.LastStatus(), GetParam().lastStatus);
  EXPECT_EQ(access_.LastError(), GetParam().lastError);
  // A good fetch after the failed one shows that an error text does not outlive the fetch it
  // belongs to.
  transport_.Push(ScriptedHttpTransport::Answer(200, "ok"));
  access_.GetHTML(kUrl);
  EXPECT_EQ(access_.LastError(), "");
}

// Starts from a normal answer and marks it incomplete, leaving the status and half a body in
// place, so the cases prove that neither of them reaches the caller.
HttpResponse Broken(int status) {
  HttpResponse response = ScriptedHttpTransport::Answer(status, "<html>half");
  response.Completed = false;
  response.Error = "Transferred a partial file";
  return response;
}

// GoogleTest builds the test names from the name field, so each must be unique and hold nothing
// but letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, HttpAccessFailures,
    ::testing::Values(
        FailureCase{"NotFound", ScriptedHttpTransport::Answer(404, "<html>404"), 404, ""},
        FailureCase{"ServerError", ScriptedHttpTransport::Answer(500, "x"), 500, ""},
        FailureCase{"Redirect", ScriptedHttpTransport::Answer(302, "x"), 302, ""},
        FailureCase{"NoConnection", ScriptedHttpTransport::Failure(), 0, "connection refused"},
        // A broken answer (dropped connection, body over the limit) is no answer.
        FailureCase{"Broken", Broken(200), 0, "Transferred a partial file"},
        FailureCase{"BrokenChallenge", Broken(401), 0, "Transferred a partial file"}),
    [](const auto& param) { return std::string(param.param.name); });

// A 204 gives the same empty string as a failed fetch; a caller that must tell them apart needs
// LastStatus().
TEST_F(HttpAccessTest, OtherSuccessStatusesGiveTheBody) {
  transport_.Push(ScriptedHttpTransport::Answer(204, ""));
  transport_.Push(ScriptedHttpTransport::Answer(203, "body"));
  EXPECT_EQ(access_.GetHTML(kUrl), "");
  EXPECT_EQ(access_.GetHTML(kUrl), "body");
  EXPECT_EQ(access_.LastStatus(), 203);
}

TEST_F(HttpAccessTest, BasicChallengeIsAnsweredOnceWithTheFourLines) {
  transport_.Push(ScriptedHttpTransport::Challenge({"Basic realm=\"Velmora\""}));
  transport_.Push(ScriptedHttpTransport::Answer(200, "<html>ok</html>"));
  EXPECT_EQ(access_.GetHTML(kUrl), "<html>ok</html>");
  const auto requests = transport_.Requests();
  ASSERT_EQ(requests.size(), 2U);
  EXPECT_TRUE(requests[0].lines.empty());
  EXPECT_EQ(requests[1].url, kUrl);
  // EXPECT_EQ would print both vectors when they differ, hence the comparison inside EXPECT_TRUE.
  EXPECT_TRUE(requests[1].lines == RepeatLines(BasicAuthorization("velmora", "Circle Of Life")))
      << "the repeat's lines differ (not printed: they hold credentials)";
  EXPECT_EQ(access_.LastStatus(), 200);
}

TEST_F(HttpAccessTest, DigestChallengeIsAnsweredForThePathOfTheUrl) {
  const std::string challenge =
      "Digest realm=\"Velmora\", nonce=\"abc\", opaque=\"op\", algorithm=MD5, qop=\"auth\"";
  transport_.Push(ScriptedHttpTransport::Challenge({challenge}));
  transport_.Push(ScriptedHttpTransport::Answer(200, "<html>ok</html>"));
  EXPECT_EQ(access_.GetHTML(kUrl), "<html>ok</html>");
  // The expected header comes from the same functions the client can use, so this test pins what
  // goes into them: the method, the path with its query but without the host, the credentials and
  // the nonce. The hash itself is checked against literal values in http_auth_test.cpp.
  const auto expected =
      DigestAuthorization(ParseWwwAuthenticate(challenge)[0],
                          {"GET", "/nobody/cnt?d=0", "velmora", "Circle Of Life", "0a4f113b"});
  ASSERT_TRUE(expected.has_value());
  const auto requests = transport_.Requests();
  ASSERT_EQ(requests.size(), 2U);
  EXPECT_TRUE(requests[1].lines == RepeatLines(*expected));
  // rfind with position 0 can match nowhere but at the start, so this is a "starts with" test.
  EXPECT_EQ(requests[1].lines[3].rfind("Authorization: Digest username=\"velmora\"", 0), 0U);
}

TEST_F(HttpAccessTest, TheCredentialsAreReadAtEachChallenge) {
  for (int i = 0; i < 2; ++i) {
    transport_.Push(ScriptedHttpTransport::Challenge({"Basic realm=\"Velmora\""}));
    transport_.Push(ScriptedHttpTransport::Answer(200, "ok"));
  }
  access_.GetHTML(kUrl);
  credentials_.current = {"other", "changed"};
  access_.GetHTML(kUrl);
  const auto requests = transport_.Requests();
  // Two requests for each fetch, so index 3 is the repeat of the second fetch, made after the
  // credentials changed.
  ASSERT_EQ(requests.size(), 4U);
  EXPECT_TRUE(requests[3].lines == RepeatLines(BasicAuthorization("other", "changed")));
  EXPECT_EQ(credentials_.reads, 2);
}

// The limit of one repeat keeps wrong credentials from going round in a loop; the status that
// remains is that of the second answer.
TEST_F(HttpAccessTest, ASecond401GivesAnEmptyPageWithoutAThirdRequest) {
  transport_.Push(ScriptedHttpTransport::Challenge({"Basic realm=\"Velmora\""}));
  transport_.Push(ScriptedHttpTransport::Challenge({"Basic realm=\"Velmora\""}));
  EXPECT_EQ(access_.GetHTML(kUrl), "");
  EXPECT_EQ(transport_.Requests().size(), 2U);
  EXPECT_EQ(access_.LastStatus(), 401);
}

struct UnansweredCase {
  const char* name;
  // One entry for each header line. A line may itself hold several challenges, and an empty list
  // is a 401 that names no scheme.
  std::vector<std::string> challenges;
};

class HttpAccessUnanswered : public HttpAccessTest,
                             public ::testing::WithParamInterface<UnansweredCase> {};

// The client still repeats the request once, without any extra line, and the recorder's
// second 401 gives the empty page.
TEST_P(HttpAccessUnanswered, RepeatsWithoutCredentials) {
  transport_.Push(ScriptedHttpTransport::Challenge(GetParam().challenges));
  transport_.Push(ScriptedHttpTransport::Challenge(GetParam().challenges));
  EXPECT_EQ(access_.GetHTML(kUrl), "");
  const auto requests = transport_.Requests();
  ASSERT_EQ(requests.size(), 2U);
  // The other three extra lines are missing too, not just Authorization: they go out together or
  // not at all.
  EXPECT_TRUE(requests[1].lines.empty());
}

// The two NTLM cases differ in whether Digest follows in a second line or in the same one; neither
// gets an answer, although that Digest challenge has a realm and a nonce.
INSTANTIATE_TEST_SUITE_P(
    Cases, HttpAccessUnanswered,
    ::testing::Values(
        UnansweredCase{"NtlmBeforeDigest", {"NTLM", "Digest realm=\"r\", nonce=\"n\""}},
        UnansweredCase{"NtlmBeforeDigestInOneLine", {"NTLM, Digest realm=\"r\", nonce=\"n\""}},
        UnansweredCase{"UnknownSchemesOnly", {"Negotiate", "Bearer realm=\"r\""}},
        UnansweredCase{"NoChallengeAtAll", {}},
        UnansweredCase{"DigestWithoutNonce", {"Digest realm=\"r\""}},
        UnansweredCase{"DigestSha256", {"Digest realm=\"r\", nonce=\"n\", algorithm=SHA-256"}},
        // The Digest answer reads the first header line; here it holds no Digest challenge.
        UnansweredCase{"DigestOnlyInASecondLine", {"Bearer", "Digest realm=\"r\", nonce=\"n\""}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(HttpAccessTest, AnUnknownSchemeBeforeBasicInOneLineIsPassedOver) {
  transport_.Push(ScriptedHttpTransport::Challenge({"Negotiate, Basic realm=\"Velmora\""}));
  transport_.Push(ScriptedHttpTransport::Answer(200, "ok"));
  EXPECT_EQ(access_.GetHTML(kUrl), "ok");
  ASSERT_EQ(transport_.Requests().size(), 2U);
  // Four lines mean that the Basic challenge behind "Negotiate" was found and answered.
  EXPECT_EQ(transport_.Requests()[1].lines.size(), 4U);
}

// Works without the fixture, whose fixed nonce would make both answers equal.
TEST(HttpAccessCnonce, EachDigestAnswerGetsAFreshClientNonce) {
  ScriptedHttpTransport transport;
  CountingCredentials credentials;
  HttpAccess access(transport, credentials);  // the random source
  for (int i = 0; i < 2; ++i) {
    transport.Push(
        ScriptedHttpTransport::Challenge({"Digest realm=\"r\", nonce=\"n\", qop=\"auth\""}));
    transport.Push(ScriptedHttpTransport::Answer(200, "ok"));
    access.GetHTML(kUrl);
  }
  const auto requests = transport.Requests();
  ASSERT_EQ(requests.size(), 4U);
  // Cuts out the text between the quotes; 8 is the length of cnonce=" with its quote, so
  // cnonce="ab" gives ab. The line must contain that field.
  const auto cnonceOf = [](const std::string& line) {
    const std::size_t start = line.find("cnonce=\"") + 8;
    return line.substr(start, line.find('"', start) - start);
  };
  const std::string first = cnonceOf(requests[1].lines.at(3));
  EXPECT_EQ(first.size(), 32U);
  EXPECT_NE(first, cnonceOf(requests[3].lines.at(3)));
  // The count is 1 in both answers, although both challenges carry the same server nonce "n".
  EXPECT_NE(requests[1].lines.at(3).find("nc=00000001"), std::string::npos);
  EXPECT_NE(requests[3].lines.at(3).find("nc=00000001"), std::string::npos);
}

// A transport that answers by URL: ".../ok" 200, anything else 404.
class ByUrlTransport : public IHttpTransport {
 public:
  HttpResponse Get(const std::string& url, const std::vector<std::string>&) override {
    // The length is tested first because size() - 3 would wrap around for a shorter URL and
    // compare() would throw.
    const bool ok = url.size() >= 3 && url.compare(url.size() - 3, 3, "/ok") == 0;
    return ScriptedHttpTransport::Answer(ok ? 200 : 404, ok ? "ok" : "");
  }
};

// Status is kept per thread: the new thread starts at 0 although a fetch has already succeeded,
// and its 404 leaves the first thread's 200 alone.
TEST(HttpAccessThreads, EachThreadReadsTheStatusOfItsOwnLastFetch) {
  ByUrlTransport transport;
  CountingCredentials credentials;
  HttpAccess access(transport, credentials);
  access.GetHTML("http://h/ok");
  int otherStatus = -1;
  std::thread other([&] {
    EXPECT_EQ(access.LastStatus(), 0);  // this thread has fetched nothing yet
    access.GetHTML("http://h/missing");
    otherStatus = access.LastStatus();
  });
  // The join must come before otherStatus is read, and before the locals that the thread uses by
  // reference go away.
  other.join();
  EXPECT_EQ(otherStatus, 404);
  EXPECT_EQ(access.LastStatus(), 200);
}

// The two parts are joined without a separator, so the address has to bring its own final slash.
// No answer is queued, as the request alone matters here.
TEST(SendCmd, FetchesTheControlAddressFollowedByThePage) {
  ScriptedHttpTransport transport;
  CountingCredentials credentials;
  HttpAccess access(transport, credentials);
  SendCmd(access, "http://127.0.0.1:8969/nobody/", "cnt?bt=1");
  ASSERT_EQ(transport.Requests().size(), 1U);
  EXPECT_EQ(transport.Requests()[0].url, "http://127.0.0.1:8969/nobody/cnt?bt=1");
}

}  // namespace
}  // namespace velmora
