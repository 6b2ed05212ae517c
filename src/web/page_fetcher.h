#pragma once

#include <string>

namespace velmora {

// GetHTML: one page of the recorder's web interface. Never raises; a failed fetch is an
// empty page. Implemented by the HTTP access layer; tests use scripted fakes.
class IPageFetcher {
 public:
  virtual ~IPageFetcher() = default;
  virtual std::string GetHTML(const std::string& url) = 0;
  // The status code of the last answer received, 0 when none came.
  virtual int LastStatus() const = 0;
  // Why the last fetch got no answer (a time-out, a refused connection, an answer too large or
  // broken), for the user; empty when an answer came or nothing more is known.
  virtual std::string LastError() const { return {}; }
};

}  // namespace velmora
