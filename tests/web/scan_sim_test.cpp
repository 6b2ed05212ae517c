// The command scan over the curl transport against velmora-recorder-sim on 127.0.0.1.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/http/curl_http_transport.h"
#include "platform/locale/cp932_codec.h"
#include "support/fakes/scan_answers.h"
#include "support/loopback.h"
#include "support/recorder_sim_process.h"
#include "web/command_scan.h"
#include "web/fakes/expected_scan_rows.h"
#include "web/http_access.h"

namespace velmora {
namespace {

using testing::GlobalRows;
using testing::Join;
using testing::RecorderSimProcess;
using testing::Row;
using testing::Rows;
using testing::TestRow;
using testing::TunerRows;

// Runs CommandScan over HTTP against a simulated recorder and compares the command table row by
// row with the expected records, and the simulator's log with the pages a scan should fetch. A
// RecorderFile describes the recorder, the simulator reads it, and a Scanner holds the client side
// while the table stays outside, so it can outlive one recorder and be scanned again. A scan that
// gets no tuner list still adds the fixed records and reports no error, while a page that cannot
// be parsed ends the scan with an error and keeps the earlier rows.
constexpr const char* kPassword = "scan test secret";

class FixedCredentials : public ICredentialsProvider {
 public:
  AccessCredentials Credentials() const override { return {"velmora", kPassword}; }
};

// A recorder description file in a temporary folder, removed with the object.
class RecorderFile {
 public:
  explicit RecorderFile(const std::string& utf8Description) {
    // The process id separates test programs running side by side, the counter separates files
    // within one program.
    path_ = std::filesystem::temp_directory_path() / ("velmora-scan-" + std::to_string(::getpid()) +
                                                      "-" + std::to_string(counter_++) + ".txt");
    std::ofstream(path_, std::ios::binary) << utf8Description;
  }
  ~RecorderFile() { std::filesystem::remove(path_); }
  std::string Path() const { return path_.string(); }

 private:
  static inline int counter_ = 0;
  std::filesystem::path path_;
};

// The last line ends with a line break so that a test can append further tuners. Of the four
// channels only three are expected in the table: the one with a logo image is not registered.
const std::string kSmallRecorder =
    "tuner 地上デジ\n"
    "viewed\n"
    "channel ＮＨＫ総合\n"
    "channel 日テレ\n"
    "current\n"
    "channel-img ロゴ局\n"
    "tuner BSデジ\n"
    "channel BS1\n";

// The table holds names in the CP932 bytes of the pages, so expected names are converted before
// comparing.
std::string C(const char* utf8) {
  return Utf8ToCp932(utf8);
}

// Both tuner records come first, then the block of each tuner in turn, because the whole list is
// read before the first tuner page.
std::vector<Row> SmallRecorderTunersAndChannels() {
  return Join(
      {{{0, 0, C("地上デジ"), "cnt?d=1", 0, "", ""}, {0, 0, C("BSデジ"), "cnt?d=2", 0, "", ""}},
       TunerRows(C("地上デジ"), "cnt?d=1", {C("ＮＨＫ総合"), C("日テレ")}),
       TunerRows(C("BSデジ"), "cnt?d=2", {C("BS1")})});
}

// The page texts the simulator logged, in order ("cnt?d=0", ...).
std::vector<std::string> LoggedPages(const RecorderSimProcess& sim) {
  std::vector<std::string> pages;
  for (const std::string& entry : sim.Log()) {
    // In "GET /nobody/cnt?d=1 auth=-" start is 4 and end is 19; skipping the 8 characters of
    // "/nobody/" leaves 7, "cnt?d=1". An entry without that folder is passed over.
    const std::size_t start = entry.find("/nobody/");
    const std::size_t end = entry.find(' ', start);
    if (start != std::string::npos)
      pages.push_back(entry.substr(start + 8, end - start - 8));
  }
  return pages;
}

// The program's recorder link over curl. Made after the simulator it talks to and dropped
// before it, so that no kept-alive connection holds up the simulator's stop.
struct Scanner {
  explicit Scanner(CommandTable& commands) : table(commands) {}
  CurlHttpTransport transport;
  FixedCredentials credentials;
  // Must stay below transport and credentials: members are built in this order, and access is
  // given both.
  HttpAccess access{transport, credentials};
  testing::ResetConfirmed yes;
  CommandTable& table;

