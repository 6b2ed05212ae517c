#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "web/http_transport.h"

namespace velmora {

// Limits of the curl transport. A recorder that never answers would otherwise hold the
// receive thread for good, and a runaway answer would fill the memory.
struct CurlTransportOptions {
  std::chrono::milliseconds ConnectTimeout{5000};
  std::chrono::milliseconds TotalTimeout{15000};  // the whole request, body included
  std::size_t MaxBodyBytes = 16 * 1024 * 1024;    // after decoding; larger is a failed fetch
};

// IHttpTransport over libcurl's easy interface. Each request takes an easy handle from a
// pool (a new one when all are busy) and gives it back after, so concurrent requests never
// share a handle while kept-alive connections are reused. Every handle joins one CURLSH
// share holding the cookie store and the DNS cache, guarded by lock callbacks.
//
// Fixed behaviour: Accept "text/html, */*", User-Agent "Mozilla/3.0 (compatible; Indy
// Library)", no proxy (whatever the environment says), no redirects followed, compressed
// answers decoded, http and https only.
class CurlHttpTransport : public IHttpTransport {
 public:
  explicit CurlHttpTransport(CurlTransportOptions options = {});
  // No request may be in progress.
  ~CurlHttpTransport() override;
  CurlHttpTransport(const CurlHttpTransport&) = delete;
  CurlHttpTransport& operator=(const CurlHttpTransport&) = delete;

  HttpResponse Get(const std::string& url,
                   const std::vector<std::string>& extraHeaderLines) override;

  // A request in progress ends at once: its connection is shut down under it.
  void AbortTransfers() override;
  void ResumeTransfers() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace velmora
