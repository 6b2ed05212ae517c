#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {

// One answer of an HTTP GET as the transport received it.
struct HttpResponse {
  // True when the whole answer arrived: a status line, every header and the complete body.
  // A refused connection, a time-out, a connection dropped mid-body or a body over the
  // transport's size limit leave it false.
  bool Completed = false;
  // The status code of the answer, 0 when no status line came.
  int Status = 0;
  // Every header line of the answer in the order received: name as sent, value trimmed.
  std::vector<std::pair<std::string, std::string>> Headers;
  // The body, decoded when it came compressed.
  std::string Body;
  // Why the transfer failed, for diagnostics. It never repeats request header lines, so it
  // never holds credentials.
  std::string Error;

  // The values of every header named `name` (ASCII case-insensitive), in order.
  std::vector<std::string> HeaderValues(std::string_view name) const;
};

// The HTTP client the web layer fetches through. Implementations must allow concurrent Get
// calls from several threads, and keep one cookie store for all of them: cookies the
// recorder sets are stored and sent back with later requests to it.
class IHttpTransport {
 public:
  virtual ~IHttpTransport() = default;

  // GET `url`. Every request carries Accept "text/html, */*" and the client's usual
  // User-Agent; `extraHeaderLines` ("Name: value") are added verbatim after them, and a line
  // naming a header the client would otherwise add itself replaces that header. Never raises.
  virtual HttpResponse Get(const std::string& url,
                           const std::vector<std::string>& extraHeaderLines) = 0;

  // Ends every request in progress at once and fails every later one, until
  // ResumeTransfers(): a program that stops must not wait for a recorder that does not
  // answer. Safe from any thread. A transport that cannot do so does nothing.
  virtual void AbortTransfers() {}
  virtual void ResumeTransfers() {}
};

}  // namespace velmora
