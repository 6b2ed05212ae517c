#include "session/recorder_link.h"

#include <gtest/gtest.h>

#include "web/fakes/scripted_http_transport.h"

namespace velmora {
namespace {

using testing::ScriptedHttpTransport;

constexpr const char* kUrl = "http://127.0.0.1:8969/nobody/cnt?test=0";

// The access options dialog writes what the user types into the settings at once; the next
// challenge must be answered with that, not with what the link was made with.
TEST(RecorderLinkTest, EachChallengeIsAnsweredWithTheCredentialsTheSettingsHoldThen) {
  ScriptedHttpTransport transport;
  CommandTable table;
  SettingsHolder settings;
  settings.Update([](Settings& s) {
    s.App.AccessID = "velmora";
    s.App.AccessPassword = "one";
  });
  RecorderLink link(transport, table, settings);

  for (int round = 0; round < 2; ++round) {
    transport.Push(ScriptedHttpTransport::Challenge({"Basic realm=\"Velmora\""}));
    transport.Push(ScriptedHttpTransport::Answer(200, "<html>ok</html>"));
  }
  const ConnectionOutcome first = link.TestConnection(kUrl);
  settings.Update([](Settings& s) {
    s.App.AccessID = "viewer";
    s.App.AccessPassword = "two";
  });
  const ConnectionOutcome second = link.TestConnection(kUrl);

  EXPECT_TRUE(first.Reachable);
  EXPECT_TRUE(second.Reachable);
  const auto requests = transport.Requests();
  ASSERT_EQ(requests.size(), 4U);
  ASSERT_FALSE(requests[1].lines.empty());
  ASSERT_FALSE(requests[3].lines.empty());
  EXPECT_EQ(requests[1].lines.back(), "Authorization: Basic dmVsbW9yYTpvbmU=");  // velmora:one
  EXPECT_EQ(requests[3].lines.back(), "Authorization: Basic dmlld2VyOnR3bw==");  // viewer:two
}

// What a page request came to, as the command-line program's "page" prints it.
TEST(RecorderLinkTest, APageTellsItsStatusAndTheTransportsReasonOnlyWhenNoAnswerCame) {
  ScriptedHttpTransport transport;
  CommandTable table;
  SettingsHolder settings;
  RecorderLink link(transport, table, settings);

  transport.Push(ScriptedHttpTransport::Answer(200, "<html>page</html>"));
  transport.Push(ScriptedHttpTransport::Answer(500, "<html>broken</html>"));
  transport.Push(ScriptedHttpTransport::Failure());
  const PageOutcome ok = link.FetchPage(kUrl);
  const PageOutcome failed = link.FetchPage(kUrl);
  const PageOutcome unanswered = link.FetchPage(kUrl);

  EXPECT_EQ(ok.Text, "<html>page</html>");
  EXPECT_TRUE(ok.Succeeded());
  EXPECT_EQ(ok.Reason, "");
  EXPECT_EQ(failed.Text, "") << "no page but a success's";
  EXPECT_EQ(failed.Status, 500);
  EXPECT_FALSE(failed.Succeeded());
  EXPECT_EQ(failed.Reason, "");
  EXPECT_EQ(unanswered.Status, 0);
  EXPECT_EQ(unanswered.Reason, "connection refused");
}

}  // namespace
}  // namespace velmora
