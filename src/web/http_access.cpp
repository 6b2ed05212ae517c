/*
 * Fetches pages over the transport and answers a 401 by repeating the request once, with an
 * Authorization line when the challenge can be answered. GetHTML sends the plain request, lets
 * AuthorizationFor turn the challenge into a header value, and stores the final outcome through
 * RecordOutcome before handing out the body. LastStatus and LastError read that outcome back for
 * the calling thread, so they must be called on the thread that fetched.
 */
#include "web/http_access.h"

#include <utility>
#include <vector>

#include "web/http_auth.h"
#include "web/url_path.h"
#include "web/www_authenticate.h"

namespace velmora {
namespace {

constexpr int kStatusUnauthorized = 401;

// An answer counts only when it arrived whole; a broken one is no answer.
int StatusOf(const HttpResponse& response) {
  return response.Completed ? response.Status : 0;
}

// Moves the body out of `response`, so the caller must not use Body afterwards. A 404 or a cut-off
// 200 gives the empty text.
std::string PageOf(HttpResponse& response) {
  const int status = StatusOf(response);
  if (status >= 200 && status < 300)
    return std::move(response.Body);
  return std::string();
}

}  // namespace

HttpAccess::HttpAccess(IHttpTransport& transport, const ICredentialsProvider& credentials,
                       CnonceSource cnonce)
    : transport_(transport),
      credentials_(credentials),
      cnonce_(cnonce ? std::move(cnonce) : CnonceSource(RandomCnonce)) {}

std::string HttpAccess::GetHTML(const std::string& url) {
  HttpResponse first = transport_.Get(url, {});
  const int firstStatus = StatusOf(first);
  // Success, other errors and a missing answer (status 0) all end here after one request.
  if (firstStatus != kStatusUnauthorized) {
    RecordOutcome(first);
    return PageOf(first);
  }
  std::vector<std::string> lines;
  const std::string authorization = AuthorizationFor(first, url);
  if (!authorization.empty()) {
    lines = {"Accept-Language: ja", "Accept-Encoding: gzip, deflate", "Connection: Keep-Alive",
             "Authorization: " + authorization};
  }
  // Unanswered challenges are repeated too, without credentials: a fetch that met a 401
  // always costs two requests.
  HttpResponse second = transport_.Get(url, lines);
  // Only the repeat is recorded: if it times out after the 401, LastStatus gives 0, not 401. A
  // second 401 is final and is not answered again.
  RecordOutcome(second);
  return PageOf(second);
}

std::string HttpAccess::AuthorizationFor(const HttpResponse& challenge,
                                         const std::string& url) const {
  const std::vector<std::string> values = challenge.HeaderValues("WWW-Authenticate");
  const AuthScheme scheme = ChooseAuthScheme(ParseWwwAuthenticate(values));
  if (scheme == AuthScheme::kBasic) {
    const AccessCredentials credentials = credentials_.Credentials();
    return BasicAuthorization(credentials.UserName, credentials.Password);
  }
  if (scheme != AuthScheme::kDigest)
    return std::string();
  // The Digest answer reads the first header line's challenge, as the scheme chosen over
  // all lines only says which kind of answer to give.
  for (const AuthChallenge& digest : ParseWwwAuthenticate(values.front())) {
    if (SchemeOf(digest) != AuthScheme::kDigest)
      continue;
    const AccessCredentials credentials = credentials_.Credentials();
    const std::string uri = UrlPath(url);
    const std::string cnonce = cnonce_();
    // DigestInput holds only views, so `uri`, `cnonce` and `credentials` must stay alive until
    // DigestAuthorization returns.
    const DigestInput input{"GET", uri, credentials.UserName, credentials.Password, cnonce};
    // A refused challenge becomes the empty text, which makes GetHTML repeat the request without
    // extra lines.
    return DigestAuthorization(digest, input).value_or(std::string());
  }
  return std::string();
}

int HttpAccess::LastStatus() const {
  const std::lock_guard lock(statusMutex_);
  const auto found = lastOutcome_.find(std::this_thread::get_id());
  return found == lastOutcome_.end() ? 0 : found->second.status;
}

std::string HttpAccess::LastError() const {
  const std::lock_guard lock(statusMutex_);
  const auto found = lastOutcome_.find(std::this_thread::get_id());
  return found == lastOutcome_.end() ? std::string() : found->second.error;
}

void HttpAccess::RecordOutcome(const HttpResponse& response) {
  const int status = StatusOf(response);
  const std::lock_guard lock(statusMutex_);
  // The first fetch of a thread inserts its entry, which may rehash the map; that is why the
  // readers take the same lock.
  Outcome& outcome = lastOutcome_[std::this_thread::get_id()];
  outcome.status = status;
  // An answer clears the reason left by an earlier failure, so status and error always describe
  // the same fetch.
  outcome.error = status == 0 ? response.Error : std::string();
}

// The two parts are joined as they are, so the address must bring its own trailing slash.
void SendCmd(IPageFetcher& fetcher, std::string_view controlAddress, std::string_view page) {
  std::string url;
  url.reserve(controlAddress.size() + page.size());
  url.append(controlAddress).append(page);
  fetcher.GetHTML(url);
}

}  // namespace velmora
