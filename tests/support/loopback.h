#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace velmora::testing {

// A TCP port on 127.0.0.1 that nothing listened on a moment ago.
int FreeLoopbackPort();

// True once something accepts connections on 127.0.0.1:`port`, false after `timeoutMs`.
bool WaitForListener(int port, int timeoutMs);

struct RawAnswer {
  int status = 0;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;  // as sent (not decoded)
};

// A plain HTTP/1.0 GET written by hand on a socket, independent of the program's client:
// the tests read the simulators' control pages with it.
RawAnswer RawGet(int port, const std::string& target,
                 const std::vector<std::string>& extraHeaderLines = {});

// An HTTP server on 127.0.0.1 that records every request exactly as received and answers
// from a list of scripted raw answers, in order (the last one repeats). Connections are kept
// open, so a client may send several requests on one.
class RawCaptureServer {
 public:
  explicit RawCaptureServer(std::vector<std::string> rawAnswers);
  ~RawCaptureServer();
  RawCaptureServer(const RawCaptureServer&) = delete;
  RawCaptureServer& operator=(const RawCaptureServer&) = delete;

  int Port() const { return port_; }
  // Each request's head: request line and header lines, each ending in CR LF, without the
  // empty line that ends the head.
  std::vector<std::string> Requests() const;

 private:
  void Serve();

  int listener_ = -1;
  int port_ = 0;
  int wake_[2] = {-1, -1};
  std::vector<std::string> answers_;
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

}  // namespace velmora::testing
