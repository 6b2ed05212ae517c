#pragma once

#include <string>
#include <string_view>

#include "web/page_fetcher.h"

namespace velmora {

// The connection test of the access options dialog: it requests "cnt?test=" plus a counter
// under the address shown in the dialog; status 200 means the recorder is reachable. The
// counter starts at 0 when the dialog is created and rises after every test, whatever its
// outcome, so that consecutive tests request cnt?test=0, cnt?test=1, ...
class ConnectionCheck {
 public:
  explicit ConnectionCheck(IPageFetcher& fetcher) : fetcher_(fetcher) {}

  // Runs one test against `address` (a control address ending in "/"); true when reachable.
  bool Run(std::string_view address);

  int Counter() const { return counter_; }

  // "接続が確認できました。" or "接続に失敗しました。" (code page 932).
  static std::string_view ResultText(bool reachable);

 private:
  IPageFetcher& fetcher_;
  int counter_ = 0;
};

}  // namespace velmora