  ScanResult Scan(const std::string& address, bool reset = false) {
    // A new CommandScan for each run, so only the table carries anything from one scan to the
    // next.
    return CommandScan(access, table, yes).Run(address, reset);
  }
};

TEST(ScanAgainstSim, SmallRecorderGivesEveryRecordInOrder) {
  RecorderFile recorder(kSmallRecorder);
  RecorderSimProcess sim({"--config", recorder.Path()});
  CommandTable table;
  Scanner scanner(table);
  const ScanResult result = scanner.Scan(sim.BaseUrl());
  EXPECT_FALSE(result.Error);
  EXPECT_EQ(Rows(scanner.table), Join({TestRow(), SmallRecorderTunersAndChannels(), GlobalRows()}));
  EXPECT_EQ(LoggedPages(sim), (std::vector<std::string>{"cnt?d=0", "cnt?d=1", "cnt?d=2"}));
  EXPECT_EQ(result.TunersFound, 2);
  EXPECT_EQ(result.ChannelsRegistered, 3);
  EXPECT_EQ(result.RecordsAdded, 54);
}

TEST(ScanAgainstSim, SecondScanKeepsLearnedDataAndAppendsANewTuner) {
  CommandTable table;
  {
    RecorderFile recorder(kSmallRecorder);
    RecorderSimProcess sim({"--config", recorder.Path()});
    // The temporary Scanner is gone at the end of the statement, before the simulator stops.
    Scanner(table).Scan(sim.BaseUrl());
  }
  const std::vector<Row> firstRows = Rows(table);
  {
    // The inner block releases the lock before the next scan gets to the table.
    auto access = table.Lock();
    for (std::size_t i = 0; i < access.Count(); ++i) {
      RemoteDataBlock data{};
      // Starts at 1 so that even the first record differs from the zeroed block.
      data[0] = static_cast<std::uint8_t>(i + 1);
      access.At(i)->SetRemoteData(data);
      access.At(i)->Memo = "memo " + std::to_string(i);
      access.At(i)->HotKey = static_cast<std::int32_t>(0x4000 + i);
    }
  }

  RecorderFile grown(kSmallRecorder + "tuner CSデジ\nchannel CS1\n");
  RecorderSimProcess sim({"--config", grown.Path()});
  Scanner scanner(table);
  const ScanResult result = scanner.Scan(sim.BaseUrl());

  // The new tuner goes to the very end, behind the global records, so the index of each existing
  // record stays the same.
  EXPECT_EQ(Rows(scanner.table), Join({firstRows,
                                       {{0, 0, C("CSデジ"), "cnt?d=3", 0, "", ""}},
                                       TunerRows(C("CSデジ"), "cnt?d=3", {C("CS1")})}));
  EXPECT_EQ(LoggedPages(sim),
            (std::vector<std::string>{"cnt?d=0", "cnt?d=1", "cnt?d=2", "cnt?d=3"}));
  EXPECT_EQ(result.RecordsMerged, static_cast<int>(firstRows.size()));
  // One record for the tuner itself and seven from TunerRows.
  EXPECT_EQ(result.RecordsAdded, 8);
  auto access = scanner.table.Lock();
  for (std::size_t i = 0; i < firstRows.size(); ++i) {
    // The same index must still hold the same record, with the data, memo and hot key set before
    // the second scan.
    const TVelmoraCommands& c = *access.At(i);
    EXPECT_EQ(c.RemoteData[0], i + 1);
    EXPECT_EQ(c.Memo, "memo " + std::to_string(i));
    EXPECT_EQ(c.HotKey, static_cast<std::int32_t>(0x4000 + i));
  }
}

TEST(ScanAgainstSim, ResetRebuildsTheTable) {
  RecorderFile recorder(kSmallRecorder);
  RecorderSimProcess sim({"--config", recorder.Path()});
  CommandTable table;
  Scanner scanner(table);
  scanner.Scan(sim.BaseUrl());
  // Marks a record of the first scan; an empty memo afterwards proves that it was replaced and not
  // merged.
  scanner.table.At(3)->Memo = "gone with the reset";
  const ScanResult result = scanner.Scan(sim.BaseUrl(), true);
  EXPECT_EQ(Rows(scanner.table), Join({TestRow(), SmallRecorderTunersAndChannels(), GlobalRows()}));
  EXPECT_EQ(scanner.table.At(3)->Memo, "");
  EXPECT_EQ(result.RecordsMerged, 0);
}

TEST(ScanAgainstSim, UnreachableRecorderGivesOnlyTestGlobalsAndSlots) {
  CommandTable table;
  Scanner scanner(table);
  const int port = testing::FreeLoopbackPort();
  const ScanResult result = scanner.Scan("http://127.0.0.1:" + std::to_string(port) + "/nobody/");
  EXPECT_FALSE(result.Error);
  // The failed fetch counts as a recorder without tuners, not as an error.
  EXPECT_EQ(result.TunersFound, 0);
  EXPECT_EQ(Rows(scanner.table), Join({TestRow(), GlobalRows()}));
}

TEST(ScanAgainstSim, MalformedTunerPageEndsTheScanKeepingWhatCameBefore) {
  RecorderFile recorder(kSmallRecorder);
  RecorderSimProcess sim({"--config", recorder.Path(), "--malformed", "gt:cnt?d=2"});
  CommandTable table;
  Scanner scanner(table);
  const ScanResult result = scanner.Scan(sim.BaseUrl());
  ASSERT_TRUE(result.Error);
  const std::string_view pattern = kTextHtmlParseFailed;
  // The last two characters of the pattern are not part of the message. The text from the point of
  // failure stands in their place, here starting with the stray "> ".
  EXPECT_EQ(result.Error->substr(0, pattern.size() - 2), pattern.substr(0, pattern.size() - 2));
  EXPECT_EQ(result.Error->substr(pattern.size() - 2, 2), "> ");
  // Tuner 2's buttons and channel steps were registered before its page was read.
  std::vector<Row> expected = Join({TestRow(), SmallRecorderTunersAndChannels()});
  // The global records are missing as well, since the scan ended before it came to them.
  expected.pop_back();  // BS1 stands after the stray ">"
  EXPECT_EQ(Rows(scanner.table), expected);
  EXPECT_EQ(LoggedPages(sim), (std::vector<std::string>{"cnt?d=0", "cnt?d=1", "cnt?d=2"}));
}

TEST(ScanAgainstSim, TunerListCutInsideATagKeepsTheTunersBeforeTheCut) {
  RecorderSimProcess sim({"--tuners", "4", "--channels", "2", "--malformed", "cut:cnt?d=0"});
  CommandTable table;
  Scanner scanner(table);
  const ScanResult result = scanner.Scan(sim.BaseUrl());
  ASSERT_TRUE(result.Error);
  const std::string_view pattern = kTextHtmlParseFailed;
  // Nothing is left of the page after the cut, so the message ends where the inserted text would
  // begin.
  EXPECT_EQ(*result.Error, pattern.substr(0, pattern.size() - 2));
  const std::vector<Row> rows = Rows(scanner.table);
  ASSERT_GE(rows.size(), 1u);
  EXPECT_EQ(rows.front(), TestRow().front());
  // The test does not fix how many tuners stand before the cut, only that the rows after the first
  // are of category 0, like tuner records. Buttons and channels would need the tuner pages, which
  // the log shows were not requested.
  for (std::size_t i = 1; i < rows.size(); ++i)
    EXPECT_EQ(rows[i].category, 0);
  EXPECT_EQ(LoggedPages(sim), std::vector<std::string>{"cnt?d=0"});
}

TEST(ScanAgainstSim, DigestProtectedRecorderIsScannedLikeAnOpenOne) {
  RecorderFile recorder(kSmallRecorder);
  RecorderSimProcess sim({"--config", recorder.Path(), "--auth", "digest"}, kPassword);
  CommandTable table;
  Scanner scanner(table);
  const ScanResult result = scanner.Scan(sim.BaseUrl());
  EXPECT_FALSE(result.Error);
  // The same rows as from the open recorder: the login must leave no trace in the table.
  EXPECT_EQ(Rows(scanner.table), Join({TestRow(), SmallRecorderTunersAndChannels(), GlobalRows()}));
  // Each page: a request without credentials, its 401, and the answered repeat.
  EXPECT_EQ(LoggedPages(sim).size(), 6u);
}

}  // namespace
}  // namespace velmora
