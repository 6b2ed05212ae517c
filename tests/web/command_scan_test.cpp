/*
 * Checks the scan that reads a recorder's pages and fills the command table. A scan fetches the
 * tuner list, then the page of each tuner it names, and adds or merges records on the way; the
 * global records come last. The tests script the pages in a fake fetcher, run the scan, and
 * compare the table's rows, the requested addresses and the counts in the result. They also cover
 * resets, stops, failed or malformed pages, and other threads reading the table meanwhile.
 */
#include "web/command_scan.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "common/core_texts.h"
#include "matching/bit_pattern.h"
#include "support/fakes/scripted_page_fetcher.h"
#include "web/fakes/expected_scan_rows.h"
#include "web/fakes/fake_recorder_pages.h"

namespace velmora {
namespace {

using testing::FakeTuner;
using testing::GlobalRows;
using testing::Join;
using testing::Row;
using testing::Rows;
using testing::ScriptedPageFetcher;
using testing::ScriptRecorder;
using testing::TestRow;
using testing::TunerRows;

// Ends with a slash because page names are appended to it directly.
const std::string kAddress = "http://127.0.0.1:8969/nobody/";
// Tuner and channel names as the recorder sends them, in code page 932.
const std::string kTerrestrial = "\x92\x6e\x8f\xe3\x83\x66\x83\x57";  // 地上デジ
const std::string kNhk = "\x82\x6d\x82\x67\x82\x6a";                  // ＮＨＫ
// The part of the parse error message before its "%s". The tests append the rest of the page that
// the parser could not read.
const std::string kPrefix(std::string_view(kTextHtmlParseFailed)
                              .substr(0, std::string_view(kTextHtmlParseFailed).find("%s")));

// Gives one fixed answer to the reset question and counts how often it was asked.
class ScriptedQuestions : public IScanQuestions {
 public:
  explicit ScriptedQuestions(bool answer) : answer_(answer) {}
  bool ConfirmReset() override {
    ++asked;
    return answer_;
  }
  int asked = 0;

 private:
  bool answer_;
};

// Two tuners with three channels in all. A first scan makes 54 records of it: 1 test record, 2
// tuners, 6 + 2 and 6 + 1 records for the tuners' pages, and 36 global ones.
const std::vector<FakeTuner> kSmallRecorder{
    {1, kTerrestrial, {kNhk, "TBS"}, true},
    {12, "BS", {"BS1"}},
};

// Both tuner records stand before the records of either tuner's page, because the whole list is
// registered before the first tuner page is read.
std::vector<Row> SmallRecorderRows() {
  return Join({TestRow(),
               {{0, 0, kTerrestrial, "cnt?d=1", 0, "", ""}, {0, 0, "BS", "cnt?d=12", 0, "", ""}},
               TunerRows(kTerrestrial, "cnt?d=1", {kNhk, "TBS"}),
               TunerRows("BS", "cnt?d=12", {"BS1"}),
               GlobalRows()});
}

// The fetcher and the table live as long as the test, so a second Scan() meets the records of the
// first, and Requests() lists the addresses of both.
struct ScanFixture : ::testing::Test {
  ScanResult Scan(bool reset = false, bool answer = true) {
    // Replaced for each scan, so asked counts only the latest one.
    questions = ScriptedQuestions(answer);
    return CommandScan(fetcher, table, questions).Run(kAddress, reset);
  }
  std::vector<std::string> Urls(std::initializer_list<const char*> pages) {
    std::vector<std::string> urls;
    for (const char* page : pages)
      urls.push_back(kAddress + page);
    return urls;
  }

