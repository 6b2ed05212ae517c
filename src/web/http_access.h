#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "web/credentials_provider.h"
#include "web/http_transport.h"
#include "web/page_fetcher.h"

namespace velmora {

// GetHTML over an HTTP transport, answering Basic and Digest challenges itself.
//
// Concurrency: the main thread (scan, connection test, a command from the list) and the
// receive thread call GetHTML at the same time. Nothing of a fetch is kept in this object:
// the extra header lines of a repeat are built per call and handed to the transport with
// that request, and the transport serves concurrent requests (the curl transport gives each
// request its own easy handle and shares one cookie store between them). So the two threads
// never wait for each other, and neither can send the other's Authorization line. The status
// of the last answer is kept per calling thread, so that a connection test reads the status
// of its own fetch, not that of a fetch the other thread finished in between.
class HttpAccess : public IPageFetcher {
 public:
  using CnonceSource = std::function<std::string()>;

  // `transport` and `credentials` must outlive this object. `cnonce` makes the client nonce
  // of each Digest answer (tests fix it).
  HttpAccess(IHttpTransport& transport, const ICredentialsProvider& credentials,
             CnonceSource cnonce = nullptr);

  // The body of the final answer when it is a success (2xx), else the empty text. On a 401
  // the first challenge with a scheme of Basic, Digest or NTLM decides: Basic and Digest are
  // answered with credentials computed afresh, and the URL is requested once more, with the
  // lines "Accept-Language: ja", "Accept-Encoding: gzip, deflate", "Connection: Keep-Alive"
  // and "Authorization: ..." for Basic and Digest, without extra lines otherwise. Never raises.
  std::string GetHTML(const std::string& url) override;

  // The status code of the last complete answer this thread received through GetHTML, 0
  // when its last fetch got none (no connection, a time-out, a broken answer).
  int LastStatus() const override;
  // The transport's reason when this thread's last fetch got no answer.
  std::string LastError() const override;

 private:
  struct Outcome {
    int status = 0;
    std::string error;
  };
  // The value of the Authorization line for the challenges of a 401, or empty when the
  // challenge is not answered.
  std::string AuthorizationFor(const HttpResponse& challenge, const std::string& url) const;
  void RecordOutcome(const HttpResponse& response);

  IHttpTransport& transport_;
  const ICredentialsProvider& credentials_;
  CnonceSource cnonce_;
  mutable std::mutex statusMutex_;
  std::unordered_map<std::thread::id, Outcome> lastOutcome_;  // few threads ever call
};

// SendCmd(page): GetHTML of the control address followed by `page`, the page dropped.
void SendCmd(IPageFetcher& fetcher, std::string_view controlAddress, std::string_view page);

}  // namespace velmora
