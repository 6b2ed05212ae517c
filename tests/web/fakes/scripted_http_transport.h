/*
 * Replaces the network behind the HTTP transport interface. A test pushes responses, the code
 * under test takes them in the same order through Get, and Requests then shows what was asked. One
 * mutex guards both the queue and the request log, so these calls may come from different threads.
 */
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "web/http_transport.h"

namespace velmora::testing {

// An HTTP transport that answers from a queue of scripted responses (a 404 once the queue is
// empty) and records every request with its extra header lines.
class ScriptedHttpTransport : public IHttpTransport {
 public:
  struct Request {
    std::string url;
    std::vector<std::string> lines;
  };

  void Push(HttpResponse response) {
    const std::lock_guard lock(mutex_);
    responses_.push_back(std::move(response));
  }

  HttpResponse Get(const std::string& url, const std::vector<std::string>& lines) override {
    const std::lock_guard lock(mutex_);
    // The request is recorded before the queue is looked at, so one that gets the fallback 404
    // appears in the log too.
    requests_.push_back({url, lines});
    if (responses_.empty())
      return Answer(404, "");
    HttpResponse response = std::move(responses_.front());
    responses_.pop_front();
    return response;
  }

  // Returns a copy made under the lock, so the caller can read it while further requests arrive.
  std::vector<Request> Requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
  }

  static HttpResponse Answer(int status, std::string body,
                             std::vector<std::pair<std::string, std::string>> headers = {}) {
    HttpResponse response;
    response.Completed = true;
    response.Status = status;
    response.Body = std::move(body);
    response.Headers = std::move(headers);
    return response;
  }

  // Each value becomes a header of its own, in the order given, so one 401 can offer several
  // schemes.
  static HttpResponse Challenge(std::vector<std::string> values) {
    std::vector<std::pair<std::string, std::string>> headers{{"Content-Type", "text/html"}};
    for (std::string& value : values)
      headers.emplace_back("WWW-Authenticate", std::move(value));
    return Answer(401, "<html>401</html>", std::move(headers));
  }

  static HttpResponse Failure() {
    HttpResponse response;
    response.Error = "connection refused";
    return response;
  }

 private:
  mutable std::mutex mutex_;
  std::deque<HttpResponse> responses_;
  std::vector<Request> requests_;
};

}  // namespace velmora::testing