  ScriptedPageFetcher fetcher;
  CommandTable table;
  ScriptedQuestions questions{true};
};

TEST_F(ScanFixture, SmallRecorderGivesEveryRecordInOrder) {
  ScriptRecorder(fetcher, kAddress, kSmallRecorder);
  const ScanResult result = Scan();
  EXPECT_EQ(Rows(table), SmallRecorderRows());
  EXPECT_EQ(fetcher.Requests(), Urls({"cnt?d=0", "cnt?d=1", "cnt?d=12"}));
  EXPECT_FALSE(result.Cancelled);
  EXPECT_FALSE(result.Error);
  EXPECT_EQ(result.TunersFound, 2);
  EXPECT_EQ(result.ChannelsRegistered, 3);
  EXPECT_EQ(result.RecordsAdded, 54);
  EXPECT_EQ(result.RecordsMerged, 0);
  // Without a reset there is nothing to confirm.
  EXPECT_EQ(questions.asked, 0);
  // Scanned records are new records: nothing learned, derived texts not yet computed.
  const CommandPtr first = table.At(0);
  EXPECT_EQ(first->RemoteData, RemoteDataBlock{});
  EXPECT_EQ(first->Memo, "");
  EXPECT_EQ(first->HotKey, 0);
}

// The program closes while a scan is under way: the scan stops after the page it was reading.
// What came from the pages read stays; nothing comes from the page that was cut off, nor from
// the pages never fetched.
TEST_F(ScanFixture, AStopBetweenPagesKeepsOnlyWhatThePagesReadGave) {
  // Requests a stop once the given page is reported, and goes on requesting it. Page 0 is the
  // tuner list, and the tuners count from 1.
  class StopAtTuner final : public IScanProgress {
   public:
    explicit StopAtTuner(int tuner) : tuner_(tuner) {}
    void OnPage(int tunerIndex, int) override { stop_ = stop_ || tunerIndex == tuner_; }
    bool StopRequested() override { return stop_; }

   private:
    int tuner_;
    bool stop_ = false;
  };
  ScriptRecorder(fetcher, kAddress, kSmallRecorder);
  for (const int stopAt : {0, 1, 2}) {
    // Each round needs an empty table, or records of the round before would show up in the rows.
    table.Clear();
    StopAtTuner progress(stopAt);
    const ScanResult result =
        CommandScan(fetcher, table, questions, &progress).Run(kAddress, false);
    EXPECT_TRUE(result.Interrupted);
    std::vector<Row> expected;
    // Stopped at the list, the scan leaves no records at all. Stopped at the first tuner, it
    // leaves the test record and the tuners from the list.
    if (stopAt >= 1) {
      expected =
          Join({TestRow(),
                {{0, 0, kTerrestrial, "cnt?d=1", 0, "", ""}, {0, 0, "BS", "cnt?d=12", 0, "", ""}}});
    }
    if (stopAt >= 2)
      expected = Join({expected, TunerRows(kTerrestrial, "cnt?d=1", {kNhk, "TBS"})});
    // The global records are missing in every round, since a stopped scan does not get as far as
    // them.
    EXPECT_EQ(Rows(table), expected) << "stopped at page " << stopAt;
  }
}

TEST_F(ScanFixture, SecondScanKeepsLearnedDataAndAppendsANewTuner) {
  ScriptRecorder(fetcher, kAddress, kSmallRecorder);
  Scan();
  // Taken before the edits below, so the later comparison also shows that the two changed Command
  // texts are emptied again.
  const std::vector<Row> firstRows = Rows(table);
  RemoteDataBlock signal{};
  signal[3] = 0x5a;
  {
    // Held only to the end of this block, so that the scan further down can get at the table.
    auto access = table.Lock();
    for (std::size_t i = 0; i < access.Count(); ++i) {
      access.At(i)->Memo = "memo " + std::to_string(i);
      access.At(i)->HotKey = static_cast<std::int32_t>(i);
      // Gives each record its own signal, so that data ending up in the wrong record would be
      // noticed. The indexes run to 53 and fit a byte.
      signal[0] = static_cast<std::uint8_t>(i);
      access.At(i)->SetRemoteData(signal);
    }
    // The user's command lines and shortcut texts, which a scan empties.
    access.At(34)->Command = "/usr/bin/xterm";  // コマンドライン1
    access.At(53)->Command = "Ctrl+A";          // ホットキー10
  }
  std::vector<FakeTuner> grown = kSmallRecorder;
  // The new tuner stands second in the recorder's list, but its records must go to the end of the
  // table: merged records keep their places.
  grown.insert(grown.begin() + 1, FakeTuner{3, "CS", {"CS1", kNhk}});
  ScriptRecorder(fetcher, kAddress, grown);

  const ScanResult result = Scan();

  const std::vector<Row> expected = Join(
      {firstRows, {{0, 0, "CS", "cnt?d=3", 0, "", ""}}, TunerRows("CS", "cnt?d=3", {"CS1", kNhk})});
  EXPECT_EQ(Rows(table), expected);
  // The first three requests are from the first scan. The second one follows the list's order,
  // with the new tuner in the middle.
  EXPECT_EQ(fetcher.Requests(),
            Urls({"cnt?d=0", "cnt?d=1", "cnt?d=12", "cnt?d=0", "cnt?d=1", "cnt?d=3", "cnt?d=12"}));
  EXPECT_EQ(result.TunersFound, 3);
  EXPECT_EQ(result.ChannelsRegistered, 5);
  // The new tuner gives 1 tuner record, 6 fixed ones and 2 channels. The other 54 records are
  // merged.
  EXPECT_EQ(result.RecordsAdded, 9);
  EXPECT_EQ(result.RecordsMerged, 54);
  auto access = table.Lock();
  for (std::size_t i = 0; i < 54; ++i) {
    const TVelmoraCommands& c = *access.At(i);
    EXPECT_EQ(c.Memo, "memo " + std::to_string(i));
    EXPECT_EQ(c.HotKey, static_cast<std::int32_t>(i));
    EXPECT_EQ(c.RemoteData[0], i);
    EXPECT_EQ(c.RemoteData[3], 0x5a);
    // The stored hash must still match the signal after merging.
    EXPECT_EQ(c.RemoteDataHash, c.RemoteDataHashText());
  }
  for (std::size_t i = 54; i < access.Count(); ++i)
    EXPECT_EQ(access.At(i)->Memo, "");
}

// The question comes before any fetch, so a "no" leaves the requests, the table and the counts as
// they were.
TEST_F(ScanFixture, ResetAnsweredNoFetchesNothingAndKeepsTheTable) {
  ScriptRecorder(fetcher, kAddress, kSmallRecorder);
  Scan();
  const std::vector<Row> before = Rows(table);
  const std::vector<std::string> requestsBefore = fetcher.Requests();
  const ScanResult result = Scan(true, false);
  EXPECT_TRUE(result.Cancelled);
  EXPECT_EQ(questions.asked, 1);
  EXPECT_EQ(fetcher.Requests(), requestsBefore);
  EXPECT_EQ(Rows(table), before);
  EXPECT_EQ(result.RecordsAdded + result.RecordsMerged, 0);
}

TEST_F(ScanFixture, ResetAnsweredYesRebuildsTheTableInOrder) {
  // A stray record at the front. A scan that only merged would leave it there and shift all the
  // rows; the reset has to remove it.
  table.Append(std::make_shared<TVelmoraCommands>());
  ScriptRecorder(fetcher, kAddress, kSmallRecorder);
  Scan();
  table.At(5)->Memo = "gone";
  int cleared = 0;
  // Subscribed after the first scan, so only resets made by the second one are counted.
  table.Subscribe([&](const TableChange& change) {
    cleared += change.What == TableChange::Kind::kReset ? 1 : 0;
  });
  const ScanResult result = Scan(true, true);
  EXPECT_EQ(questions.asked, 1);
  EXPECT_EQ(cleared, 1);
  EXPECT_EQ(Rows(table), SmallRecorderRows());
  EXPECT_EQ(result.RecordsAdded, 54);
  EXPECT_EQ(result.RecordsMerged, 0);
  EXPECT_EQ(table.At(5)->Memo, "");
}

TEST_F(ScanFixture, UnreachableRecorderGivesOnlyTestGlobalsAndSlots) {
  const ScanResult result = Scan();
  EXPECT_EQ(Rows(table), Join({TestRow(), GlobalRows()}));
  EXPECT_EQ(fetcher.Requests(), Urls({"cnt?d=0"}));
  EXPECT_EQ(result.TunersFound, 0);
  // The test record and the 36 global ones, which need no page.
  EXPECT_EQ(result.RecordsAdded, 37);
  // A page that cannot be fetched is listed in FailedPages. Error is kept for pages that arrive
  // but cannot be parsed.
  EXPECT_FALSE(result.Error);
  EXPECT_FALSE(result.ResetNotDone);
  ASSERT_EQ(result.FailedPages.size(), 1U);
  EXPECT_EQ(result.FailedPages[0].Url, kAddress + "cnt?d=0");
  EXPECT_EQ(result.FailedPages[0].Status, 404);
}

// A reset throws away every learned signal: it waits for the recorder's tuner list.
TEST_F(ScanFixture, AResetWithoutTheTunerListChangesNothing) {
  ScriptRecorder(fetcher, kAddress, kSmallRecorder);
  Scan();
  table.At(3)->Memo = "kept";
  const std::vector<Row> before = Rows(table);
  // Has no pages, so the tuner list itself cannot be fetched.
  ScriptedPageFetcher unreachable;
  int cleared = 0;
  table.Subscribe([&](const TableChange& change) {
    cleared += change.What == TableChange::Kind::kReset ? 1 : 0;
  });
  const ScanResult result = CommandScan(unreachable, table, questions).Run(kAddress, true);
  EXPECT_TRUE(result.ResetNotDone);
  EXPECT_EQ(cleared, 0);
  EXPECT_EQ(Rows(table), before);
  EXPECT_EQ(table.At(3)->Memo, "kept");
  EXPECT_EQ(result.RecordsAdded + result.RecordsMerged, 0);
  // The reset was confirmed, but the scan gave up after the failed list and asked for no tuner
  // page.
  EXPECT_EQ(unreachable.Requests(), Urls({"cnt?d=0"}));
}

TEST_F(ScanFixture, ATunerPageThatFailsIsNamedAndTheScanGoesOn) {
  ScriptRecorder(fetcher, kAddress, kSmallRecorder);
  ScriptedPageFetcher withoutTuner1;  // the first tuner's page answers 404
  // Copies the two other pages from the complete recorder.
  for (const std::string& url : Urls({"cnt?d=0", "cnt?d=12"}))
    withoutTuner1.SetPage(url, fetcher.GetHTML(url));
  const ScanResult result = CommandScan(withoutTuner1, table, questions).Run(kAddress, true);
  EXPECT_FALSE(result.ResetNotDone);
  ASSERT_EQ(result.FailedPages.size(), 1U);
  EXPECT_EQ(result.FailedPages[0].Url, kAddress + "cnt?d=1");
  // Tuners are counted from the list, so the one whose page failed is included. Only BS1 of the
  // other tuner is registered as a channel.
  EXPECT_EQ(result.TunersFound, 2);
  EXPECT_EQ(result.ChannelsRegistered, 1);
}

TEST_F(ScanFixture, MalformedTunerPageEndsTheScanKeepingWhatWasRegistered) {
  ScriptRecorder(fetcher, kAddress, kSmallRecorder);
  // The stray ">" outside a tag is what breaks the parsing. BS1 stands before it and is kept,
  // while BS2 is never reached.
  fetcher.SetPage(kAddress + "cnt?d=12",
                  testing::ChannelLink("BS1") + "oops > rest<b>" + testing::ChannelLink("BS2"));
  const ScanResult result = Scan();
  ASSERT_TRUE(result.Error);
  // The message carries the page from the offending character to its end.
  EXPECT_EQ(*result.Error, kPrefix + "> rest<b>" + testing::ChannelLink("BS2"));
  EXPECT_EQ(result.ErrorUrl, kAddress + "cnt?d=12");
  // The tuner with the broken page still gets its fixed records, but the global ones are missing
  // because the scan ended there.
  EXPECT_EQ(Rows(table),
            Join({TestRow(),
                  {{0, 0, kTerrestrial, "cnt?d=1", 0, "", ""}, {0, 0, "BS", "cnt?d=12", 0, "", ""}},
                  TunerRows(kTerrestrial, "cnt?d=1", {kNhk, "TBS"}),
                  TunerRows("BS", "cnt?d=12", {"BS1"})}));
  EXPECT_EQ(result.RecordsAdded, static_cast<int>(table.Count()));
}

TEST_F(ScanFixture, TunerListEndingInsideATagKeepsTheTunersBeforeIt) {
  fetcher.SetPage(kAddress + "cnt?d=0", "<a href=\"cnt?d=1\">One</a><a href=\"cnt?d=2\"");
  const ScanResult result = Scan();
  ASSERT_TRUE(result.Error);
  // The page ends inside the tag, so no text is left to append to the message.
  EXPECT_EQ(*result.Error, kPrefix);
  EXPECT_EQ(result.ErrorUrl, kAddress + "cnt?d=0");
  EXPECT_EQ(Rows(table), Join({TestRow(), {{0, 0, "One", "cnt?d=1", 0, "", ""}}}));
  // An error in the list ends the scan before any tuner page, even that of the tuner already
  // registered.
  EXPECT_EQ(fetcher.Requests(), Urls({"cnt?d=0"}));
}

struct TunerListCase {
  const char* name;
  std::string page;
  std::vector<Row> tuners;              // the tuner records, in table order
  std::vector<const char*> tunerPages;  // fetched after the list, in order
};

// At most two digits are taken after the marker, so "123" gives "cnt?d=12". A tuner is registered
// at the first text after its link, which is why a link without text gives way to the next one. A
// number listed twice gives one record with the later name, but two fetches.
const TunerListCase kTunerListCases[] = {
    {"TwoDigitsAtMost",
     "<a href=\"cnt?d=123\">T</a>",
     {{0, 0, "T", "cnt?d=12", 0, "", ""}},
     {"cnt?d=12"}},
    {"QuoteRightAfterMarker",
     "<a href=\"cnt?d=\">T</a>",
     {{0, 0, "T", "cnt?d=", 0, "", ""}},
     {"cnt?d="}},
    {"LaterLinkReplacesPendingOne",
     "<a href=\"cnt?d=1\"></a><a href=\"cnt?d=2\">Two</a>",
     {{0, 0, "Two", "cnt?d=2", 0, "", ""}},
     {"cnt?d=2"}},
    {"TextBeforeAnyLinkIsIgnored",
     "Tuners: <A HREF=\"cnt?d=4\">Four</A> after",
     {{0, 0, "Four", "cnt?d=4", 0, "", ""}},
     {"cnt?d=4"}},
    {"OtherLinksDoNotStartATuner", "<a href=\"cnt?bt=1\">P</a><a href=\"x\">X</a>", {}, {}},
    {"SameNumberTwiceMergesAndIsScannedTwice",
     "<a href=\"cnt?d=1\">First</a><a href=\"cnt?d=1\">Second</a>",
     {{0, 0, "Second", "cnt?d=1", 0, "", ""}},
     {"cnt?d=1", "cnt?d=1"}},
};

class TunerListCases : public ScanFixture, public ::testing::WithParamInterface<TunerListCase> {};

TEST_P(TunerListCases, FindsTheTuners) {
  const TunerListCase& c = GetParam();
  fetcher.SetPage(kAddress + "cnt?d=0", c.page);
  const ScanResult result = Scan();
  std::vector<Row> tuners;
  for (const Row& row : Rows(table)) {
    // Category 0 marks the tuner records.
    if (row.category == 0)
      tuners.push_back(row);
  }
  EXPECT_EQ(tuners, c.tuners);
  std::vector<std::string> expectedUrls{kAddress + "cnt?d=0"};
  for (const char* page : c.tunerPages)
    expectedUrls.push_back(kAddress + page);
  EXPECT_EQ(fetcher.Requests(), expectedUrls);
  // Counts list entries, not records: the number listed twice gives 2. The tuner pages are not
  // scripted here, which does not affect the count.
  EXPECT_EQ(result.TunersFound, static_cast<int>(c.tunerPages.size()));
}

// The names become part of the test names, so they must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Pages, TunerListCases, ::testing::ValuesIn(kTunerListCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(ScanFixture, TunerMergedTwiceLendsItsLaterNameToBothTunerPasses) {
  fetcher.SetPage(kAddress + "cnt?d=0",
                  "<a href=\"cnt?d=1\">First</a><a href=\"cnt?d=1\">Second</a>");
  Scan();
  const std::vector<Row> rows = Rows(table);
  ASSERT_GE(rows.size(), 8u);
  // Row 0 is the test record and row 1 the merged tuner. Rows 2 to 7 are the six fixed records,
  // which both passes share and which carry the name that was merged last.
  for (std::size_t i = 2; i < 8; ++i) {
    EXPECT_EQ(rows[i].beforeCaption, "Second");
    EXPECT_EQ(rows[i].before, "cnt?d=1");
  }
}

// Channel pages: each case is the body of tuner 1's page, and the channel records expected.
struct ChannelCase {
  const char* name;
  std::string page;
  std::vector<std::string> channels;  // captions of the channel records, in table order
};

// Has to be defined before kChannelCases, which is built from it: objects at this level are
// initialised in the order of their definitions.
const std::string kLink = "<a href=\"http://search.velmora-tv.example/q?c=1\">";

// A link to the search host opens an entry, and the first text after it is the channel's name; an
// image tag in between drops the entry. Line breaks are removed from the name but spaces are kept,
// as the last case shows.
const ChannelCase kChannelCases[] = {
    {"NoChannels", "<html><body>nothing here</body></html>", {}},
    {"PlainChannel", kLink + "CH1</a>", {"CH1"}},
    {"TagsBetweenLinkAndName", kLink + "<font color=\"#d8f840\"><b>CH1</b></font></a>", {"CH1"}},
    {"ImageDropsTheEntry", kLink + "<img src=\"logo.png\">CH1</a>" + kLink + "CH2</a>", {"CH2"}},
    {"ImageTagNameInAnyCase", kLink + "<IMG SRC=x>CH1</a>", {}},
    {"OnlyFirstTextAfterLink", kLink + "CH1</a> extra text", {"CH1"}},
    {"LinkWithoutHostIsNoChannel", "<a href=\"http://other.example/\">CH1</a>", {}},
    {"HostInOtherTagIsNoChannel", "<form action=\"http://search.velmora-tv.example/\">CH1", {}},
    {"UpperCaseLink", "<A HREF=\"http://search.velmora-tv.example/\">CH1</A>", {"CH1"}},
    {"SameNameTwiceGivesOneRecord", kLink + "CH1</a>" + kLink + "CH1</a>", {"CH1"}},
    // "az" and "bU" have the same text hash, so the same identity key: the later name wins.
    {"EqualTextHashesGiveOneRecordWithTheLaterName", kLink + "az</a>" + kLink + "bU</a>", {"bU"}},
    {"LinkBeforeNameAcrossLines", kLink + "\r\n  CH1\r\n</a>", {"  CH1"}},
};

class ChannelCases : public ScanFixture, public ::testing::WithParamInterface<ChannelCase> {};

TEST_P(ChannelCases, RegistersTheChannels) {
  const ChannelCase& c = GetParam();
  fetcher.SetPage(kAddress + "cnt?d=0", "<a href=\"cnt?d=1\">T</a>");
  fetcher.SetPage(kAddress + "cnt?d=1", c.page);
  const ScanResult result = Scan();
  std::vector<std::string> channels;
  for (const Row& row : Rows(table)) {
    // Category 3 marks the channel records.
    if (row.category != 3)
      continue;
    channels.push_back(row.caption);
    // The command is built from the hash of the name alone, so two names with the same hash get
    // the same command.
    EXPECT_EQ(row.command, "cnt?z=" + std::to_string(TextHash(row.caption)));
    EXPECT_EQ(row.before, "cnt?d=1");
  }
  EXPECT_EQ(channels, c.channels);
  // Buttons and channel steps come whatever the page holds.
  EXPECT_EQ(Rows(table).size(), 1 + 1 + 6 + c.channels.size() + 36);
  EXPECT_FALSE(result.Error);
}

INSTANTIATE_TEST_SUITE_P(Pages, ChannelCases, ::testing::ValuesIn(kChannelCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Guards the case above: if the hash changed and the names no longer collided, that case would not
// test merging.
TEST(ChannelCasesTest, TheCollidingNamesReallyCollide) {
  EXPECT_EQ(TextHash("az"), TextHash("bU"));
}

// Both records have the same caption and therefore the same command. Only the tuner they belong to
// keeps them from being merged.
TEST_F(ScanFixture, SameChannelOnTwoTunersGivesOneRecordEach) {
  ScriptRecorder(fetcher, kAddress, {{1, "A", {kNhk}}, {2, "B", {kNhk}}});
  const ScanResult result = Scan();
  int records = 0;
  for (const Row& row : Rows(table))
    records += row.caption == kNhk ? 1 : 0;
  EXPECT_EQ(records, 2);
  EXPECT_EQ(result.ChannelsRegistered, 2);
}

// The receive thread matches against the table while the scan runs: a fetch must never
// happen with the table locked.
void ExpectTableNotLocked(CommandTable& table) {
  // Asked from another thread, which has to wait if the scanning thread holds the lock.
  auto done = std::async(std::launch::async, [&table] { return table.Count(); });
  if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    std::cerr << "the table stayed locked during a fetch\n";
    // Ends the process at once, because the destructor of a future from std::async waits for its
    // task, which would hang here for good.
    std::_Exit(1);
  }
}

TEST_F(ScanFixture, NeverFetchesWithTheTableLocked) {
  ScriptRecorder(fetcher, kAddress, kSmallRecorder);
  int fetches = 0;
  fetcher.OnFetch([&](const std::string&) {
    ++fetches;
    ExpectTableNotLocked(table);
  });
  Scan();
  // One list and two tuner pages. This also shows that the hook really ran.
  EXPECT_EQ(fetches, 3);
}

TEST_F(ScanFixture, AReaderOfTheTableRunsAlongsideTheScan) {
  // As the receive thread does: reads the records under the table lock while the scan
  // clears and extends the table. Run under ThreadSanitizer to check the locking.
  ScriptRecorder(fetcher, kAddress, kSmallRecorder);
  Scan();
  std::atomic<bool> done{false};
  std::atomic<int> passes{0};
  // Needs no atomic: only the reader writes it, and it is read after join().
  std::size_t reads = 0;
  std::thread reader([&] {
    while (!done) {
      {
        auto access = table.Lock();
        for (const CommandPtr& record : access.Records()) {
          reads += record->Caption.size() + record->Command.size() + record->BeforeCommand.size();
        }
      }
      ++passes;
    }
  });
  // The reader must be under way before the scans, or a fast machine finishes them first.
  while (passes == 0)
    std::this_thread::yield();
  // Even rounds reset the table and odd ones merge into it, so the reader meets both kinds of
  // change.
  for (int i = 0; i < 20; ++i)
    Scan(i % 2 == 0, true);
  done = true;
  reader.join();
  EXPECT_EQ(Rows(table), SmallRecorderRows());
  EXPECT_GT(reads, 0u);
}

// Keeps the arguments of each call in order and never requests a stop.
class RecordingProgress : public IScanProgress {
 public:
  void OnPage(int tunerIndex, int tunerCount) override {
    calls.emplace_back(tunerIndex, tunerCount);
  }
  std::vector<std::pair<int, int>> calls;
};

TEST_F(ScanFixture, ReportsEachPageToTheProgressHook) {
  ScriptRecorder(fetcher, kAddress, kSmallRecorder);
  RecordingProgress progress;
  CommandScan(fetcher, table, questions, &progress).Run(kAddress, false);
  // While the list is being fetched the number of tuners is not yet known, so the first call
  // reports 0 of 0.
  EXPECT_EQ(progress.calls, (std::vector<std::pair<int, int>>{{0, 0}, {1, 2}, {2, 2}}));
}

}  // namespace
}  // namespace velmora
