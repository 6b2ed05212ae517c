// The bytes of the requests GetHTML sends, captured by a hand-written server: the first
// request without credentials, the repeat with exactly the four extra lines in their order.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/http/curl_http_transport.h"
#include "support/loopback.h"
#include "web/http_access.h"
#include "web/http_auth.h"

namespace velmora {
namespace {

class FixedCredentials : public ICredentialsProvider {
 public:
  AccessCredentials Credentials() const override { return {"velmora", "test-only secret"}; }
};

std::vector<std::string> Lines(const std::string& head) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = head.find("\r\n"); end != std::string::npos;
       end = head.find("\r\n", start)) {
    lines.push_back(head.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The lines with the credentials blotted out, for failure messages.
std::string Shown(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += (line.rfind("Authorization:", 0) == 0 ? "Authorization: (hidden)" : line) + "\n";
  }
  return text;
}

TEST(GetHtmlRepeat, SendsExactlyTheFourLinesAfterTheUsualOnes) {
  testing::RawCaptureServer server(
      {"HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"raw\"\r\n"
       "Set-Cookie: session=42; Path=/\r\nContent-Length: 0\r\n\r\n",
       "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 9\r\n\r\n<p>ok</p>"});
  CurlHttpTransport transport;
  FixedCredentials credentials;
  HttpAccess access(transport, credentials);
  const std::string host = "127.0.0.1:" + std::to_string(server.Port());
  EXPECT_EQ(access.GetHTML("http://" + host + "/nobody/cnt?d=0"), "<p>ok</p>");

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2U);
  std::vector<std::string> first = Lines(requests[0]);
  std::vector<std::string> repeat = Lines(requests[1]);
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(repeat.empty());
  EXPECT_EQ(first[0], "GET /nobody/cnt?d=0 HTTP/1.1");
  EXPECT_EQ(repeat[0], "GET /nobody/cnt?d=0 HTTP/1.1");

  // The first request: the usual lines, and curl's own announcement of what it can decode.
  std::vector<std::string> firstHeaders(first.begin() + 1, first.end());
  std::sort(firstHeaders.begin(), firstHeaders.end());
  const auto ownEncoding = std::find_if(firstHeaders.begin(), firstHeaders.end(), [](auto& l) {
    return l.rfind("Accept-Encoding: ", 0) == 0;
  });
  ASSERT_NE(ownEncoding, firstHeaders.end()) << Shown(first);
  firstHeaders.erase(ownEncoding);
  EXPECT_EQ(firstHeaders,
            (std::vector<std::string>{"Accept: text/html, */*", "Host: " + host,
                                      "User-Agent: Mozilla/3.0 (compatible; Indy Library)"}))
      << Shown(first);

  // The repeat: the usual lines, the cookie, and the four lines, consecutive and in order;
  // no other Accept-Encoding.
  const std::vector<std::string> four{
      "Accept-Language: ja", "Accept-Encoding: gzip, deflate", "Connection: Keep-Alive",
      "Authorization: " + BasicAuthorization("velmora", "test-only secret")};
  const auto at = std::search(repeat.begin(), repeat.end(), four.begin(), four.end());
  ASSERT_NE(at, repeat.end()) << Shown(repeat);
  const auto accept = std::find(repeat.begin(), repeat.end(), "Accept: text/html, */*");
  ASSERT_NE(accept, repeat.end()) << Shown(repeat);
  EXPECT_LT(accept, at) << Shown(repeat);
  std::vector<std::string> rest(repeat.begin() + 1, at);
  rest.insert(rest.end(), at + 4, repeat.end());
  std::sort(rest.begin(), rest.end());
  EXPECT_EQ(rest, (std::vector<std::string>{"Accept: text/html, */*", "Cookie: session=42",
                                            "Host: " + host,
                                            "User-Agent: Mozilla/3.0 (compatible; Indy Library)"}))
      << Shown(repeat);
}

}  // namespace
}  // namespace velmora
