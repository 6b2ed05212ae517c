#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "web/page_fetcher.h"

namespace velmora::testing {

// A recorder as a fixed set of pages: GetHTML answers the page scripted for the URL, or the
// empty page (status 404) like an unreachable recorder or an unknown page. Every requested
// URL is recorded in order.
class ScriptedPageFetcher : public IPageFetcher {
 public:
  void SetPage(const std::string& url, std::string page) { pages_[url] = std::move(page); }
  // Runs before each fetch: lets a test change the scripted pages while a scan goes on.
  void OnFetch(std::function<void(const std::string& url)> hook) { hook_ = std::move(hook); }

  std::string GetHTML(const std::string& url) override {
    if (hook_)
      hook_(url);
    std::lock_guard lock(mutex_);
    requests_.push_back(url);
    const auto found = pages_.find(url);
    if (found == pages_.end()) {
      lastStatus_ = 404;
      return {};
    }
    lastStatus_ = 200;
    return found->second;
  }
  int LastStatus() const override { return lastStatus_; }

  std::vector<std::string> Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string> pages_;
  std::vector<std::string> requests_;
  std::function<void(const std::string&)> hook_;
  int lastStatus_ = 0;
};

}  // namespace velmora::testing
