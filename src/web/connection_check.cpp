/*
 * Tests whether the recorder can be reached by fetching a numbered test page; only a status of
 * exactly 200 counts as success.
 */
#include "web/connection_check.h"

#include "common/core_texts.h"
#include "web/web_pages.h"

namespace velmora {

bool ConnectionCheck::Run(std::string_view address) {
  std::string url(address);
  url.append(kPageTest).append(std::to_string(counter_));
  fetcher_.GetHTML(url);
  // Read straight after the fetch on the same thread, since the next fetch replaces it.
  const bool reachable = fetcher_.LastStatus() == 200;
  ++counter_;
  return reachable;
}

std::string_view ConnectionCheck::ResultText(bool reachable) {
  return reachable ? kTextConnectionOk : kTextConnectionFailed;
}

}  // namespace velmora
