/*
 * Runs ConnectionCheck against a scripted fetcher to show that every run asks for a page whose
 * query carries the current counter, and that the counter rises after a failed run too.
 */
#include "web/connection_check.h"

#include <gtest/gtest.h>

#include "common/core_texts.h"
#include "support/fakes/scripted_page_fetcher.h"

namespace velmora {
namespace {

constexpr const char* kAddress = "http://127.0.0.1:8969/nobody/";

TEST(ConnectionCheck, RequestsTheCounterPageAndRaisesTheCounterWhateverTheOutcome) {
  testing::ScriptedPageFetcher fetcher;  // 200 for scripted pages, 404 for others
  fetcher.SetPage(std::string(kAddress) + "cnt?test=0", "ok");
  // The page for test=1 is left unscripted, so the second run meets the 404 and returns false. The
  // third run still asks for test=2, which proves that the failed run counted.
  fetcher.SetPage(std::string(kAddress) + "cnt?test=2", "");
  ConnectionCheck test(fetcher);
  EXPECT_EQ(test.Counter(), 0);
  EXPECT_TRUE(test.Run(kAddress));
  EXPECT_FALSE(test.Run(kAddress));
  EXPECT_TRUE(test.Run(kAddress));  // an empty page with status 200 is reachable
  EXPECT_EQ(test.Counter(), 3);
  EXPECT_EQ(fetcher.Requests(), (std::vector<std::string>{std::string(kAddress) + "cnt?test=0",
                                                          std::string(kAddress) + "cnt?test=1",
                                                          std::string(kAddress) + "cnt?test=2"}));
}

TEST(ConnectionCheck, ResultTexts) {
  EXPECT_EQ(ConnectionCheck::ResultText(true), kTextConnectionOk);
  EXPECT_EQ(ConnectionCheck::ResultText(false), kTextConnectionFailed);
}

}  // namespace
}  // namespace velmora
