// velmora-recorder-sim plays the recorder: its pages carry the markers the program reads, and
// the page requests change its state as the recorder's do.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "command_table/command_table.h"
#include "matching/bit_pattern.h"
#include "platform/http/curl_http_transport.h"
#include "platform/locale/cp932_codec.h"
#include "support/fakes/scan_answers.h"
#include "support/loopback.h"
#include "support/recorder_sim_process.h"
#include "web/http_access.h"
#include "web/recorder_queries.h"
#include "web/vivu_html_parser.h"

namespace velmora {
namespace {

using testing::RawGet;
using testing::RecorderSimProcess;

// Checks the simulator from both sides: page requests go in as a client would send them, while
// State, Log and Control read or change what the simulator holds. Page fetches with a raw request,
// without curl, and records a failure unless the status is 200, yet still returns the body. Tokens
// splits such a page with the program's own parser, so the page must be readable to the program
// itself. Pages are CP932, so names looked for in them are converted first, while State gives
// names in UTF-8.
std::string Page(const RecorderSimProcess& sim, const std::string& page) {
  const auto answer = RawGet(sim.Port(), "/nobody/" + page);
  EXPECT_EQ(answer.status, 200) << page;
  return answer.body;
}

// Every tag and text token of a page, as the program's tokenizer reads it.
std::vector<std::string> Tokens(const std::string& page) {
  TVivuHtmlParser parser(page);
  std::vector<std::string> tokens;
  while (parser.Next() != tkEnd) {
    // TokenText leaves out the angle brackets. The "<" put in front keeps a tag apart from equal
    // text, so a link is looked up as "<a href=..." without its closing ">".
    tokens.push_back((parser.TokenKind() == tkTag ? "<" : "") + parser.TokenText());
  }
  return tokens;
}

TEST(RecorderSim, PageRequestsChangeTheState) {
  RecorderSimProcess sim({});
  EXPECT_EQ(sim.State()["current_tuner"], "1");
  Page(sim, "cnt?d=3");
  Page(sim, "cnt?bt=2");
  const std::string channel = Utf8ToCp932("ＢＳシネマ");
  // A channel is requested by the hash of its CP932 name, so the conversion must come before
  // TextHash.
  Page(sim, "cnt?z=" + std::to_string(TextHash(channel)));
  Page(sim, "cnt?d=1");
  Page(sim, "cnt?bt=1");  // power: tuner 1 is no longer viewed
  auto state = sim.State();
  EXPECT_EQ(state["current_tuner"], "1");
  // Each press is noted as tuner:button, in order: button 2 while tuner 3 was current, then button
  // 1 on tuner 1.
  EXPECT_EQ(state["presses"], "3:2,1:1");
  EXPECT_EQ(state["tuner.3.recording"], "1");
  EXPECT_EQ(state["tuner.3.channel_name"], "ＢＳシネマ");
  EXPECT_EQ(state["viewed"], "");
  // Pages the recorder does not have.
  EXPECT_EQ(RawGet(sim.Port(), "/nobody/cnt?d=7").status, 404);
  EXPECT_EQ(RawGet(sim.Port(), "/nobody/cnt?bt=5").status, 404);
  EXPECT_EQ(RawGet(sim.Port(), "/nobody/cnt?z=x").status, 404);
  EXPECT_EQ(RawGet(sim.Port(), "/other/cnt?").status, 404);
  // The refused requests, bt=5 among them, left the list of presses as it was.
  EXPECT_EQ(sim.State()["presses"], "3:2,1:1");
}

TEST(RecorderSim, TheTunerPageShowsTheCurrentTunerWithoutALinkBeforeTheButtons) {
  RecorderSimProcess sim({});
  const auto tokens = Tokens(Page(sim, "cnt?d=2"));
  // Gives the index of the first match, or tokens.size() if there is none. Being "less than
  // firstButton" therefore also proves that a token exists.
  const auto at = [&](const std::string& token) {
    return std::find(tokens.begin(), tokens.end(), token) - tokens.begin();
  };
  const auto firstButton = at("<a href=\"cnt?bt=1\"");
  EXPECT_LT(at("<a href=\"cnt?d=1\""), firstButton);
  EXPECT_LT(at("<a href=\"cnt?d=3\""), firstButton);
  // An index equal to the size means absent: the current tuner has no link.
  EXPECT_EQ(at("<a href=\"cnt?d=2\""), static_cast<long>(tokens.size()));
  EXPECT_LT(at(Utf8ToCp932("地デジ2")), firstButton);
  for (int k = 1; k <= 4; ++k) {
    EXPECT_LT(at("<a href=\"cnt?bt=" + std::to_string(k) + "\""), static_cast<long>(tokens.size()));
  }
  // The current channel: a "#d8f840" font inside its search-site link, then its name.
  const auto current = at("<font color=\"#d8f840\"");
  // Guards the access to the token after the font tag.
  ASSERT_LT(current + 1, static_cast<long>(tokens.size()));
  EXPECT_EQ(tokens[static_cast<std::size_t>(current + 1)], Utf8ToCp932("さくらテレビ"));
  EXPECT_NE(tokens[static_cast<std::size_t>(current - 1)].find("search.velmora-tv.example"),
            std::string::npos);
}

TEST(RecorderSim, ViewedTunersAreReadByViewingCheck) {
  RecorderSimProcess sim({"--viewed", "1,3"});
  CurlHttpTransport transport;
  testing::NoCredentials credentials;
  HttpAccess access(transport, credentials);
  CommandTable table;
  RecorderQueries queries(
      access, [&] { return sim.BaseUrl(); }, table);
  std::vector<std::string> viewed;
  queries.ViewingCheck(viewed);
  EXPECT_EQ(viewed, (std::vector<std::string>{"cnt?d=1", "cnt?d=3"}));
  sim.Control("/_sim/set?viewed=2");
  // Emptied so that the comparison below sees only what the second call delivers.
  viewed.clear();
  queries.ViewingCheck(viewed);
  EXPECT_EQ(viewed, (std::vector<std::string>{"cnt?d=2"}));
}

TEST(RecorderSim, ReadsADescriptionFile) {
  // The process id keeps test runs at the same time from sharing a file.
  const std::string path =
      (std::filesystem::temp_directory_path() / ("velmora-sim-" + std::to_string(getpid())))
          .string();
  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // simulator starts.
  std::ofstream(path) << "# a small recorder\ntuner 地上波 A\nviewed\nchannel みなと放送\n"
                         "channel-img ロゴ局\nchannel さくら テレビ\ncurrent\ntuner BS\n";
  RecorderSimProcess sim({"--config", path});
  std::filesystem::remove(path);
  auto state = sim.State();
  EXPECT_EQ(state["tuner.1.name"], "地上波 A");
  EXPECT_EQ(state["tuner.1.channels"], "3");
  // "current" applies to the channel line before it, and a name runs to the end of its line, so
  // the space in it is kept.
  EXPECT_EQ(state["tuner.1.channel_name"], "さくら テレビ");
  EXPECT_EQ(state["tuner.2.channels"], "0");
  EXPECT_EQ(state["viewed"], "1");
  const std::string page = Page(sim, "cnt?");
  // The logo channel's image stands between its link and its name.
  EXPECT_NE(page.find("<img src=\"/_sim/logo.png\" alt=\"\" width=\"16\" height=\"16\">" +
                      Utf8ToCp932("ロゴ局")),
            std::string::npos);
}

TEST(RecorderSim, GeneratedChannelsOfATunerHashApart) {
  RecorderSimProcess sim({"--tuners", "2", "--channels", "1000"});
  const auto tokens = Tokens(Page(sim, "cnt?d=2"));
  std::set<std::string> hashes;
  for (const std::string& token : tokens) {
    if (token.rfind("<a href=\"cnt?z=", 0) == 0)
      hashes.insert(token);
  }
  // A set drops duplicates, so two channels with the same hash would leave 999 or fewer.
  EXPECT_EQ(hashes.size(), 1000U);
  EXPECT_EQ(sim.State()["tuner.2.name"], "チューナ2");
}

TEST(RecorderSim, MalformedPagesBreakTheTokenizer) {
  // "gt" puts a stray ">" into the page; "cut" ends it in the middle of a tag.
  RecorderSimProcess sim({"--malformed", "gt:cnt?d=0", "--malformed", "cut:cnt?d=2"});
  EXPECT_THROW(Tokens(Page(sim, "cnt?d=0")), EVivuError);
  const std::string cut = Page(sim, "cnt?d=2");
  EXPECT_EQ(cut.substr(cut.size() - 3), "<a ");
  EXPECT_THROW(Tokens(cut), EVivuError);
  EXPECT_NO_THROW(Tokens(Page(sim, "cnt?d=1")));
  // Faults can also be set while the simulator runs, and cleared.
  sim.Control("/_sim/fault?kind=status&value=503&page=cnt%3Fd%3D1");
  EXPECT_EQ(RawGet(sim.Port(), "/nobody/cnt?d=1").status, 503);
  // Clears the faults given on the command line too, which is why d=0 can be read again below.
  sim.Control("/_sim/fault?clear=1");
  EXPECT_NO_THROW(Tokens(Page(sim, "cnt?d=0")));
  const auto log = sim.Log();
  // The five page requests are d=0, d=2, d=1, the refused d=1 and d=0 again; the control requests
  // are not logged.
  ASSERT_EQ(log.size(), 5U);
  EXPECT_EQ(log[0], "GET /nobody/cnt?d=0 auth=- cookie=no status=200 fault=gt");
}

}  // namespace
}  // namespace velmora
