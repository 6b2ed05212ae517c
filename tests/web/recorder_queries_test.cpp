/*
 * Checks the two questions the program answers by reading the recorder's web pages: which tuners
 * are being viewed, and which tuner is current. A test stores a page in a scripted fetcher under
 * its exact URL, builds RecorderQueries from that fetcher, a callback for the control address and
 * a command table, and compares both the result and the requested URLs. ViewingCheck works from
 * the page alone, while CurrentDevice compares the captions on the page with the tuner commands in
 * the table.
 */
#include "web/recorder_queries.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "command_table/command_category.h"
#include "support/fakes/scripted_page_fetcher.h"
#include "web/vivu_html_parser.h"

namespace velmora {
namespace {

using testing::ScriptedPageFetcher;

// Ends in a slash because the queries append "cnt?d=0" or "cnt?" directly.
const std::string kAddress = "http://127.0.0.1:8969/nobody/";

// ViewingCheck ------------------------------------------------------------------------------

struct ViewingCase {
  const char* name;
  std::optional<std::string> page;  // none: the recorder does not answer
  std::vector<std::string> expected;
};

// A td tag containing "#ce9886" sets a flag, and the next tag starting with "a" that contains
// "cnt?d=" is listed and clears it. Up to two characters after the marker are taken, stopping at a
// quote or at the end of the tag: "cnt?d=123" gives "cnt?d=12" and "cnt?d=7" stays whole. Other
// tags and text in between leave the flag set, so a viewed cell without a link passes it on to the
// next tuner link.
const ViewingCase kViewingCases[] = {
    {"UnreachableRecorder", std::nullopt, {}},
    {"NoViewedCell", "<table><tr><td><a href=\"cnt?d=1\">T1</a></td></tr></table>", {}},
    {"ViewedCellThenTwoDigits", "<td bgcolor=\"#ce9886\"><a href=\"cnt?d=12\">T</a>", {"cnt?d=12"}},
    {"ThirdDigitIsDropped", "<td bgcolor=\"#ce9886\"><a href=\"cnt?d=123\">T</a>", {"cnt?d=12"}},
    {"OneDigit", "<td bgcolor=\"#ce9886\"><a href=\"cnt?d=3\">T</a>", {"cnt?d=3"}},
    {"QuoteRightAfter", "<td bgcolor=\"#ce9886\"><a href=\"cnt?d=\">T</a>", {"cnt?d="}},
    {"DigitThenQuote", "<td bgcolor=\"#ce9886\"><a href=\"cnt?d=7\">T</a>", {"cnt?d=7"}},
    {"TagTextEndsAfterOneCharacter", "<td #ce9886><a cnt?d=5>", {"cnt?d=5"}},
    {"TagTextEndsAtMarker", "<td #ce9886><a cnt?d=>", {"cnt?d="}},
    {"FlagSurvivesOtherLinks",
     "<td bgcolor=\"#ce9886\"><a href=\"x.html\">x</a><a href=\"cnt?bt=1\">b</a>"
     "<a href=\"cnt?d=4\">T4</a>",
     {"cnt?d=4"}},
    {"FlagSurvivesPlainCellsAndText",
     "<td bgcolor=\"#ce9886\">viewing</td><td><a href=\"cnt?d=2\">T2</a>",
     {"cnt?d=2"}},
    {"LinkClearsFlag",
     "<td bgcolor=\"#ce9886\"><a href=\"cnt?d=1\">T1</a><td><a href=\"cnt?d=2\">T2</a>",
     {"cnt?d=1"}},
    {"TwoViewedTunersInPageOrder",
     "<td bgcolor=\"#ce9886\"><a href=\"cnt?d=3\">T3</a><td><a href=\"cnt?d=1\">T1</a>"
     "<td bgcolor=\"#ce9886\"><a href=\"cnt?d=10\">T10</a>",
     {"cnt?d=3", "cnt?d=10"}},
    {"UpperCaseTagNames", "<TD BGCOLOR=\"#ce9886\"><A HREF=\"cnt?d=4\">T</A>", {"cnt?d=4"}},
    {"ColourIsCaseSensitive", "<td bgcolor=\"#CE9886\"><a href=\"cnt?d=4\">T</a>", {}},
    {"ColourOutsideACellDoesNotCount", "<font color=\"#ce9886\"><a href=\"cnt?d=4\">T</a>", {}},
    {"MarkerInTextDoesNotCount", "<td bgcolor=\"#ce9886\">cnt?d=4", {}},
    {"AnyTagStartingWithAIsALink",
     "<td bgcolor=\"#ce9886\"><link href=\"cnt?d=4\"><area href=\"cnt?d=5\">",
     {"cnt?d=5"}},
    {"ImageIsNoLink", "<td bgcolor=\"#ce9886\"><img src=\"cnt?d=4\">", {}},
};

class ViewingCheckCases : public ::testing::TestWithParam<ViewingCase> {};

TEST_P(ViewingCheckCases, ListsTheViewedTuners) {
  const ViewingCase& c = GetParam();
  ScriptedPageFetcher fetcher;
  // With no page stored, the fetcher plays a recorder that does not answer.
  if (c.page)
    fetcher.SetPage(kAddress + "cnt?d=0", *c.page);
  // Left empty, because the expected list comes from the page alone.
  CommandTable table;
  RecorderQueries queries(
      fetcher, [] { return kAddress; }, table);
  std::vector<std::string> list;
  queries.ViewingCheck(list);
  EXPECT_EQ(list, c.expected);
  // Exactly one request in every case, so an unreachable recorder is not asked a second time.
  EXPECT_EQ(fetcher.Requests(), std::vector<std::string>{kAddress + "cnt?d=0"});
}

INSTANTIATE_TEST_SUITE_P(Pages, ViewingCheckCases, ::testing::ValuesIn(kViewingCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The list is not cleared first; a caller that wants just the current state has to empty it before
// the call.
TEST(ViewingCheckTest, AppendsToTheCallersList) {
  ScriptedPageFetcher fetcher;
  fetcher.SetPage(kAddress + "cnt?d=0", "<td bgcolor=\"#ce9886\"><a href=\"cnt?d=2\">T</a>");
  CommandTable table;
  RecorderQueries queries(
      fetcher, [] { return kAddress; }, table);
  std::vector<std::string> list{"earlier"};
  queries.ViewingCheck(list);
  EXPECT_EQ(list, (std::vector<std::string>{"earlier", "cnt?d=2"}));
}

// The bare ">" in the text breaks the tokenizer after the viewed link has been read. Entries go
// into the caller's list as they are found and are not taken back, so whoever catches the error
// may hold a partial list.
TEST(ViewingCheckTest, MalformedPagePassesTheErrorKeepingWhatWasFound) {
  ScriptedPageFetcher fetcher;
  fetcher.SetPage(kAddress + "cnt?d=0", "<td bgcolor=\"#ce9886\"><a href=\"cnt?d=2\">T</a> x > y");
  CommandTable table;
  RecorderQueries queries(
      fetcher, [] { return kAddress; }, table);
  std::vector<std::string> list;
  EXPECT_THROW(queries.ViewingCheck(list), EVivuError);
  EXPECT_EQ(list, std::vector<std::string>{"cnt?d=2"});
}

// CurrentDevice -----------------------------------------------------------------------------

CommandPtr Record(TCommandCategory category, std::string caption, std::string command) {
  // Sets the three fields these tests use and leaves the rest at their defaults.
  auto record = std::make_shared<TVelmoraCommands>();
  record->Category = category;
  record->Caption = std::move(caption);
  record->Command = std::move(command);
  return record;
}

struct TunerRow {
  std::string caption;
  std::string command;
};

// The tuners of a table, with other kinds of records between them that must be passed over.
void FillTable(CommandTable& table, const std::vector<TunerRow>& tuners) {
  // Position 0 holds the test record and each tuner then fills three places, so tuner i (from 0)
  // stands at 1 + 3 * i and tuner B at 4. The control and channel records repeat the tuner's
  // caption on purpose: a search by caption without the category would find them as well.
  table.Append(Record(ccTest, "test", "Command"));
  for (const TunerRow& tuner : tuners) {
    table.Append(Record(ccTunerSelect, tuner.caption, tuner.command));
    table.Append(Record(ccControl, tuner.caption, "cnt?bt=1"));
    table.Append(Record(ccChannelSelect, tuner.caption, "cnt?z=1"));
  }
}

// The page of the current tuner: every other tuner linked, then the buttons, then a channel.
std::string CurrentPage(const std::vector<std::string>& linked, const std::string& current) {
  std::string page = "<html><body><table><tr>";
  // The current tuner's name is plain text without a link, and that missing link is what marks it
  // as current.
  page += "<td><b>" + current + "</b></td>";
  // The links are numbered by their place in this list, so with A and C linked, C gets "cnt?d=2"
  // although its command is "cnt?d=3". The cases still hold because tuners are matched by caption.
  for (std::size_t i = 0; i < linked.size(); ++i) {
    page += "<td><a href=\"cnt?d=" + std::to_string(i + 1) + "\">" + linked[i] + "</a></td>\r\n";
  }
  // The "cnt?bt=1" link is where the reading of tuner links ends, so it must come after them.
  page += "</tr></table><a href=\"cnt?bt=1\">P</a><a href=\"cnt?bt=2\">R</a>";
  page += "<a href=\"http://search.velmora-tv.example/?c=1\">CH1</a></body></html>";
  return page;
}

// Has to stand above kDeviceCases, which copies it while the file's globals are initialized from
// top to bottom.
const std::vector<TunerRow> kThreeTuners{{"A", "cnt?d=1"}, {"B", "cnt?d=2"}, {"C", "cnt?d=3"}};

struct DeviceCase {
  const char* name;
  std::vector<TunerRow> tuners;
  std::optional<std::string> page;
  // 0 asks for the current tuner itself, a positive number for the next one and a negative number
  // for the previous one; the size does not matter.
  int direction;
  // The place of the current tuner among the tuner records, not of the neighbour that is returned;
  // -1 when there is none.
  int expectedIndex;
  std::optional<std::string> expectedCaption;  // of the command; none: no command
};

// The current tuner is the first one whose caption was not seen as a tuner link. With A and C
// linked, B is current at index 1; direction 1 then gives command C, but the index stays 1. From C
// at index 2 the step to 3 wraps round to A. If no page comes, nothing counts as linked, so A at
// index 0 is taken and direction 1 gives B. Just the first text after a "cnt?d=" link is matched,
// and it marks all tuners with that caption.
const DeviceCase kDeviceCases[] = {
    {"OwnCommandWithDirectionZero", kThreeTuners, CurrentPage({"A", "C"}, "B"), 0, 1, "B"},
    {"NextTuner", kThreeTuners, CurrentPage({"A", "C"}, "B"), 1, 1, "C"},
    {"PreviousTuner", kThreeTuners, CurrentPage({"A", "C"}, "B"), -1, 1, "A"},
    {"OnlyTheSignCounts", kThreeTuners, CurrentPage({"A", "C"}, "B"), 7, 1, "C"},
    {"OnlyTheSignCountsBackwards", kThreeTuners, CurrentPage({"A", "C"}, "B"), -9, 1, "A"},
    {"LastWrapsToFirst", kThreeTuners, CurrentPage({"A", "B"}, "C"), 1, 2, "A"},
    {"FirstWrapsToLast", kThreeTuners, CurrentPage({"B", "C"}, "A"), -1, 0, "C"},
    {"OneTunerStepsToItself", {{"A", "cnt?d=1"}}, CurrentPage({}, "A"), 1, 0, "A"},
    {"UnreachableRecorderTakesTheFirst", kThreeTuners, std::nullopt, 1, 0, "B"},
    {"NoTunerCommands", {}, CurrentPage({"A"}, "B"), 0, -1, std::nullopt},
    {"NoTunerCommandsAndNoPage", {}, std::nullopt, 1, -1, std::nullopt},
    {"EveryTunerLinked", kThreeTuners, CurrentPage({"A", "B", "C"}, "D"), 0, -1, std::nullopt},
    {"SameCaptionMarkedTogether",
     {{"A", "cnt?d=1"}, {"A", "cnt?d=4"}, {"B", "cnt?d=2"}},
     CurrentPage({"A"}, "B"),
     0,
     2,
     "B"},
    {"TunerLinkAfterButtonLinkIsNotSeen", kThreeTuners,
     "<a href=\"cnt?d=1\">A</a><a href=\"cnt?d=2\">B</a><a href=\"cnt?bt=1\">P</a>"
     "<a href=\"cnt?d=3\">C</a>",
     0, 2, "C"},
    {"LinkHoldingBothMarkersEndsTheList", kThreeTuners,
     "<a href=\"cnt?d=1\">A</a><a href=\"cnt?d=2&cnt?bt=1\">B</a><a href=\"cnt?d=3\">C</a>", 0, 1,
     "B"},
    {"TextAfterOtherLinkIsIgnored", kThreeTuners,
     "<a href=\"other.html\">A</a><a href=\"cnt?d=2\">B</a><a href=\"cnt?d=3\">C</a>", 0, 0, "A"},
    {"TextWithoutLinkIsIgnored", kThreeTuners, "A<a href=\"cnt?d=2\">B</a>C", 0, 0, "A"},
    {"OnlyTheFirstTextAfterALinkCounts", kThreeTuners,
     "<a href=\"cnt?d=1\">A</a>B<b>C</b><a href=\"cnt?bt=1\">P</a>", 0, 1, "B"},
    {"TagsBetweenLinkAndTextKeepTheFlag", kThreeTuners,
     "<a href=\"cnt?d=1\"><font color=red>A</font></a><a href=\"cnt?d=3\"><b>C</b></a>", 0, 1, "B"},
    {"CaptionMustMatchByteForByte", kThreeTuners,
     "<a href=\"cnt?d=1\">A </a><a href=\"cnt?d=2\">b</a><a href=\"cnt?d=3\">C</a>", 0, 0, "A"},
    {"UpperCaseLink", kThreeTuners, "<A HREF=\"cnt?d=1\">A</A><A HREF=\"cnt?d=2\">B</A>", 0, 2,
     "C"},
};

class CurrentDeviceCases : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(CurrentDeviceCases, FindsTheCurrentTunerAndItsNeighbour) {
  const DeviceCase& c = GetParam();
  ScriptedPageFetcher fetcher;
  if (c.page)
    fetcher.SetPage(kAddress + "cnt?", *c.page);
  CommandTable table;
  FillTable(table, c.tuners);
  RecorderQueries queries(
      fetcher, [] { return kAddress; }, table);
  // Starts with a record in it, so that a null afterwards proves the call cleared it.
  CommandPtr command = Record(ccTest, "left over", "");
  const int index = queries.CurrentDevice(command, c.direction);
  EXPECT_EQ(index, c.expectedIndex);
  if (c.expectedCaption) {
    ASSERT_NE(command, nullptr);
    // The caption alone would not do, since the control and channel records next to the tuner
    // share it.
    EXPECT_EQ(command->Category, ccTunerSelect);
    EXPECT_EQ(command->Caption, *c.expectedCaption);
  } else {
    EXPECT_EQ(command, nullptr);
  }
  EXPECT_EQ(fetcher.Requests(), std::vector<std::string>{kAddress + "cnt?"});
}

INSTANTIATE_TEST_SUITE_P(Pages, CurrentDeviceCases, ::testing::ValuesIn(kDeviceCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(CurrentDeviceTest, GivesTheTablesOwnRecord) {
  ScriptedPageFetcher fetcher;
  fetcher.SetPage(kAddress + "cnt?", CurrentPage({"A", "C"}, "B"));
  CommandTable table;
  FillTable(table, kThreeTuners);
  RecorderQueries queries(
      fetcher, [] { return kAddress; }, table);
  CommandPtr command;
  ASSERT_EQ(queries.CurrentDevice(command, 0), 1);
  // Index 1 counts tuners, while 4 is the table position 1 + 3 * 1. Comparing the pointers shows
  // that the table's own object comes back, not an equal copy.
  EXPECT_EQ(command, table.At(4));
}

TEST(CurrentDeviceTest, MalformedPagePassesTheErrorAndGivesNoCommand) {
  ScriptedPageFetcher fetcher;
  // The page breaks off inside its second tag, after one tuner link has been read properly.
  fetcher.SetPage(kAddress + "cnt?", "<a href=\"cnt?d=1\">A</a><a href=\"cnt?d=2\"");
  CommandTable table;
  FillTable(table, kThreeTuners);
  RecorderQueries queries(
      fetcher, [] { return kAddress; }, table);
  // A valid record goes in and null comes out even though the call throws, so a caller that
  // catches the error cannot go on with an old command.
  CommandPtr command = table.At(1);
  EXPECT_THROW(queries.CurrentDevice(command, 0), EVivuError);
  EXPECT_EQ(command, nullptr);
}

// The address may change while the program runs, so it must be asked for at each query and not
// stored when the object is built. The callback returns the local variable by reference capture,
// which is how the change in the middle reaches the queries.
TEST(RecorderQueriesTest, ReadsTheControlAddressAtEachCall) {
  ScriptedPageFetcher fetcher;
  CommandTable table;
  std::string address = "http://127.0.0.1:1/a/";
  RecorderQueries queries(
      fetcher, [&] { return address; }, table);
  std::vector<std::string> list;
  queries.ViewingCheck(list);
  address = "http://127.0.0.1:2/b/";
  CommandPtr command;
  queries.CurrentDevice(command, 0);
  queries.ViewingCheck(list);
  EXPECT_EQ(fetcher.Requests(),
            (std::vector<std::string>{"http://127.0.0.1:1/a/cnt?d=0", "http://127.0.0.1:2/b/cnt?",
                                      "http://127.0.0.1:2/b/cnt?d=0"}));
}

}  // namespace
}  // namespace velmora
