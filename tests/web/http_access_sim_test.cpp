// GetHTML over the curl transport against velmora-recorder-sim on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/http/curl_http_transport.h"
#include "platform/locale/cp932_codec.h"
#include "support/loopback.h"
#include "support/recorder_sim_process.h"
#include "web/connection_check.h"
#include "web/http_access.h"

namespace velmora {
namespace {

using testing::RecorderSimProcess;

// Sends real HTTP requests through HttpAccess, ConnectionCheck and the curl transport to a
// simulator process, and checks what the caller receives as well as the request log the simulator
// kept. The client is built in layers: transport and credentials, then HttpAccess, which is given
// both, then ConnectionCheck on top of it. The simulator is declared before them, so it is
// destroyed last and outlives its client. A failed fetch shows as an empty page; LastStatus then
// tells a refusal by the recorder, such as 401 or 404, from a transfer without an answer, which
// leaves 0.
constexpr const char* kUser = "velmora";
constexpr const char* kPassword = "test-only secret";

// Gives the same pair at each call. The password is a parameter so that a test can let it differ
// from the one the simulator was started with.
class FixedCredentials : public ICredentialsProvider {
 public:
  FixedCredentials(std::string user, std::string password) : value_{user, password} {}
  AccessCredentials Credentials() const override { return value_; }

