#include "web/url_path.h"

#include <gtest/gtest.h>

#include "support/case_name.h"

namespace velmora {
namespace {

struct UrlPathCase {
  const char* url;
  const char* path;
};

class UrlPathTest : public ::testing::TestWithParam<UrlPathCase> {};

TEST_P(UrlPathTest, GivesThePathFromTheFirstSlashAfterRemovingHttp) {
  EXPECT_EQ(UrlPath(GetParam().url), GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UrlPathTest,
    ::testing::Values(UrlPathCase{"http://127.0.0.1:8969/nobody/cnt?d=3", "/nobody/cnt?d=3"},
                      UrlPathCase{"http://recorder/nobody/cnt?", "/nobody/cnt?"},
                      UrlPathCase{"http://host:8969/", "/"}, UrlPathCase{"http://host:8969", ""},
                      UrlPathCase{"", ""}, UrlPathCase{"host/a/b?c=/d", "/a/b?c=/d"},
                      // The query keeps everything, even a second scheme: every "http://" goes.
                      UrlPathCase{"http://h/p?u=http://x/y", "/p?u=x/y"},
                      // Only the lower-case scheme is removed.
                      UrlPathCase{"HTTP://host/p", "//host/p"},
                      // https keeps its scheme name: the path starts at its "//".
                      UrlPathCase{"https://host:8969/nobody/cnt?d=1", "//host:8969/nobody/cnt?d=1"},
                      // Removal is one left-to-right pass, not repeated on its own result.
                      UrlPathCase{"hthttp://tp://h/p", "//h/p"}),
    // Two addresses may share their words: the index tells them apart.
    [](const auto& testInfo) {
      return std::to_string(testInfo.index) + "_" + testing::Words(testInfo.param.url);
    });

}  // namespace
}  // namespace velmora