 private:
  AccessCredentials value_;
};

// The page holds CP932 bytes, so the UTF-8 literal is converted before the search; unconverted,
// the Japanese tuner name would not match.
bool HoldsTunerList(const std::string& page) {
  return page.find(Utf8ToCp932("<a href=\"cnt?d=1\">地デジ1</a>")) != std::string::npos;
}

struct ModeCase {
  // Becomes the last part of the test's name, where gtest allows no spaces or hyphens, hence
  // spellings like "DigestAuthInt".
  const char* name;
  std::vector<std::string> simArgs;
  const char* scheme;  // of the repeat; nullptr: no authentication
};

class GetHtmlAgainstSim : public ::testing::TestWithParam<ModeCase> {};

TEST_P(GetHtmlAgainstSim, FetchesPagesWithTheRightNumberOfRequests) {
  RecorderSimProcess sim(GetParam().simArgs, kPassword);
  CurlHttpTransport transport;
  FixedCredentials credentials(kUser, kPassword);
  HttpAccess access(transport, credentials);

  // For the Gzip case this also shows that the body was decoded, since the link would not be found
  // in compressed bytes.
  EXPECT_TRUE(HoldsTunerList(access.GetHTML(sim.BaseUrl() + "cnt?d=0")));
  EXPECT_EQ(access.LastStatus(), 200);
  EXPECT_FALSE(access.GetHTML(sim.BaseUrl() + "cnt?d=2").empty());

  const auto log = sim.Log();
  if (GetParam().scheme == nullptr) {
    // Without a challenge each fetch is one request. The cookie is set by the first answer, so
    // only the second request carries it.
    EXPECT_EQ(log, (std::vector<std::string>{"GET /nobody/cnt?d=0 auth=- cookie=no status=200",
                                             "GET /nobody/cnt?d=2 auth=- cookie=yes status=200"}));
  } else {
    // Every call: a request without credentials, its 401, then the answered repeat. The
    // session cookie of the first answer comes back from the repeat on.
    const std::string ok = std::string(" auth=") + GetParam().scheme + ":ok";
    // With scheme "Digest" the second entry reads "GET /nobody/cnt?d=0 auth=Digest:ok cookie=yes
    // status=200". The third has auth=- again: a successful login is not carried over to the next
    // fetch.
    EXPECT_EQ(log,
              (std::vector<std::string>{"GET /nobody/cnt?d=0 auth=- cookie=no status=401",
                                        "GET /nobody/cnt?d=0" + ok + " cookie=yes status=200",
                                        "GET /nobody/cnt?d=2 auth=- cookie=yes status=401",
                                        "GET /nobody/cnt?d=2" + ok + " cookie=yes status=200"}));
  }
  // The page request d=2 had its effect on the recorder, even where it was first turned down with
  // a 401.
  EXPECT_EQ(sim.State()["current_tuner"], "2");
}

// The four Digest cases differ only in the qop the simulator offers, and expect the same log, so
// the choice of qop must not cost an extra request.
INSTANTIATE_TEST_SUITE_P(
    Modes, GetHtmlAgainstSim,
    ::testing::Values(
        ModeCase{"None", {}, nullptr}, ModeCase{"Basic", {"--auth", "basic"}, "Basic"},
        ModeCase{"DigestAuth", {"--auth", "digest"}, "Digest"},
        ModeCase{"DigestAuthInt", {"--auth", "digest", "--qop", "auth-int"}, "Digest"},
        ModeCase{"DigestBoth", {"--auth", "digest", "--qop", "auth,auth-int"}, "Digest"},
        ModeCase{"DigestWithoutQop", {"--auth", "digest", "--qop", "none"}, "Digest"},
        ModeCase{"Gzip", {"--gzip", "--auth", "basic"}, "Basic"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(GetHtmlAgainstSimRepeat, CarriesTheFourLinesAndNoSecondAcceptEncoding) {
  RecorderSimProcess sim({"--auth", "digest"}, kPassword);
  CurlHttpTransport transport;
  FixedCredentials credentials(kUser, kPassword);
  HttpAccess access(transport, credentials);
  ASSERT_FALSE(access.GetHTML(sim.BaseUrl() + "cnt?").empty());
  // With true the log also holds the header lines of each request, indented by two spaces below
  // its request line.
  const auto log = sim.Log(true);
  const auto repeat = std::find_if(log.begin(), log.end(), [](const std::string& line) {
    return line.find("auth=Digest:ok") != std::string::npos;
  });
  ASSERT_NE(repeat, log.end());
  std::vector<std::string> headers;
  // rfind with position 0 is a starts-with test. The walk ends at the first line without the
  // indent, which belongs to the next request, or at the end of the log.
  for (auto it = repeat + 1; it != log.end() && it->rfind("  ", 0) == 0; ++it) {
    headers.push_back(it->substr(2));
  }
  const auto count = [&](const std::string& line) {
    return std::count(headers.begin(), headers.end(), line);
  };
  // The counts must be exactly 1, so a line sent twice fails just as a missing one does.
  EXPECT_EQ(count("Accept: text/html, */*"), 1);
  EXPECT_EQ(count("User-Agent: Mozilla/3.0 (compatible; Indy Library)"), 1);
  EXPECT_EQ(count("Accept-Language: ja"), 1);
  EXPECT_EQ(count("Accept-Encoding: gzip, deflate"), 1);
  EXPECT_EQ(count("Connection: Keep-Alive"), 1);
  // The log blots out the credentials, so only the scheme can be compared here.
  EXPECT_EQ(count("Authorization: Digest (hidden)"), 1);
  // Counts by header name, since a second Accept-Encoding with another value would slip past the
  // exact comparison above.
  const auto acceptEncodings = std::count_if(headers.begin(), headers.end(), [](const auto& h) {
    return h.rfind("Accept-Encoding:", 0) == 0;
  });
  EXPECT_EQ(acceptEncodings, 1);
}

TEST(GetHtmlAgainstSimFailures, AWrongPasswordMeetsTheSecond401) {
  RecorderSimProcess sim({"--auth", "digest"}, kPassword);
  CurlHttpTransport transport;
  FixedCredentials credentials(kUser, "wrong");
  HttpAccess access(transport, credentials);
  EXPECT_EQ(access.GetHTML(sim.BaseUrl() + "cnt?d=0"), "");
  EXPECT_EQ(access.LastStatus(), 401);
  // The denied repeat is the last request: a second 401 ends the fetch instead of starting another
  // round.
  EXPECT_EQ(sim.Log(), (std::vector<std::string>{
                           "GET /nobody/cnt?d=0 auth=- cookie=no status=401",
                           "GET /nobody/cnt?d=0 auth=Digest:denied cookie=yes status=401"}));
  // Made after the log was compared, because the check sends requests of its own that would add
  // entries.
  ConnectionCheck test(access);
  EXPECT_FALSE(test.Run(sim.BaseUrl()));
}

// The simulator offers NTLM and then Digest. The repeat is still sent after the 401 and brings the
// cookie, but auth=- shows it has no credentials, so the Digest offer in second place is not taken
// up.
TEST(GetHtmlAgainstSimFailures, NtlmOfferedFirstGivesAnEmptyPage) {
  RecorderSimProcess sim({"--auth", "ntlm-digest"}, kPassword);
  CurlHttpTransport transport;
  FixedCredentials credentials(kUser, kPassword);
  HttpAccess access(transport, credentials);
  EXPECT_EQ(access.GetHTML(sim.BaseUrl() + "cnt?d=0"), "");
  EXPECT_EQ(sim.Log(),
            (std::vector<std::string>{"GET /nobody/cnt?d=0 auth=- cookie=no status=401",
                                      "GET /nobody/cnt?d=0 auth=- cookie=yes status=401"}));
}

TEST(GetHtmlAgainstSimFailures, ErrorStatusesGiveEmptyPages) {
  // The page text after the colon also covers longer requests: "cnt?bt" applies to the "cnt?bt=1"
  // fetched below.
  RecorderSimProcess sim({"--status", "404:cnt?d=0", "--status", "500:cnt?bt"});
  CurlHttpTransport transport;
  FixedCredentials credentials(kUser, kPassword);
  HttpAccess access(transport, credentials);
  EXPECT_EQ(access.GetHTML(sim.BaseUrl() + "cnt?d=0"), "");
  EXPECT_EQ(access.LastStatus(), 404);
  EXPECT_EQ(access.GetHTML(sim.BaseUrl() + "cnt?bt=1"), "");
  EXPECT_EQ(access.LastStatus(), 500);
  // No fault is set for this page; the 404 is the simulator's own answer to an unknown one.
  EXPECT_EQ(access.GetHTML(sim.BaseUrl() + "nothing-here"), "");
  EXPECT_EQ(access.LastStatus(), 404);
  // Three fetches, three requests: unlike a 401, these statuses cause no repeat.
  EXPECT_EQ(sim.Log().size(), 3U);
}

TEST(GetHtmlAgainstSimFailures, ADroppedConnectionGivesAnEmptyPageAndNoStatus) {
  RecorderSimProcess sim({"--drop", "cnt?d=0"});
  CurlHttpTransport transport;
  FixedCredentials credentials(kUser, kPassword);
  HttpAccess access(transport, credentials);
  EXPECT_EQ(access.GetHTML(sim.BaseUrl() + "cnt?d=0"), "");
  EXPECT_EQ(access.LastStatus(), 0);
  // Uses the same transport and HttpAccess, so a dropped connection must leave both usable.
  EXPECT_FALSE(access.GetHTML(sim.BaseUrl() + "cnt?").empty());  // the next fetch works
}

TEST(GetHtmlAgainstSimFailures, AnUnreachablePortGivesAnEmptyPage) {
  CurlHttpTransport transport;
  FixedCredentials credentials(kUser, kPassword);
  HttpAccess access(transport, credentials);
  // No simulator is started in this test; the port only has to be one where nobody listens.
  const int port = testing::FreeLoopbackPort();
  EXPECT_EQ(access.GetHTML("http://127.0.0.1:" + std::to_string(port) + "/nobody/cnt?d=0"), "");
  EXPECT_EQ(access.LastStatus(), 0);
  ConnectionCheck test(access);
  EXPECT_FALSE(test.Run("http://127.0.0.1:" + std::to_string(port) + "/nobody/"));
}

TEST(GetHtmlAgainstSimFailures, ASlowAnswerEndsAtTheTimeOut) {
  constexpr int kDelayMs = 8000;
  RecorderSimProcess sim({"--delay-ms", std::to_string(kDelayMs) + ":cnt?d=0"});
  CurlTransportOptions options;
  // The limit of 300 ms lies far below both the 8000 ms delay and the 4000 ms bound checked below,
  // which leaves room for a slow machine.
  options.TotalTimeout = std::chrono::milliseconds(300);
  CurlHttpTransport transport(options);
  FixedCredentials credentials(kUser, kPassword);
  HttpAccess access(transport, credentials);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(access.GetHTML(sim.BaseUrl() + "cnt?d=0"), "");
  // Not a speed check: the answer would only come after kDelayMs.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kDelayMs / 2));
  EXPECT_EQ(access.LastStatus(), 0);
}

TEST(GetHtmlAgainstSimFailures, ABodyOverTheLimitIsAFailedFetch) {
  RecorderSimProcess sim({});
  CurlTransportOptions options;
  options.MaxBodyBytes = 1000;  // the tuner page is larger
  CurlHttpTransport transport(options);
  // Asks the transport directly, because GetHTML would return only an empty page and hide the
  // error text.
  const HttpResponse response = transport.Get(sim.BaseUrl() + "cnt?", {});
  EXPECT_FALSE(response.Completed);
  // The part received before the limit is dropped, so a caller cannot take a truncated page for a
  // whole one.
  EXPECT_TRUE(response.Body.empty());
  EXPECT_NE(response.Error.find("larger than 1000"), std::string::npos) << response.Error;
}

TEST(CurlTransportAgainstSim, AbortEndsARequestInFlightAndRefusesLaterOnesUntilResumed) {
  // Longer than the 15 s time-out, so an answer cannot be what ends the request.
  constexpr int kDelayMs = 20000;
  RecorderSimProcess sim({"--delay-ms", std::to_string(kDelayMs) + ":cnt?d=0"});
  CurlHttpTransport transport;
  HttpResponse waited;
  // The lambda writes to waited by reference. It may be read only after join, which also keeps the
  // thread from outliving the locals it uses.
  std::thread request([&] { waited = transport.Get(sim.BaseUrl() + "cnt?d=0", {}); });
  // Let the request reach the silent recorder.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const auto aborted = std::chrono::steady_clock::now();
  transport.AbortTransfers();
  request.join();
  EXPECT_FALSE(waited.Completed);
  // Not a speed check: without the abort it would end at the 15 s time-out.
  EXPECT_LT(std::chrono::steady_clock::now() - aborted, std::chrono::milliseconds(5000));

  // The abort stays in force: this request fails too, although its page has no delay, until
  // ResumeTransfers is called.
  EXPECT_FALSE(transport.Get(sim.BaseUrl() + "cnt?", {}).Completed);
  transport.ResumeTransfers();
  EXPECT_TRUE(transport.Get(sim.BaseUrl() + "cnt?", {}).Completed);
  EXPECT_EQ(sim.Log(), (std::vector<std::string>{"GET /nobody/cnt? auth=- cookie=no status=200"}))
      << "the refused request was never sent";
}

TEST(CurlTransportAgainstSim, DecodesGzipAnswers) {
  RecorderSimProcess sim({"--gzip"});
  CurlHttpTransport transport;
  const HttpResponse response = transport.Get(sim.BaseUrl() + "cnt?d=0", {});
  ASSERT_TRUE(response.Completed);
  // The header is kept as received although the body is already decoded, so it does not describe
  // the bytes in Body.
  EXPECT_EQ(response.HeaderValues("Content-Encoding"), std::vector<std::string>{"gzip"});
  EXPECT_TRUE(HoldsTunerList(response.Body));
  // The same page uncompressed, read by hand.
  EXPECT_EQ(testing::RawGet(sim.Port(), "/nobody/cnt?d=0").body, response.Body);
}

TEST(CurlTransportAgainstSim, KeepsEveryHeaderOfTheAnswerInOrder) {
  RecorderSimProcess sim({"--auth", "ntlm-digest"}, kPassword);
  CurlHttpTransport transport;
  const HttpResponse response = transport.Get(sim.BaseUrl() + "cnt?", {});
  // At this level a 401 is an ordinary answer; the repeat with credentials is the work of
  // HttpAccess.
  EXPECT_EQ(response.Status, 401);
  // The lower-case name shows that the lookup ignores case.
  const auto challenges = response.HeaderValues("www-authenticate");
  ASSERT_EQ(challenges.size(), 2U);
  EXPECT_EQ(challenges[0], "NTLM");
  // Only the start is compared, since the nonce that follows is not known to the test.
  EXPECT_EQ(challenges[1].rfind("Digest realm=\"Velmora\", nonce=\"", 0), 0U);
}

TEST(ConnectionTestAgainstSim, CountsUpAndReportsReachable) {
  RecorderSimProcess sim({"--auth", "basic"}, kPassword);
  CurlHttpTransport transport;
  FixedCredentials credentials(kUser, kPassword);
  HttpAccess access(transport, credentials);
  ConnectionCheck test(access);
  EXPECT_TRUE(test.Run(sim.BaseUrl()));
  EXPECT_TRUE(test.Run(sim.BaseUrl()));
  const auto log = sim.Log();
  ASSERT_EQ(log.size(), 4U);
  // Each Run costs two requests, the 401 and its repeat, so the repeats stand at 1 and 3. The
  // number in test= rises per Run, not per request.
  EXPECT_EQ(log[1].rfind("GET /nobody/cnt?test=0 auth=Basic:ok", 0), 0U);
  EXPECT_EQ(log[3].rfind("GET /nobody/cnt?test=1 auth=Basic:ok", 0), 0U);
}

TEST(GetHtmlAgainstSimThreads, TwoThreadsFetchAtOnceAndShareTheCookie) {
  RecorderSimProcess sim({"--auth", "digest"}, kPassword);
  CurlHttpTransport transport;
  FixedCredentials credentials(kUser, kPassword);
  HttpAccess access(transport, credentials);
  ASSERT_FALSE(access.GetHTML(sim.BaseUrl() + "cnt?").empty());  // gets the cookie
  constexpr int kFetches = 25;
  // Atomic because both threads count into it.
  std::atomic<int> pages{0};
  const auto work = [&](const std::string& page) {
    for (int i = 0; i < kFetches; ++i) {
      if (!access.GetHTML(sim.BaseUrl() + page).empty() && access.LastStatus() == 200)
        ++pages;
    }
  };
  std::thread a(work, "cnt?d=1");
  std::thread b(work, "cnt?bt=4");
  a.join();
  b.join();
  EXPECT_EQ(pages, 2 * kFetches);
  const auto log = sim.Log();
  // The first fetch gives 2 entries; 2 threads with 25 fetches of 2 requests give 100 more, 102 in
  // all.
  EXPECT_EQ(log.size(), 2U + 4U * kFetches);
  for (const std::string& line : log) {
    // A denied answer would mean that one thread's login had disturbed the other's.
    EXPECT_EQ(line.find("auth=Digest:denied"), std::string::npos) << line;
    // Compares addresses to find the first entry, the only request sent before the cookie was
    // known. This needs the loop variable to be a reference.
    if (&line != &log.front()) {
      EXPECT_NE(line.find("cookie=yes"), std::string::npos) << line;
    }
  }
}

}  // namespace
}  // namespace velmora
